// Reads "atan2 Y X", "sincos A" and "remainder X STEP" lines (arguments as the 16 hex digits of a double's bits)
// and prints the results' bits in the same form, one line each, for float_math_check.py.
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

uint64_t ToBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

int main() {
    char name[16];
    while (std::scanf("%15s", name) == 1) {
        uint64_t a = 0, b = 0;
        if (std::strcmp(name, "atan2") == 0 && std::scanf("%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            std::printf("%016" PRIx64 "\n", ToBits(ArcTangent2(FromBits(a), FromBits(b))));
        } else if (std::strcmp(name, "sincos") == 0 && std::scanf("%" SCNx64, &a) == 1) {
            const SineCosine r = SineAndCosine(FromBits(a));
            std::printf("%016" PRIx64 " %016" PRIx64 "\n", ToBits(r.sine), ToBits(r.cosine));
        } else if (std::strcmp(name, "remainder") == 0 &&
                   std::scanf("%" SCNx64 " %" SCNx64, &a, &b) == 2) {
            std::printf("%016" PRIx64 "\n", ToBits(Remainder(FromBits(a), FromBits(b))));
        } else {
            std::fprintf(stderr, "float_math_probe: bad input at '%s'\n", name);
            return 2;
        }
    }
    return 0;
}
