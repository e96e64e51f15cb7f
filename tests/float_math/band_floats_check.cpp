// The route band's floats against a high-precision reference rounded as the band's rules
// round: the direction is atan2 of the two differences in double precision, rounded to a
// float; each normal is the cosine or sine of direction -+ 1.5707963 (the difference
// rounded to a double), in double precision, times the half width (the product rounded to a
// double) rounded to a float.
//
//   band_floats_check            a dense sample: every 997th float direction, every float
//                                near the directions where a normal comes close to 0, and
//                                generated segments (their directions, and the normals the
//                                band draws for them)
//   band_floats_check --every    every float direction the band can produce (all floats from
//                                -float(pi) to float(pi); minutes on two cores)
//
// The reference works in long double (64 significant bits): the angle reduced by pi/2 in
// four pieces of the derived constants (the first two steps exact), sinl and cosl of what
// is left (|r| <= pi/4, within a unit of its last place), atan2l for the direction. Where
// the reference's error could put the exact value on either side of a double's or a
// float's rounding point, the case is counted as undecided; there are none, or the check
// fails (a rule would need a closer look there).
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/float_math.h"
#include "common/float_math_constants.h"

namespace {

using namespace float_math_constants;

constexpr double QuarterTurn = 1.5707963;  // the band's, as written

uint32_t BitsOf(float value) { return std::bit_cast<uint32_t>(value); }
float FloatOf(uint32_t bits) { return std::bit_cast<float>(bits); }

// The float that reference value r (relative error below 2^-61) becomes when rounded to a
// double, times scale in double precision, rounded to a float; false when the exact value
// could round to either of two floats.
bool RoundAsTheBand(long double r, double scale, float& result) {
    const long double slack = std::fabs(r) * 0x1p-60L;
    const double low = double(r - slack), high = double(r + slack);
    result = float(low * scale);
    return BitsOf(result) == BitsOf(float(high * scale));
}

// cos and sin of a double angle |a| < 5 in long double: a - n pi/2 with pi/2 in the four
// pieces of the derived constants (a - n HalfPi1 and the next step exact), then sinl and
// cosl of the rest, |r| <= pi/4 and a hair.
void Reference(double a, long double& cosine, long double& sine) {
    const long double n = std::nearbyint(a / 1.5707963267948966);
    long double r = (long double)a - n * HalfPi1;
    r -= n * HalfPi2;
    r -= n * HalfPi3;
    r -= n * HalfPi4;
    const long double s = sinl(r), c = cosl(r);
    switch (int(n) & 3) {
        case 0: cosine = c; sine = s; break;
        case 1: cosine = -s; sine = c; break;
        case 2: cosine = -c; sine = -s; break;
        default: cosine = s; sine = -c; break;
    }
}

struct Tally {
    std::atomic<long> checked{0}, undecided{0}, wrong{0};
    std::atomic<int> shown{0};

    void Wrong(const std::string& what) {
        ++wrong;
        if (shown++ < 10) std::printf("FAILED: %s\n", what.c_str());
    }
};

// normals, the band's for direction and scale, against the reference.
void CheckNormalsOf(float direction, float scale, const float (&normals)[4], Tally& tally) {
    const double angles[2] = {double(direction) - QuarterTurn, double(direction) + QuarterTurn};
    for (int i = 0; i < 2; ++i) {
        long double cosine, sine;
        Reference(angles[i], cosine, sine);
        const long double values[2] = {cosine, sine};
        for (int j = 0; j < 2; ++j) {
            float expected;
            ++tally.checked;
            if (!RoundAsTheBand(values[j], scale, expected)) {
                ++tally.undecided;
                continue;
            }
            const float got = normals[2 * i + j];
            if (BitsOf(got) != BitsOf(expected)) {
                char line[200];
                std::snprintf(line, sizeof line, "direction %a, half width %a: %s of angle %d "
                              "is %a, the reference rounds to %a", direction, scale,
                              j == 0 ? "cosine" : "sine", i + 1, got, expected);
                tally.Wrong(line);
            }
        }
    }
}

void CheckNormals(float direction, float scale, Tally& tally) {
    float normals[4];
    QuarterTurnNormals(direction, QuarterTurn, scale, normals);
    CheckNormalsOf(direction, scale, normals, tally);
}

// The direction of the segment, and the normals the band draws for it (RouteBandNormals,
// which finds them beside the arc tangent) against the reference's for that direction.
void CheckDirection(float ax, float ay, float bx, float by, float scale, Tally& tally,
                    Tally& segmentNormals) {
    const double dy = double(by) - double(ay), dx = double(bx) - double(ax);
    const float got = FloatArcTangent2(dy, dx);
    float expected;
    ++tally.checked;
    if (dx == 0.0 && dy == 0.0) {
        expected = float(std::atan2(dy, dx));  // the signed zeros and pi of C's atan2
    } else if (!RoundAsTheBand(atan2l(dy, dx), 1.0, expected)) {
        ++tally.undecided;
        return;
    }
    if (BitsOf(got) != BitsOf(expected)) {
        char line[200];
        std::snprintf(line, sizeof line, "segment (%a, %a) to (%a, %a): direction %a, the "
                      "reference rounds to %a", ax, ay, bx, by, got, expected);
        tally.Wrong(line);
        return;
    }
    float normals[4];
    RouteBandNormals(dy, dx, QuarterTurn, scale, normals);
    CheckNormalsOf(expected, scale, normals, segmentNormals);
}

// Directions from float(-pi) to float(pi) as indices: 0 is -float(pi), the float bits run
// down through -0 and up again from +0.
constexpr uint32_t LastPositive = 0x40490FDBu;  // float(pi)
constexpr uint64_t DirectionCount = 2 * uint64_t(LastPositive) + 2;

float DirectionAt(uint64_t index) {
    return index <= LastPositive ? FloatOf(uint32_t(LastPositive - index) | 0x80000000u)
                                 : FloatOf(uint32_t(index - LastPositive - 1));
}

uint64_t IndexOf(float direction) {
    const uint32_t bits = BitsOf(direction);
    return bits & 0x80000000u ? LastPositive - (bits & 0x7FFFFFFFu)
                              : uint64_t(bits) + LastPositive + 1;
}

template <class Work>
void OnTwoThreads(Work work) {
    std::thread other(work, 1);
    work(0);
    other.join();
}

}  // namespace

int main(int argc, char** argv) {
    const bool every = argc > 1 && std::strcmp(argv[1], "--every") == 0;
    // Half widths: the band's 4-pixel width, 1400/300 pixels, a narrow and a reversed one.
    const float scales[] = {2.0f, float(1400.0 / 300.0) * 0.5f, 0.7f, -1.5f};
    Tally normals, directions, segmentNormals;

    const uint64_t step = every ? 1 : 997;
    const int scaleCount = every ? 2 : 4;
    OnTwoThreads([&](int part) {
        for (uint64_t i = part * step; i < DirectionCount; i += 2 * step)
            for (int s = 0; s < scaleCount; ++s) CheckNormals(DirectionAt(i), scales[s], normals);
    });
    // Every float near the directions where a normal comes close to 0 (the quarter turn
    // falls short of pi/2 by about 2.7e-8): around 0, +-pi/2 and +-pi, shifted by that.
    const double shortfall = 1.5707963267948966 - QuarterTurn;
    const double centres[] = {shortfall,  -shortfall, 1.5707963267948966 + shortfall,
                              1.5707963267948966 - shortfall, -1.5707963267948966 + shortfall,
                              -1.5707963267948966 - shortfall, 3.141592653589793 - shortfall,
                              -3.141592653589793 + shortfall};
    OnTwoThreads([&](int part) {
        for (double centre : centres) {
            const int64_t middle = int64_t(IndexOf(float(centre)));
            const int64_t first = std::max<int64_t>(middle - 40000, 0);
            const int64_t last = std::min<int64_t>(middle + 40000, DirectionCount - 1);
            for (int64_t i = first + part; i <= last; i += 2)
                for (float scale : scales) CheckNormals(DirectionAt(uint64_t(i)), scale, normals);
        }
    });

    // Directions of segments: screen points as the band gets them, random, axis-aligned,
    // diagonal and nearly so, tiny and huge differences.
    OnTwoThreads([&](int part) {
        std::mt19937_64 random(26 + part);
        std::uniform_real_distribution<float> screen(-2000.0f, 4000.0f);
        const int count = every ? 20000000 : 1000000;
        for (int k = 0; k < count; ++k) {
            const float ax = screen(random), ay = screen(random);
            float bx, by;
            switch (k % 5) {
                case 0:
                    bx = screen(random);
                    by = screen(random);
                    break;
                case 1:
                    bx = ax + float(int(random() % 61) - 30);
                    by = ay;
                    break;
                case 2: {
                    const float d = float(int(random() % 81) - 40);
                    bx = ax + d;
                    by = ay + (random() & 1 ? d : -d);
                    break;
                }
                case 3:
                    bx = std::nextafter(ax, float(random() & 1 ? 1e9 : -1e9));
                    by = ay + float(int(random() % 7) - 3) * 1e-3f;
                    break;
                default:  // from the origin to any finite point below 2: every ratio
                    CheckDirection(0.0f, 0.0f, FloatOf(uint32_t(random()) & 0xBFFFFFFFu),
                                   FloatOf(uint32_t(random()) & 0xBFFFFFFFu), scales[k % 4],
                                   directions, segmentNormals);
                    continue;
            }
            CheckDirection(ax, ay, bx, by, scales[k % 4], directions, segmentNormals);
        }
    });

    std::printf("normals: %ld floats of %s, %ld undecided, %ld wrong\n", normals.checked.load(),
                every ? "every direction from -float(pi) to float(pi), 2 half widths"
                      : "every 997th direction and 8 x 80001 near the zeros, 4 half widths",
                normals.undecided.load(), normals.wrong.load());
    std::printf("directions: %ld segments, %ld undecided, %ld wrong\n",
                directions.checked.load(), directions.undecided.load(), directions.wrong.load());
    std::printf("the segments' normals: %ld floats, %ld undecided, %ld wrong\n",
                segmentNormals.checked.load(), segmentNormals.undecided.load(),
                segmentNormals.wrong.load());
    if (normals.wrong || directions.wrong || segmentNormals.wrong || normals.undecided ||
        directions.undecided || segmentNormals.undecided) {
        std::printf("FAILED\n");
        return 1;
    }
    std::printf("PASSED\n");
    return 0;
}
