// Reads "atan2 Y X", "sincos A" and "remainder X STEP" lines (arguments as the 16 hex
// digits of a double's bits), and the route band's "direction Y X" (doubles; the float
// direction and the normals drawn for the segment) and "normals DIRECTION SCALE" (the 8 hex
// digits of floats), and writes the results' bits in the same form, one line each,
// for float_math_check.py: from standard input to standard output, or from file IN to file
// OUT when both are given (under Wine, whose background processes would hold a pipe open).
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/float_math.h"

namespace {

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float FloatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t ToBits(float value) { return std::bit_cast<uint32_t>(value); }

uint64_t ToBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

int main(int argc, char** argv) {
    FILE* in = stdin;
    FILE* out = stdout;
    if (argc == 3) {
        in = std::fopen(argv[1], "r");
        out = std::fopen(argv[2], "w");
        if (in == nullptr || out == nullptr) {
            std::printf("float math probe: cannot open %s or %s\n", argv[1], argv[2]);
            return 2;
        }
    }
    long lines = 0;
    char name[16];
    while (std::fscanf(in, "%15s", name) == 1) {
        ++lines;
        uint64_t a = 0, b = 0;
        if (std::strcmp(name, "atan2") == 0 &&
            std::fscanf(in, "%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            std::fprintf(out, "%016" PRIx64 "\n", ToBits(ArcTangent2(FromBits(a), FromBits(b))));
        } else if (std::strcmp(name, "sincos") == 0 && std::fscanf(in, "%" SCNx64, &a) == 1) {
            const SineCosine r = SineAndCosine(FromBits(a));
            // The route band's pair must give each angle's own bits.
            SineCosine two[2];
            SineAndCosineOfTwo(FromBits(a), -FromBits(a), two);
            const SineCosine negative = SineAndCosine(-FromBits(a));
            if (ToBits(two[0].sine) != ToBits(r.sine) || ToBits(two[0].cosine) != ToBits(r.cosine) ||
                ToBits(two[1].sine) != ToBits(negative.sine) ||
                ToBits(two[1].cosine) != ToBits(negative.cosine)) {
                std::printf("float math probe: SineAndCosineOfTwo differs at line %ld\n", lines);
                return 3;
            }
            std::fprintf(out, "%016" PRIx64 " %016" PRIx64 "\n", ToBits(r.sine), ToBits(r.cosine));
        } else if (std::strcmp(name, "remainder") == 0 &&
                   std::fscanf(in, "%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            std::fprintf(out, "%016" PRIx64 "\n", ToBits(Remainder(FromBits(a), FromBits(b))));
        } else if (std::strcmp(name, "direction") == 0 &&
                   std::fscanf(in, "%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            // With the normals the band draws for the segment (half width 2), which must be
            // those of its float direction.
            const float direction = FloatArcTangent2(FromBits(a), FromBits(b));
            float drawn[4], ofDirection[4];
            RouteBandNormals(FromBits(a), FromBits(b), 1.5707963, 2.0f, drawn);
            QuarterTurnNormals(direction, 1.5707963, 2.0f, ofDirection);
            if (std::memcmp(drawn, ofDirection, sizeof drawn) != 0) {
                std::printf("float math probe: RouteBandNormals differs at line %ld\n", lines);
                return 3;
            }
            std::fprintf(out, "%08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32
                         "\n", ToBits(direction), ToBits(drawn[0]), ToBits(drawn[1]),
                         ToBits(drawn[2]), ToBits(drawn[3]));
        } else if (std::strcmp(name, "normals") == 0 &&
                   std::fscanf(in, "%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            float normals[4];
            QuarterTurnNormals(FloatFromBits(uint32_t(a)), 1.5707963, FloatFromBits(uint32_t(b)),
                               normals);
            std::fprintf(out, "%08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 "\n",
                         ToBits(normals[0]), ToBits(normals[1]), ToBits(normals[2]),
                         ToBits(normals[3]));
        } else {
            std::printf("float math probe: bad input at line %ld ('%s')\n", lines, name);
            return 2;
        }
    }
    if (out != stdout) {
        std::fclose(out);
        std::printf("float math probe: done, %ld lines\n", lines);
    }
    return 0;
}
