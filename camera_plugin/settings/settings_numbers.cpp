#include "camera_plugin/settings/settings_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// The stream skips white space, then takes characters while they can continue a number: a
// sign; digits with at most one decimal point; for a float, once a digit has been seen, an
// 'e' or 'E' with an optional sign and the exponent's digits. It fails when the characters
// taken are not a whole number (no digit, or an exponent mark without digits), leaving 0, and
// when the number is out of range, leaving the largest value of the sign. A float is the
// decimal value rounded once to the nearest float (ties to even): beyond the largest float
// it is out of range, below the smallest it becomes a zero of the number's sign. An integer
// beyond the 32 bits fails with the largest or smallest integer. Text of white space alone
// fails and leaves the number as it was.

bool IsStreamSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Where the number starts after white space; text.size() when there is none.
size_t SkipStreamSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsStreamSpace(text[i])) ++i;
    return i;
}

// A decimal number kept as its first significant digits and a power of ten:
// value = digits * 10^exponent, and a little more when a dropped digit was not 0.
// KeptDigits bounds the exact arithmetic below: a float, and a point halfway between two
// floats, has at most 113 significant decimal digits, so the digits beyond the first 120
// can only tell whether the value lies above the kept part, never where it rounds.
struct Decimal {
    static constexpr int KeptDigits = 120;
    uint8_t digits[KeptDigits];
    int count = 0;           // digits kept, the first of them not 0
    int64_t exponent = 0;    // of the last kept digit
    bool droppedNonZero = false;

    void Add(int digit, bool afterPoint) {
        if (count == 0 && digit == 0) {
            if (afterPoint) --exponent;  // a leading zero after the point
        } else if (count < KeptDigits) {
            digits[count++] = uint8_t(digit);
            if (afterPoint) --exponent;
        } else {
            if (!afterPoint) ++exponent;
            droppedNonZero |= digit != 0;
        }
    }
};

// Unsigned integers of up to 768 bits, enough for 10^166 (the largest denominator a float
// needs: 120 digits with the point 166 places in) times 2^25, least significant word first.
struct Wide {
    static constexpr int Words = 24;
    uint32_t word[Words] = {};

    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& w : word) {
            carry += uint64_t(w) * factor;
            w = uint32_t(carry);
            carry >>= 32;
        }
    }
    void ShiftLeft(int bits) {
        const int words = bits / 32, rest = bits % 32;
        for (int i = Words - 1; i >= 0; --i) {
            const int from = i - words;
            uint32_t w = from >= 0 ? word[from] << rest : 0;
            if (rest != 0 && from >= 1) w |= word[from - 1] >> (32 - rest);
            word[i] = w;
        }
    }
    int BitLength() const {
        for (int i = Words - 1; i >= 0; --i)
            if (word[i] != 0) return 32 * i + 32 - __builtin_clz(word[i]);
        return 0;
    }
    bool IsZero() const { return BitLength() == 0; }
    bool AtLeast(const Wide& other) const {
        for (int i = Words - 1; i >= 0; --i)
            if (word[i] != other.word[i]) return word[i] > other.word[i];
        return true;
    }
    void Subtract(const Wide& other) {
        uint64_t borrow = 0;
        for (int i = 0; i < Words; ++i) {
            const uint64_t difference = uint64_t(word[i]) - other.word[i] - borrow;
            word[i] = uint32_t(difference);
            borrow = difference >> 63;
        }
    }
};

void MultiplyByPowerOfTen(Wide& value, int64_t power) {
    for (; power >= 9; power -= 9) value.MultiplyAdd(1000000000u, 0);
    for (; power > 0; --power) value.MultiplyAdd(10u, 0);
}

// floor(numerator / denominator) for a quotient below 2^26; the remainder stays in
// numerator.
uint32_t Divide(Wide& numerator, const Wide& denominator) {
    uint32_t quotient = 0;
    for (int bit = 25; bit >= 0; --bit) {
        Wide shifted = denominator;
        shifted.ShiftLeft(bit);
        if (numerator.AtLeast(shifted)) {
            numerator.Subtract(shifted);
            quotient |= uint32_t(1) << bit;
        }
    }
    return quotient;
}

constexpr uint32_t FloatInfinityBits = 0x7F800000u;
constexpr int64_t ExponentLimit = 100000000000000000;  // 10^17

// The bits of the positive float nearest to the decimal (ties to even), infinity beyond the
// largest.
uint32_t NearestFloatBits(const Decimal& decimal) {
    if (decimal.count == 0) return 0;
    // value < 10^lead: 10^-46 lies below half the smallest float, 10^38 * 10 above the
    // largest.
    const int64_t lead = decimal.count + decimal.exponent;
    if (lead < -46) return 0;
    if (lead > 39) return FloatInfinityBits;

    // value = numerator / denominator exactly (and a little more when a digit was dropped).
    Wide numerator, denominator;
    for (int i = 0; i < decimal.count; ++i) numerator.MultiplyAdd(10u, decimal.digits[i]);
    denominator.word[0] = 1;
    if (decimal.exponent >= 0)
        MultiplyByPowerOfTen(numerator, decimal.exponent);
    else
        MultiplyByPowerOfTen(denominator, -decimal.exponent);

    // The value lies in [2^(power - 1), 2^(power + 1)). A float's last place is 2^place:
    // 2^(e - 23) for a value in [2^e, 2^(e + 1)), at least 2^-149 (the subnormals).
    const int power = numerator.BitLength() - denominator.BitLength();
    int place = (power - 1 < -126 ? -126 : power - 1) - 23;
    // quotient = floor(value / 2^(place - 1)): the float's digits and one more bit.
    if (place - 1 < 0)
        numerator.ShiftLeft(1 - place);
    else
        denominator.ShiftLeft(place - 1);
    uint32_t quotient = Divide(numerator, denominator);
    bool beyond = !numerator.IsZero() || decimal.droppedNonZero;  // more than quotient
    if (quotient >= (uint32_t(1) << 25)) {  // the value lay in [2^power, 2^(power + 1))
        beyond |= (quotient & 1) != 0;
        quotient >>= 1;
        ++place;
    }
    uint32_t significand = quotient >> 1;
    const bool half = (quotient & 1) != 0;
    if (half && (beyond || (significand & 1) != 0)) ++significand;
    if (significand == (uint32_t(1) << 24)) {
        significand >>= 1;
        ++place;
    }
    if (significand < (uint32_t(1) << 23)) return significand;  // subnormal (or 0)
    const int biased = place + 150;
    if (biased >= 255) return FloatInfinityBits;
    return (uint32_t(biased) << 23) | (significand & 0x7FFFFFu);
}

}  // namespace

bool ExtractFloat(std::string_view text, float& number, size_t* used) {
    size_t i = SkipStreamSpace(text);
    if (i == text.size()) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    Decimal decimal;
    bool digitSeen = false, afterPoint = false, exponentMarked = false, exponentDigits = false;
    bool exponentNegative = false;
    int64_t exponent = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDecimalDigit(c)) {
            decimal.Add(c - '0', afterPoint);
            digitSeen = true;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if ((c == 'e' || c == 'E') && digitSeen) {
            exponentMarked = true;
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                exponentNegative = text[i++] == '-';
            // An exponent held at 10^17 still takes every text of fewer digits to infinity or
            // to zero.
            for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
                exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), ExponentLimit);
                exponentDigits = true;
            }
            break;
        } else {
            break;
        }
    }
    if (!digitSeen || (exponentMarked && !exponentDigits)) {
        number = 0.0f;
        return false;
    }
    decimal.exponent += exponentNegative ? -exponent : exponent;
    uint32_t bits = NearestFloatBits(decimal);
    if (bits == FloatInfinityBits) {
        number = negative ? -FLT_MAX : FLT_MAX;
        return false;
    }
    if (negative) bits |= 0x80000000u;
    std::memcpy(&number, &bits, sizeof number);
    if (used != nullptr) *used = i;
    return true;
}

bool ExtractInt(std::string_view text, int32_t& number, size_t* used) {
    size_t i = SkipStreamSpace(text);
    if (i == text.size()) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    // Digits beyond 2^32 cannot come back into range.
    uint64_t magnitude = 0;
    const size_t firstDigit = i;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i)
        magnitude = std::min<uint64_t>(magnitude * 10 + uint64_t(text[i] - '0'), uint64_t(1) << 32);
    if (i == firstDigit) {
        number = 0;
        return false;
    }
    if (negative ? magnitude > uint64_t(1) << 31 : magnitude > uint64_t(INT32_MAX)) {
        number = negative ? INT32_MIN : INT32_MAX;
        return false;
    }
    number = int32_t(negative ? 0 - uint32_t(magnitude) : uint32_t(magnitude));
    if (used != nullptr) *used = i;
    return true;
}

