#include "common/float_math.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/float_math_constants.h"

namespace {

using namespace float_math_constants;

constexpr double Infinity = __builtin_huge_val();

// A value carried as an unevaluated sum: high holds the rounded value, low what rounding
// left out.
struct Pair {
    double high, low;
};

// a + b exactly, for any a and b.
inline Pair TwoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

// a + b exactly, when |a| >= |b| (or a is 0).
inline Pair QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (no fused multiply-add on SSE2): each factor split into halves of 26 bits.
// Exact while the factors stay below 2^995 and the product's low part above 2^-1022.
inline Pair TwoProduct(double a, double b) {
    constexpr double Splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = a * Splitter, tb = b * Splitter;
    const double aHigh = ta - (ta - a), aLow = a - aHigh;
    const double bHigh = tb - (tb - b), bLow = b - bHigh;
    return {p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

// c[0] + c[1] v + ... + c[6] v^6 in pairs, so that the products overlap (Estrin's scheme).
inline double Polynomial7(const double (&c)[7], double v) {
    const double v2 = v * v, v4 = v2 * v2;
    return ((c[0] + c[1] * v) + v2 * (c[2] + c[3] * v)) + v4 * ((c[4] + c[5] * v) + v2 * c[6]);
}

inline double Polynomial8(const double (&c)[8], double v) {
    const double v2 = v * v, v4 = v2 * v2;
    return ((c[0] + c[1] * v) + v2 * (c[2] + c[3] * v)) +
           v4 * ((c[4] + c[5] * v) + v2 * (c[6] + c[7] * v));
}

inline double Abs(double v) { return __builtin_fabs(v); }
inline double WithSignOf(double magnitude, double sign) {
    return __builtin_copysign(magnitude, sign);
}

// 32-bit words to doubles through signed conversions (cvtsi2sd): the compiler converts
// unsigned and 64-bit integers with x87 instructions on 32-bit targets.
inline double WordToDouble(uint32_t word) {
    return double(int32_t(word >> 1)) * 2.0 + double(int32_t(word & 1));
}
// A 64-bit integer below 2^53, exactly.
inline double Below2To53ToDouble(uint64_t value) {
    return WordToDouble(uint32_t(value >> 32)) * 4294967296.0 + WordToDouble(uint32_t(value));
}
// 2^e for -1022 <= e <= 1023.
inline double PowerOfTwo(int e) {
    const uint64_t bits = uint64_t(uint32_t(e + 1023)) << 52;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// --- Arc tangent ---

// The bits of a double, a float or a pair of floats.
template <class Value>
inline auto BitsOf(Value value) {
    return std::bit_cast<std::conditional_t<sizeof(Value) == 8, uint64_t, uint32_t>>(value);
}

// The binary exponent of a normal double; -1023 for 0 and the subnormals.
inline int ExponentOf(double v) { return int((BitsOf(v) >> 52) & 0x7FF) - 1023; }

// (atan(k/32 + d) - atan(k/32)) / d from step k's row a: a[2] + a[3] d + ... + a[9] d^7, in
// pairs so that the products overlap.
inline double StepSlope(const double* a, double d) {
    const double d2 = d * d, d4 = d2 * d2;
    return ((a[2] + a[3] * d) + d2 * (a[4] + a[5] * d)) +
           d4 * ((a[6] + a[7] * d) + d2 * (a[8] + a[9] * d));
}

// atan(num / den) for 0 <= num <= den, den > 0 and finite, as high + low.
Pair OctantArcTangent(double num, double den) {
    const double t = num / den;
    // Products of the remainder below must neither overflow nor lose bits to underflow,
    // however small the ratio (rounding the division can cost half a unit of t's last place
    // while t^3/3 still adds a sixth): both scaled by one power of two, which leaves t as it
    // is, so that den lies below 2^451 (and from 2^399 on) and num = t * den above 2^-676.
    const int shift = 450 - ExponentOf(den);
    const double scale = PowerOfTwo(shift / 2), rest = PowerOfTwo(shift - shift / 2);
    num = num * scale * rest;
    den = den * scale * rest;
    // What the division rounded off: num - t * den is exact in doubles.
    const Pair p = TwoProduct(t, den);
    const double tLow = ((num - p.high) - p.low) / den;
    if (t < double(AtanFirstStep - 0.5) / AtanSteps) {
        const double z = t * t;
        return {t, tLow + t * z * Polynomial8(AtanTail, z)};
    }
    // atan(t) around the nearest step k/32: d = t - k/32 is exact.
    const int k = int(t * AtanSteps + 0.5);
    const double d = t - double(k) * (1.0 / AtanSteps);
    const double* a = AtanStep[k - AtanFirstStep];
    return {a[0], a[1] + tLow * a[2] + d * StepSlope(a, d)};
}

// --- Reduction of angles to [-pi/4, pi/4] ---

struct Reduced {
    int quadrant;  // the angle's multiple of pi/2 (only its last two bits are used)
    Pair angle;    // what is left, |angle| <= pi/4 and a hair
};

// Angles 0 <= a < 2^22: a - n pi/2 with pi/2 in four pieces; the first three products are
// exact and the differences are carried in pairs, so the angle keeps about 140 bits of
// pi/2 however close a lies to a multiple of it.
Reduced ReduceModerate(double a) {
    const int n = int(a * TwoOverPi + 0.5);
    const double fn = double(n);
    const double head = a - fn * HalfPi1;  // exact: a and n * HalfPi1 lie within a factor 2
    const Pair s1 = TwoSum(head, -fn * HalfPi2);
    const Pair s2 = TwoSum(s1.high, -fn * HalfPi3);
    const double rest = (s1.low + s2.low) - fn * HalfPi4;
    return {n, TwoSum(s2.high, rest)};
}

// 32 bits of the multi-word number p (least significant word first) from bit position on.
inline uint32_t BitsAt(const uint32_t* p, int position) {
    const int word = position >> 5, offset = position & 31;
    if (offset == 0) return p[word];
    return (p[word] >> offset) | (p[word + 1] << (32 - offset));
}

// Angles 2^22 <= a < 2^1024: a * 2/pi taken modulo 4 in integers. With a = m * 2^e (m an
// integer of 53 bits), the bits of 2/pi that would only add multiples of 4 are skipped and
// m is multiplied by the next 256 bits; the bits of 2/pi beyond them change the fraction by
// less than 2^-170.
__attribute__((noinline, cold)) Reduced ReduceHuge(double a) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int e = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);

    // Word j of 2/pi adds m * word * 2^(e - 32 j - 32): a multiple of 4 while that exponent
    // is 2 or more.
    const int first = e >= 34 ? (e - 34) / 32 + 1 : 0;
    uint32_t window[8];
    for (int i = 0; i < 8; ++i) window[i] = TwoOverPiBits[first + 7 - i];
    uint32_t p[10] = {};
    const uint32_t factor[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int half = 0; half < 2; ++half) {
        uint64_t carry = 0;
        for (int i = 0; i < 8; ++i) {
            const uint64_t sum = uint64_t(window[i]) * factor[half] + p[i + half] + carry;
            p[i + half] = uint32_t(sum);
            carry = sum >> 32;
        }
        p[8 + half] = uint32_t(carry);
    }
    // p * 2^-point is a * 2/pi modulo 4 (point lies between 223 and 286).
    const int point = 256 + 32 * first - e;
    int quadrant = int(BitsAt(p, point) & 3);
    uint32_t f[4];  // the top 128 bits of the fraction, f[0] the highest
    for (int i = 0; i < 4; ++i) f[i] = BitsAt(p, point - 32 * (i + 1));
    bool negative = false;
    if (f[0] & 0x80000000u) {
        // A fraction of one half or more: the next quadrant, less its complement.
        ++quadrant;
        negative = true;
        uint64_t borrow = 1;
        for (int i = 3; i >= 0; --i) {
            const uint64_t value = uint64_t(uint32_t(~f[i])) + borrow;
            f[i] = uint32_t(value);
            borrow = value >> 32;
        }
    }
    // Shift the leading one to the top; the fraction is f * 2^(-128 - shift).
    int shift = 0;
    while (shift < 128 && f[0] == 0) {
        f[0] = f[1];
        f[1] = f[2];
        f[2] = f[3];
        f[3] = 0;
        shift += 32;
    }
    if (shift == 128) return {quadrant, {0.0, 0.0}};
    const int lead = __builtin_clz(f[0]);
    if (lead != 0) {
        for (int i = 0; i < 3; ++i) f[i] = (f[i] << lead) | (f[i + 1] >> (32 - lead));
        f[3] <<= lead;
        shift += lead;
    }
    // The top 53 bits and the next 53, each exactly a double.
    const uint64_t top = (uint64_t(f[0]) << 21) | (f[1] >> 11);
    const uint64_t next = ((uint64_t(f[1] & 0x7FF) << 42) | (uint64_t(f[2]) << 10) | (f[3] >> 22));
    const double fractionHigh = Below2To53ToDouble(top) * PowerOfTwo(-53 - shift);
    const double fractionLow = Below2To53ToDouble(next) * PowerOfTwo(-106 - shift);
    // Times pi/2.
    const Pair product = TwoProduct(fractionHigh, HalfPiHigh);
    const double low = product.low + (fractionHigh * HalfPiLow + fractionLow * HalfPiHigh);
    Pair angle = QuickTwoSum(product.high, low);
    if (negative) angle = {-angle.high, -angle.low};
    return {quadrant, angle};
}

// Always inlined (into StoreArcTangent2, its one caller): a double result of a call comes
// back on the x87 stack in the 32-bit convention.
__attribute__((always_inline)) inline double ArcTangent2Value(double y, double x) {
    if (x != x || y != y) return x + y;
    const double ax = Abs(x), ay = Abs(y);
    const bool xNegative = __builtin_signbit(x);
    if (ay == 0.0) return WithSignOf(xNegative ? PiHigh : 0.0, y);
    if (ax == 0.0) return WithSignOf(HalfPiHigh, y);
    if (ax == Infinity || ay == Infinity) {
        double angle;
        if (ax == ay)
            angle = xNegative ? ThreeQuarterPi : QuarterPi;
        else if (ay == Infinity)
            angle = HalfPiHigh;
        else
            angle = xNegative ? PiHigh : 0.0;
        return WithSignOf(angle, y);
    }
    const bool steep = ay > ax;
    const Pair octant = steep ? OctantArcTangent(ax, ay) : OctantArcTangent(ay, ax);
    if (!steep && !xNegative) return WithSignOf(octant.high + octant.low, y);
    // pi - atan, pi/2 - atan or pi/2 + atan, with the constant as a pair too.
    const Pair base = steep ? Pair{HalfPiHigh, HalfPiLow} : Pair{PiHigh, PiLow};
    const bool adds = steep && xNegative;
    const double high = adds ? octant.high : -octant.high;
    const double low = adds ? octant.low : -octant.low;
    const Pair sum = QuickTwoSum(base.high, high);
    return WithSignOf(sum.high + (sum.low + (base.low + low)), y);
}

// --- Remainder ---

// x - n * multiple as head - tail (both exact), for an integer n exact in a double, with x
// and n * multiple within a factor 2 of each other (or n 0): the product as a pair, its
// high part subtracted exactly (Sterbenz's lemma). head - tail rounds to the exact
// difference whenever that is a double, as every remainder is.
inline Pair Less(double x, double n, double multiple) {
    const Pair p = TwoProduct(n, multiple);
    return {x - p.high, p.low};
}

__attribute__((always_inline)) inline double RemainderValue(double x, double step) {
    // Long division while x lies more than 2^30 steps from 0: each round takes the integer
    // part of x / (step * 2^k), k >= 1, so the parity of the final quotient is the last
    // round's, and leaves |x| below step * 2^k.
    while (Abs(x) > step * 0x1p30) {
        const double chunk = step * PowerOfTwo(ExponentOf(x) - ExponentOf(step) - 29);
        const Pair rest = Less(x, double(int32_t(x / chunk)), chunk);  // quotient below 2^31
        x = rest.high - rest.low;
    }
    // The nearest multiple of step: the quotient rounded, then one up or down when the
    // division's rounding left it beyond a half (or on a half beside an odd n). The
    // comparisons with a half are exact: head - half is exact wherever it decides.
    const double q = x / step;
    double n = double(int32_t(q + WithSignOf(0.5, q)));
    Pair rest = Less(x, n, step);
    const double half = 0.5 * step;
    const bool odd = (int32_t(n) & 1) != 0;
    const double aboveHalf = rest.high - half, belowMinusHalf = rest.high + half;
    if (aboveHalf > rest.low || (aboveHalf == rest.low && odd)) {
        n += 1.0;
        rest = Less(x, n, step);
    } else if (belowMinusHalf < rest.low || (belowMinusHalf == rest.low && odd)) {
        n -= 1.0;
        rest = Less(x, n, step);
    }
    return rest.high - rest.low;
}

}  // namespace

void StoreRemainder(double x, double step, double* rest) { *rest = RemainderValue(x, step); }

// Not inlined into the band's routines, which call it only where a quick angle is not settled.
__attribute__((noinline)) void StoreArcTangent2(double y, double x, double* angle) {
    *angle = ArcTangent2Value(y, x);
}

namespace {

__attribute__((always_inline)) inline SineCosine SineAndCosineOf(double angle) {
    const double a = Abs(angle);
    if (!(a < Infinity)) {
        const double nan = angle - angle;
        return {nan, nan};
    }
    // Below 2^-27 the next terms lie under half a unit of the last place.
    if (a < 0x1p-27) return {angle, 1.0};
    const Reduced reduced = a < 0x1p22 ? ReduceModerate(a) : ReduceHuge(a);
    const double h = reduced.angle.high, l = reduced.angle.low;

    // sin(h + l) = sin h + l cos h and cos(h + l) = cos h - l sin h, to the last bit.
    const Pair square = TwoProduct(h, h);
    const double z = square.high;
    const double sine = h + ((l - 0.5 * z * l) + h * z * Polynomial7(SineTail, z));
    // 1 - z/2 exactly as a pair: the rounding of that difference would cost a quarter unit.
    const Pair one = QuickTwoSum(1.0, -0.5 * z);
    const double cosine =
        one.high + ((one.low - (0.5 * square.low + h * l)) + z * z * Polynomial7(CosineTail, z));

    // By quadrant: (sin, cos), (cos, -sin), (-sin, -cos), (-cos, sin); the sine's sign also
    // follows the angle's. Chosen by index rather than by branch: the band's directions
    // change from segment to segment.
    static constexpr double Sign[2] = {1.0, -1.0};
    const double values[2] = {sine, cosine};
    const unsigned q = unsigned(reduced.quadrant);
    const unsigned negative = angle < 0.0 ? 1u : 0u;
    return {values[q & 1] * Sign[((q >> 1) ^ negative) & 1],
            values[(q & 1) ^ 1] * Sign[((q + 1) >> 1) & 1]};
}

}  // namespace

SineCosine SineAndCosine(double angle) { return SineAndCosineOf(angle); }

void SineAndCosineOfTwo(double first, double second, SineCosine* results) {
    // One body for both: their instructions interleave.
    results[0] = SineAndCosineOf(first);
    results[1] = SineAndCosineOf(second);
}

// --- The route band: floats from plain double arithmetic where they are certain ---
//
// The band rounds its direction and its normals to floats. A value computed in plain doubles,
// with a bound on its error, settles the float whenever every number within the bound rounds
// to the same float: then the exact value does, and so does the last-bit result of the
// routines above (within one unit of a double's last place, which the bounds include).
// Otherwise those routines decide, so every float is the one they give.

namespace {

// Two doubles computed side by side (SSE2's packed instructions), and their bits.
typedef double Double2 __attribute__((vector_size(16)));
typedef uint64_t Word2 __attribute__((vector_size(16)));

inline Double2 Abs(Double2 v) {
    constexpr uint64_t Magnitude = ~(uint64_t(1) << 63);
    return Double2(Word2(v) & Word2{Magnitude, Magnitude});
}

// value with its sign flipped when sign is negative (a sign bit from a bit, not a branch),
// in SSE registers: through 64-bit integers the 32-bit code would store the double in two
// halves and read it back whole, a stall.
inline double FlipSignBy(double value, double sign) {
    constexpr uint64_t SignBit = uint64_t(1) << 63;
    const Word2 flip = Word2(Double2{sign, 0.0}) & Word2{SignBit, 0};
    return Double2(Word2(Double2{value, 0.0}) ^ flip)[0];
}

// The float of every value + e, |e| <= bound and 2^-51 |value| more (a unit of the last
// place of a double near value, twice), into result: false when they round to different
// floats, or to zeros of both signs, or value is NaN.
inline bool SettledFloat(double value, double bound, float& result) {
    bound += Abs(value) * 0x1p-51;
    const float low = float(value - bound), high = float(value + bound);
    // Rounding is monotonic: when both ends give one float, value gives it too (taken from
    // value, the result does not wait for the bound).
    result = float(value);
    return BitsOf(low) == BitsOf(high) && low == low;
}

// The same for (value + e) * scale, lane by lane, for the four lanes of first and second
// (each lane of both within its lane of bound), into result[0] to result[3]. Compared in SSE
// registers, not as integers in memory.
inline bool SettledFloats(Double2 first, Double2 second, Double2 bound, double scale,
                          float result[4]) {
    const Double2 firstBound = bound + Abs(first) * 0x1p-51;
    const Double2 secondBound = bound + Abs(second) * 0x1p-51;
    const Double2 scales = {scale, scale};
    const __m128 low = _mm_movelh_ps(_mm_cvtpd_ps((first - firstBound) * scales),
                                     _mm_cvtpd_ps((second - secondBound) * scales));
    const __m128 high = _mm_movelh_ps(_mm_cvtpd_ps((first + firstBound) * scales),
                                      _mm_cvtpd_ps((second + secondBound) * scales));
    // As for SettledFloat, the floats come from the values themselves.
    _mm_storeu_ps(result,
                  _mm_movelh_ps(_mm_cvtpd_ps(first * scales), _mm_cvtpd_ps(second * scales)));
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high));
    return (_mm_movemask_ps(_mm_castsi128_ps(same)) & _mm_movemask_ps(_mm_cmpord_ps(low, low))) ==
           0xF;
}

// atan2(y, x) in plain doubles: within 2^-50 of the exact angle, relative to it. NaN where
// ArcTangent2 must decide: x and y both 0, both infinite, or either NaN.
inline double QuickArcTangent2(double y, double x) {
    const double ax = Abs(x), ay = Abs(y);
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : ay / ax;
    if (!(t <= 1.0)) return __builtin_nan("");
    double angle;
    if (t < double(AtanFirstStep - 0.5) / AtanSteps) {
        const double z = t * t;
        angle = t + t * z * Polynomial8(AtanTail, z);
    } else {
        const int k = int(t * AtanSteps + 0.5);
        const double d = t - double(k) * (1.0 / AtanSteps);
        const double* a = AtanStep[k - AtanFirstStep];
        angle = a[0] + (a[1] + d * StepSlope(a, d));
    }
    // atan, pi - atan, pi/2 - atan or pi/2 + atan, chosen by index rather than by branch
    // (the band's directions change from segment to segment). Beside pi and pi/2 the sum is
    // at least pi/4, so their own rounding stays within 2^-52 of it.
    static constexpr double Base[4] = {0.0, PiHigh, HalfPiHigh, HalfPiHigh};
    static constexpr double Sign[4] = {1.0, -1.0, -1.0, 1.0};
    const unsigned octant = (steep ? 2u : 0u) | (__builtin_signbit(x) ? 1u : 0u);
    return WithSignOf(Base[octant] + Sign[octant] * angle, y);
}

// sin and cos of a float angle 0 <= a < (QuickLastStep + 0.5) / QuickSteps, in plain
// doubles, each within its bound: a = k / QuickSteps + d exactly, the step's sine S and
// cosine C from the table, sin = S cos d + C sin d, cos = C cos d - S sin d. The table's and
// the polynomials' errors, the products' and the sums' roundings come to less than
// 2^-50.5 (S + |d|) and 2^-50.5 (|C| + |d|); the bounds allow twice as much and more.
struct QuickSineCosine {
    double sine, cosine, sineBound, cosineBound;
};

inline QuickSineCosine QuickSineCosineOf(double a) {
    const int k = int(a * QuickSteps + 0.5);
    const double d = a - double(k) * (1.0 / QuickSteps);  // exact: a has 24 bits, k/64 few
    const double z = d * d;
    const double sineD = d + d * z * (QuickSineTail[0] + z * QuickSineTail[1]);
    const double cosineD =
        (1.0 - 0.5 * z) + z * z * (QuickCosineTail[0] + z * QuickCosineTail[1]);
    const double s = QuickStepSineCosine[k][0], c = QuickStepSineCosine[k][1];
    const double ad = Abs(d);
    return {s * cosineD + c * sineD, c * cosineD - s * sineD, 0x1p-49 * (s + ad),
            0x1p-49 * (Abs(c) + ad)};
}

__attribute__((always_inline)) inline float FloatArcTangent2Value(double y, double x) {
    const double quick = QuickArcTangent2(y, x);
    // A zero angle (y is 0, or the ratio too small for a double) is a zero of y's sign, and
    // so is ArcTangent2's float.
    if (quick == 0.0) return float(quick);
    // Twice 2^-50 relative for the quick angle.
    float angle;
    if (SettledFloat(quick, Abs(quick) * 0x1p-49, angle)) return angle;
    double exact;
    StoreArcTangent2(y, x, &exact);
    return float(exact);
}

}  // namespace

KELVORA_SSE_ARGUMENTS void StoreFloatArcTangent2(double y, double x, float* angle) {
    *angle = FloatArcTangent2Value(y, x);
}

namespace {

// The quarter turns' parts below pi/2: direction - quarterTurn, rounded to a double, is
// theta - pi/2 + d[0] exactly, and direction + quarterTurn is theta + pi/2 - d[1], with d the
// quarter turn's shortfall from pi/2 less and plus what rounding the two sums left out
// (TwoSum, side by side); |d[0]|, |d[1]| < 2^-20, carried within 2^-72.
__attribute__((always_inline)) inline Double2 QuarterTurnParts(double theta, double quarterTurn) {
    const Double2 thetas = {theta, theta}, turns = {-quarterTurn, quarterTurn};
    const Double2 angles = thetas + turns;
    const Double2 turnParts = angles - thetas;
    const Double2 lows = (thetas - (angles - turnParts)) + (turns - turnParts);
    const double shortfall = (HalfPiHigh - quarterTurn) + HalfPiLow;  // first part exact
    return shortfall + lows * Double2{-1.0, 1.0};
}

__attribute__((always_inline)) inline void QuarterTurnNormalsOf(float direction, double quarterTurn,
                                                                float scale, float normals[4]) {
    const double theta = direction;
    const double a = Abs(theta);
    if (a < (QuickLastStep + 0.5) / QuickSteps) {
        // cos first = sin(theta + d[0]), sin first = -cos(theta + d[0]), cos second =
        // -sin(theta - d[1]), sin second = cos(theta - d[1]); sin d = d and cos d = 1 - d^2/2
        // to far below the bounds.
        const Double2 d = QuarterTurnParts(theta, quarterTurn);
        const Double2 m = 1.0 - 0.5 * d * d;
        QuickSineCosine q = QuickSineCosineOf(a);
        q.sine = FlipSignBy(q.sine, theta);
        const Double2 first = q.sine * Double2{m[0], d[0]} + q.cosine * Double2{d[0], -m[0]};
        const Double2 second = q.cosine * Double2{d[1], m[1]} + q.sine * Double2{-m[1], d[1]};
        // Cosines within the sine's bound, sines within the cosine's, and 2^-72 for the
        // terms in d and their roundings.
        const Double2 bound = {q.sineBound + 0x1p-72, q.cosineBound + 0x1p-72};
        if (SettledFloats(first, second, bound, scale, normals)) return;
    }
    const Double2 angles = Double2{theta, theta} + Double2{-quarterTurn, quarterTurn};
    SineCosine exact[2];
    SineAndCosineOfTwo(angles[0], angles[1], exact);
    normals[0] = float(exact[0].cosine * scale);
    normals[1] = float(exact[0].sine * scale);
    normals[2] = float(exact[1].cosine * scale);
    normals[3] = float(exact[1].sine * scale);
}

// The band's normals of the direction of (dx, dy), differences of floats, without a sine or
// cosine of the direction: dy / r and dx / r (r the segment's length) are the sine and
// cosine of its exact angle alpha, worked out beside the arc tangent rather than after it,
// and each normal's angle is alpha turned by a quarter turn and by e, a few units of 2^-20:
// with theta = alpha + delta (the float direction less the quick angle), cos first =
// sin(alpha + e[0]), sin first = -cos(alpha + e[0]), cos second = -sin(alpha + e[1]), sin
// second = cos(alpha + e[1]) for e = {delta + d[0], delta - d[1]}. false where that does not
// settle every float.
//
// Bounds: r^2, r and the two quotients round four times, so dy / r and dx / r lie within
// 3.1 units of 2^-53 of sin alpha and cos alpha; the quick angle lies within 2^-50 |alpha| <=
// 2^-48.3 of alpha, and so delta of theta - alpha (theta - quick is exact); |e| < 2^-19.8, so
// sin e = e and cos e = 1 - e^2/2 within 2^-62. With the products' and sums' roundings each
// value lies within 2^-47.9 of the exact one: 2^-46 allowed.
__attribute__((always_inline)) inline bool BandNormalsBesideTheArcTangent(
    double dy, double dx, double quarterTurn, float scale, float normals[4]) {
    const double quick = QuickArcTangent2(dy, dx);
    float direction;
    if (quick == 0.0 || !SettledFloat(quick, Abs(quick) * 0x1p-49, direction)) return false;
    const double lengthSquared = dx * dx + dy * dy;
    // Far from overflow and underflow (differences of floats always are).
    if (!(lengthSquared >= 0x1p-1000 && lengthSquared <= 0x1p1000)) return false;
    const double length = __builtin_sqrt(lengthSquared);
    const double sine = dy / length, cosine = dx / length;
    const double theta = direction;
    const Double2 e = (theta - quick) + QuarterTurnParts(theta, quarterTurn) * Double2{1.0, -1.0};
    const Double2 m = 1.0 - 0.5 * e * e;
    const Double2 sines = sine * m + cosine * e;      // sin(alpha + e)
    const Double2 cosines = cosine * m - sine * e;    // cos(alpha + e)
    const Double2 first = {sines[0], -cosines[0]}, second = {-sines[1], cosines[1]};
    const Double2 bound = {0x1p-46, 0x1p-46};
    return SettledFloats(first, second, bound, scale, normals);
}

}  // namespace

KELVORA_SSE_ARGUMENTS void QuarterTurnNormals(float direction, double quarterTurn, float scale,
                                              float normals[4]) {
    QuarterTurnNormalsOf(direction, quarterTurn, scale, normals);
}

KELVORA_SSE_ARGUMENTS void RouteBandNormals(double dy, double dx, double quarterTurn, float scale,
                                            float normals[4]) {
    if (BandNormalsBesideTheArcTangent(dy, dx, quarterTurn, scale, normals)) return;
    // Inlined rather than a call of the two public routines: the call cost the path above
    // about 6 ns a segment natively.
    QuarterTurnNormalsOf(FloatArcTangent2Value(dy, dx), quarterTurn, scale, normals);
}
