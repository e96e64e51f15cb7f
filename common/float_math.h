// The plug-ins' own trigonometry in double precision, for the route band and the cameras.
// The C runtime's functions run x87 instructions (fpatan, fsin, fcos), whose results follow
// the x87 control word the host leaves set (the game's Direct3D device may lower its
// precision to 24 bits); these compute in SSE2 alone, so every processor and every host state
// gives the same bits. Each result lies within one unit of the last place of the exact value;
// the constants come from tools/math/derive_float_math.py.
#pragma once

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
