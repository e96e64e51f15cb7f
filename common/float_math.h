// The plug-ins' own trigonometry in double precision, for the route band and the cameras.
// The C runtime's functions run x87 instructions (fpatan, fsin, fcos), whose results follow
// the x87 control word the host leaves set (the game's Direct3D device may lower its
// precision to 24 bits); these compute in SSE2 alone, so every processor and every host state
// gives the same bits. Each result lies within one unit of the last place of the exact value;
// the constants come from tools/math/derive_float_math.py.
#pragma once

// The route band's per-segment routines take their float arguments in SSE registers on
// 32-bit x86: through the stack, a double the caller stores as two 32-bit halves (a
// constant, say) is read back whole only after the stores have drained, a stall of the
// order of the routine's own work.
#if defined(__i386__)
#define KELVORA_SSE_ARGUMENTS __attribute__((sseregparm))
#else
#define KELVORA_SSE_ARGUMENTS
#endif

struct SineCosine {
    double sine, cosine;
};

// The angle of (x, y) from the positive x axis, in [-pi, pi], with the signed zeros,
// infinities and NaN of C's atan2. Stored through a pointer: the 32-bit calling convention
// returns a double on the x87 stack (the inline ArcTangent2 below keeps it in SSE).
void StoreArcTangent2(double y, double x, double* angle);

inline double ArcTangent2(double y, double x) {
    double angle;
    StoreArcTangent2(y, x, &angle);
    return angle;
}

// Sine and cosine of any finite angle (radians); NaN for infinities and NaN. (A record of
// two doubles comes back through memory.)
SineCosine SineAndCosine(double angle);

// Both at once (the route band's two normals), into results[0] and results[1].
void SineAndCosineOfTwo(double first, double second, SineCosine* results);

inline double Sine(double angle) { return SineAndCosine(angle).sine; }
inline double Cosine(double angle) { return SineAndCosine(angle).cosine; }

// x - n * step for the integer n nearest to x / step (the even one of two), exactly, as C's
// remainder (whose x87 code follows the host's control word too); x finite, step positive
// and finite.
void StoreRemainder(double x, double step, double* rest);

inline double Remainder(double x, double step) {
    double rest;
    StoreRemainder(x, step, &rest);
    return rest;
}

// atan2(y, x) rounded to a float: the float ArcTangent2's double rounds to, for every input,
// mostly reached in plain double arithmetic without ArcTangent2's last-bit work. Stored
// through a pointer, as a float result too would come back on the x87 stack.
KELVORA_SSE_ARGUMENTS void StoreFloatArcTangent2(double y, double x, float* angle);

inline float FloatArcTangent2(double y, double x) {
    float angle;
    StoreFloatArcTangent2(y, x, &angle);
    return angle;
}

// The route band's normals of a float direction: for the angles direction - quarterTurn and
// direction + quarterTurn, each difference rounded to a double, the cosine and sine of each
// times scale, each product rounded to a float: {cos(first) * scale, sin(first) * scale,
// cos(second) * scale, sin(second) * scale}. The floats that SineAndCosineOfTwo's doubles
// give, for every input; mostly reached from one quick sine and cosine of the direction.
// quarterTurn lies within 2^-20 of pi/2.
KELVORA_SSE_ARGUMENTS void QuarterTurnNormals(float direction, double quarterTurn, float scale,
                                              float normals[4]);

// QuarterTurnNormals(FloatArcTangent2(dy, dx), quarterTurn, scale, normals), the same floats
// for every input: the route band's normals of a segment. For differences of floats mostly
// reached without a sine or cosine of the direction, from dy and dx themselves.
KELVORA_SSE_ARGUMENTS void RouteBandNormals(double dy, double dx, double quarterTurn, float scale,
                                            float normals[4]);
