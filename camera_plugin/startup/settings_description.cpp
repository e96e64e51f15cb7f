#include "camera_plugin/startup/settings_description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* EnableKey = "bEnable";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

// ASCII only, without the C runtime's locale tables (nothing more to import).
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'); }

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Edits between two texts, counted up to limit (any larger count is given as limit).
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
    constexpr size_t Longest = 64;
    if (b.size() >= Longest) return limit;
    size_t row[Longest + 1];
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t smallest = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (LowerAscii(a[i - 1]) != LowerAscii(b[j - 1]))});
            diagonal = above;
            smallest = std::min(smallest, row[j]);
        }
        if (smallest >= limit) return limit;
    }
    return std::min(row[b.size()], limit);
}

// The index of a key the plug-in reads, or -1.
int KnownKeyIndex(std::string_view key) {
    for (int i = 0; i < SettingKeyCount; ++i)
        if (key == SettingKeys[i].key) return i;
    return -1;
}

// The known key a mistyped one most likely meant, or null.
// Letters compared without regard to case.
const SettingKey* LikelyKey(std::string_view key) {
    const SettingKey* best = nullptr;
    size_t bestDistance = 4;
    for (const SettingKey& known : SettingKeys) {
        // The distance is at least the difference in length.
        const size_t length = std::string_view(known.key).size();
        if (std::max(length, key.size()) - std::min(length, key.size()) >= bestDistance)
            continue;
        const size_t distance = EditDistance(key, known.key, bestDistance);
        if (distance < bestDistance) {
            best = &known;
            bestDistance = distance;
        }
    }
    return best;
}

// The key without the CR and NUL bytes it holds.
std::string WithoutControlBytes(std::string_view key) {
    std::string plain;
    for (char c : key)
        if (c != '\r' && c != '\0') plain += c;
    return plain;
}

// A CR or a NUL, whichever the text holds, named for a player.
const char* ControlByteName(std::string_view text) {
    return Holds(text, '\r') ? "a CR (carriage return)" : "a NUL byte (a zero byte)";
}

// A character outside printable ASCII, as a player would name it. A file saved as UTF-8
// holds such a character as a sequence of two to four bytes, one saved as "ANSI" as a single
// Windows-1252 byte. The names are ASCII: the report and a Windows console show no other.
enum class OddKind { Quote, Space, Invisible, Sign, Dash, Letter, Control };

struct OddCharacter {
    size_t length;  // in bytes
    OddKind kind;
    std::string name;  // "a curly quote", "the degree sign"
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A tab is a blank like a space, and shown as one.
bool IsOdd(char c) { return ((unsigned char)c < 0x20 && c != '\t') || (unsigned char)c >= 0x7F; }

// The code point of a well-formed UTF-8 sequence at text[at] (length set), or 0.
uint32_t Utf8At(std::string_view text, size_t at, size_t& length) {
    const unsigned char first = text[at];
    const size_t follow = first >= 0xF0 && first <= 0xF4 ? 3
                          : first >= 0xE0 && first <= 0xEF ? 2
                          : first >= 0xC2 && first <= 0xDF ? 1
                                                           : 0;
    if (follow == 0 || at + follow >= text.size()) return 0;
    uint32_t point = first & (0x3F >> follow);
    for (size_t i = 1; i <= follow; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    constexpr uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
    if (point < Least[follow] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    length = follow + 1;
    return point;
}

// The Windows-1252 byte as a code point (its 0x80 to 0x9F differ from Latin-1).
uint32_t Windows1252(unsigned char byte) {
    struct Mapped {
        unsigned char byte;
        uint16_t point;
    };
    constexpr Mapped Special[] = {{0x80, 0x20AC}, {0x82, 0x201A}, {0x84, 0x201E}, {0x85, 0x2026},
                                  {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D},
                                  {0x96, 0x2013}, {0x97, 0x2014}};
    for (const Mapped& mapped : Special)
        if (mapped.byte == byte) return mapped.point;
    return byte;
}

OddCharacter ReadOddCharacter(std::string_view text, size_t at) {
    size_t length = 1;
    uint32_t point = Utf8At(text, at, length);
    if (point == 0) point = Windows1252((unsigned char)text[at]);
    auto odd = [length](OddKind kind, std::string name) {
        return OddCharacter{length, kind, std::move(name)};
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X", unsigned(point));
    switch (point) {
        case 0x00: return odd(OddKind::Control, "a NUL byte (a zero byte)");
        case 0x0D: return odd(OddKind::Control, "a CR (carriage return)");
        case 0x1A: return odd(OddKind::Control, "a Ctrl-Z byte");
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
            return odd(OddKind::Quote, "a curly quote");
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
            return odd(OddKind::Quote, "a curly apostrophe");
        case 0xAB: case 0xBB: return odd(OddKind::Quote, "an angle quote");
        case 0xB4: return odd(OddKind::Quote, "an accent mark");
        case 0xA0: return odd(OddKind::Space, "a non-breaking space");
        case 0xAD: return odd(OddKind::Invisible, "an invisible soft hyphen");
        case 0xFEFF: return odd(OddKind::Invisible, "a byte-order mark");
        case 0xB0: return odd(OddKind::Sign, "the degree sign");
        case 0xBA: return odd(OddKind::Sign, "a raised o (like a degree sign)");
        case 0x2026: return odd(OddKind::Sign, "an ellipsis");
        case 0x2212: return odd(OddKind::Dash, "a typographic minus sign");
        default: break;
    }
    if (point < 0x20 || (point >= 0x7F && point < 0xA0))
        return odd(OddKind::Control, std::string("a control character (0x") + hex + ")");
    if ((point >= 0x2000 && point <= 0x200A) || point == 0x202F || point == 0x205F ||
        point == 0x3000)
        return odd(OddKind::Space, "a special space");
    if ((point >= 0x200B && point <= 0x200D) || point == 0x2060)
        return odd(OddKind::Invisible, "an invisible zero-width character");
    if (point >= 0x2010 && point <= 0x2015) return odd(OddKind::Dash, "a long dash");
    if (point >= 0xC0 && point <= 0x24F && point != 0xD7 && point != 0xF7)
        return odd(OddKind::Letter, "a letter with an accent");
    if (point >= 0x370 && point <= 0x3FF) return odd(OddKind::Letter, "a Greek letter");
    if (point >= 0x400 && point <= 0x4FF) return odd(OddKind::Letter, "a Cyrillic letter");
    std::snprintf(hex, sizeof hex, "%04X", unsigned(point));
    return odd(OddKind::Letter, std::string("a character outside plain ASCII (U+") + hex + ")");
}

const char* OddFix(OddKind kind, bool several) {
    switch (kind) {
        case OddKind::Quote: return several ? "remove them" : "remove it";
        case OddKind::Space: return "write an ordinary space instead";
        case OddKind::Invisible: return "retype the line";
        case OddKind::Sign: return several ? "remove them" : "remove it";
        case OddKind::Dash: return "write - instead";
        case OddKind::Letter: return "retype it in plain letters";
        case OddKind::Control: return several ? "remove them" : "remove it";
    }
    return "remove it";
}

// Text as a warning shows it: each character outside printable ASCII as '?', long texts
// cut short. OddCharacters names what each '?' stands for.
std::string Printable(std::string_view text) {
    constexpr size_t Longest = 48;
    std::string shown;
    for (size_t i = 0; i < text.size() && i < Longest;) {
        if (IsOdd(text[i])) {
            shown += '?';
            i += ReadOddCharacter(text, i).length;
        } else {
            shown += text[i] == '\t' ? ' ' : text[i];
            ++i;
        }
    }
    if (text.size() > Longest) shown += "...";
    return shown;
}

// The printable word that stands right before (or after) text[at]: the context that tells a
// player where a character is.
std::string_view WordBefore(std::string_view text, size_t at) {
    size_t start = at;
    while (start > 0 && !IsOdd(text[start - 1]) && !IsBlank(text[start - 1]) && at - start < 16)
        --start;
    return text.substr(start, at - start);
}
std::string_view WordAfter(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && !IsOdd(text[end]) && !IsBlank(text[end]) && end - at < 16) ++end;
    return text.substr(at, end - at);
}

// The characters outside printable ASCII in text, named with where they stand and the fix:
// "the degree sign after 75 (remove it)", "curly quotes around 85 (remove them)". Empty
// when there are none.
std::string OddCharacters(std::string_view text) {
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size();) {
        if (!IsOdd(text[i])) {
            ++i;
            continue;
        }
        at.push_back(i);
        i += ReadOddCharacter(text, i).length;
    }
    if (at.empty()) return {};
    // Quotes at both ends of a plain text: "curly quotes around 85".
    if (at.size() == 2 && at[0] == 0) {
        const OddCharacter open = ReadOddCharacter(text, at[0]);
        const OddCharacter close = ReadOddCharacter(text, at[1]);
        if (open.kind == OddKind::Quote && close.kind == OddKind::Quote &&
            at[1] + close.length == text.size()) {
            const std::string inner(text.substr(open.length, at[1] - open.length));
            const char* which = open.name == close.name && open.name == "a curly apostrophe"
                                    ? "curly apostrophes"
                                : open.name == close.name && open.name == "an angle quote"
                                    ? "angle quotes"
                                    : "curly quotes";
            return std::string(which) + (inner.empty() ? "" : " around " + inner) + " (" +
                   OddFix(OddKind::Quote, true) + ")";
        }
    }
    std::vector<std::string> phrases;
    for (size_t i : at) {
        const OddCharacter odd = ReadOddCharacter(text, i);
        const std::string_view before = WordBefore(text, i);
        const std::string_view after = WordAfter(text, i + odd.length);
        std::string phrase = odd.name;
        if (!before.empty())
            phrase += " after " + std::string(before);
        else if (!after.empty())
            phrase += " before " + std::string(after);
        phrase += std::string(" (") + OddFix(odd.kind, false) + ")";
        if (std::find(phrases.begin(), phrases.end(), phrase) == phrases.end())
            phrases.push_back(std::move(phrase));
    }
    std::string named = phrases[0];
    if (phrases.size() > 1) named += " and " + phrases[1];
    if (phrases.size() > 2)
        named += ", and " + std::to_string(phrases.size() - 2) +
                 " more characters outside plain ASCII";
    return named;
}

// The known key that a key holding characters outside printable ASCII stands for: the part
// before the first such character ("bEnable" and a non-breaking space), or the key without
// them. Null when neither is a key the plug-in reads.
const char* KeyBehindOddCharacters(std::string_view key) {
    const auto odd = std::find_if(key.begin(), key.end(), IsOdd);
    if (odd == key.end()) return nullptr;
    int known = KnownKeyIndex(key.substr(0, size_t(odd - key.begin())));
    if (known < 0) {
        std::string plain;
        for (char c : key)
            if (!IsOdd(c)) plain += c;
        known = KnownKeyIndex(plain);
    }
    return known < 0 ? nullptr : SettingKeys[known].key;
}

// 1999998 -> "1,999,998".
std::string Grouped(uint64_t number) {
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

std::string Degrees(double radians) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", radians * 180.0 / 3.141592653589793);
    return text;
}

std::string Number(float number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(number));
    return text;
}

// The five spellings the reader takes for off.
bool IsOffSpelling(std::string_view word) {
    for (const char* off : {"0", "false", "FALSE", "no", "NO"})
        if (word == off) return true;
    return false;
}

// A word a player writes for off, whether or not the reader takes it so: No, off, 0.0, 0x0.
bool LooksOff(std::string_view word) {
    const std::string lower = Lower(word);
    for (const char* off : {"0", "false", "no", "off", "n", "f", "disabled", "disable", "none"})
        if (lower == off) return true;
    // A number equal to zero ("0.0", "00", "-0", "0x0").
    float number = 1.0f;
    return Holds(word, '0') && word.find_first_not_of("+-0.xXeE") == std::string_view::npos &&
           ExtractFloat(word, number) && number == 0.0f;
}

bool LooksOn(std::string_view word) {
    const std::string lower = Lower(word);
    for (const char* on : {"1", "true", "yes", "on"})
        if (lower == on) return true;
    return false;
}

bool IsWordCharacter(char c) {
    return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c == '.' || c == '+' ||
           c == '-';
}

// An on/off value that reads as on but looks otherwise, or is written in a way that would
// read as on with 0 written the same way: why, and the fix. Empty for a plain value.
std::string OnOffAdvice(std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + " = " + Printable(value);
    // The word a player meant, and what stands around it.
    const size_t wordStart =
        size_t(std::find_if(value.begin(), value.end(), IsWordCharacter) - value.begin());
    size_t wordEnd = wordStart;
    while (wordEnd < value.size() && IsWordCharacter(value[wordEnd])) ++wordEnd;
    const std::string_view word = value.substr(wordStart, wordEnd - wordStart);
    const std::string_view before = value.substr(0, wordStart);
    std::string_view after = value.substr(wordEnd);
    // Closing quotes belong to the word; what follows them is text after it.
    while (!after.empty() && (after.front() == '"' || after.front() == '\'' ||
                              (IsOdd(after.front()) &&
                               ReadOddCharacter(after, 0).kind == OddKind::Quote)))
        after.remove_prefix(IsOdd(after.front()) ? ReadOddCharacter(after, 0).length : 1);
    std::string_view closing = value.substr(wordEnd, value.size() - wordEnd - after.size());
    while (!after.empty() && IsBlank(after.front())) after.remove_prefix(1);

    std::vector<std::string> causes;
    const bool straightQuotes = Holds(before, '"') || Holds(before, '\'') ||
                                Holds(closing, '"') || Holds(closing, '\'');
    if (straightQuotes) causes.push_back("the quotes are part of the value: remove them");
    const bool textAfter = std::find_if(after.begin(), after.end(),
                                        [](char c) { return !IsOdd(c); }) != after.end();
    // Characters outside plain ASCII; those in a comment after the word are the comment's.
    const std::string odd =
        OddCharacters(textAfter ? value.substr(0, value.size() - after.size()) : value);
    if (!odd.empty()) causes.push_back("it holds " + odd);
    const std::string comment = "the text after " + Printable(word) +
                                " is part of the value: put the comment on a line of its own, "
                                "or after ; or #";
    auto joined = [&causes](std::string advice) {
        for (size_t i = 0; i < causes.size(); ++i) advice += (i == 0 ? ": " : "; ") + causes[i];
        return advice;
    };
    if (LooksOff(word)) {
        if (!IsOffSpelling(word) || (causes.empty() && !textAfter))
            causes.push_back("only 0, false, FALSE, no and NO read as off: write 0");
        if (textAfter) causes.push_back(comment);
        return joined(line + " reads as on");
    }
    if (LooksOn(word)) {
        if (textAfter) causes.push_back(comment);
        if (causes.empty()) return {};
        // What the player would write for off in the same way.
        const std::string lower = Lower(word);
        const char* off = lower == "true" ? "false" : lower == "yes" ? "no" : "0";
        return joined(line + " reads as on, as meant, but " + off +
                      " written the same way would read as on too");
    }
    std::string advice = line + " is not a plain value (0 or 1, true or false, yes or no) and "
                                "reads as on: only 0, false, FALSE, no and NO read as off";
    if (!odd.empty()) advice += "; it holds " + odd;
    return advice;
}

// True when the "%X" reading after keyWalk's first two characters finds a digit: white
// space, a sign and a 0x prefix may come first.
bool WalkKeyHasDigits(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() <= 2) return false;
    text.remove_prefix(2);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    auto hex = [&](size_t at) { return at < text.size() && IsHexDigit(text[at]); };
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hex(i + 2))
        return true;
    return hex(i);
}

// The right stick at full tilt reads 128. One frame turns the follow and vehicle cameras by
// reading x 0.5 x (field of view x 0.0125) x sensitivity / 1280, the aiming camera by
// reading x sensitivity / 1280, in radians.
constexpr double FullStick = 128.0;
double AimingTurn(double sensitivity) { return FullStick * sensitivity / 1280.0; }
double FollowingTurn(double sensitivity, double fieldOfView) {
    return FullStick * 0.5 * (fieldOfView * 0.0125) * sensitivity / 1280.0;
}

// Where a line ends in the text the parser reads, and what it holds.
struct TextLine {
    int number;
    std::string_view text;  // without its line feed
};

// Calls visit for each line of the text as the parser splits it.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        visit(TextLine{++number, text.substr(start, end - start)});
        start = end + 1;
    }
}

int LineOf(std::string_view text, size_t at) {
    return int(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

std::string MissingFileText() {
    return "there is no iii_kelvora.ini: the plug-in would run with every feature off. The "
           "file belongs in the folder of iii_kelvora.asi (normally scripts\\ in the game "
           "folder, where the zip puts both)";
}

std::string EmptyFileText() {
    return "the file holds no settings (it is empty, or holds only comments): the plug-in "
           "would run with every feature off";
}

// A value as a number's warning shows it: between double quotes, unless it holds some.
std::string Shown(std::string_view value) {
    return Holds(value, '"') ? Printable(value) : "\"" + Printable(value) + "\"";
}

// Why a value that should be a number is none, when something a player can see and remove
// stands in the way: ": the quotes are part of the value (remove them)"; else empty.
std::string WhyNotANumber(std::string_view value) {
    const size_t start = value.find_first_not_of(" \t");
    if (start != std::string_view::npos && (value[start] == '"' || value[start] == '\''))
        return ": the quotes are part of the value (remove them)";
    const std::string odd = OddCharacters(value);
    return odd.empty() ? std::string() : ": it holds " + odd;
}

// Where a number at the start of a value lies for the reader: its extraction fails on a
// number too far from 0 for the type, and reads one too close to 0 for a float as 0.
enum class Range { Within, TooLarge, TooFarBelowZero, TooSmall };

// A decimal number at the start of text as the extraction would take it whole: white space,
// a sign, digits with a point, and an exponent that has its digits.
struct NumberShape {
    bool found = false;
    bool negative = false;
    bool nonZero = false;  // a digit other than 0 in it
};

NumberShape ShapeOf(std::string_view text, bool whole) {
    NumberShape shape;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) shape.negative = text[i++] == '-';
    size_t digits = 0;
    for (; i < text.size() && (IsDigit(text[i]) || (!whole && text[i] == '.')); ++i) {
        digits += IsDigit(text[i]);
        shape.nonZero |= IsDigit(text[i]) && text[i] != '0';
    }
    if (digits == 0) return shape;
    if (!whole && i < text.size() && LowerAscii(text[i]) == 'e') {
        size_t at = i + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at >= text.size() || !IsDigit(text[at])) return shape;
    }
    shape.found = true;
    return shape;
}

Range FloatRange(std::string_view value) {
    const NumberShape shape = ShapeOf(value, false);
    float number = 0.0f;
    const bool read = ExtractFloat(value, number);
    if (!read && shape.found) return shape.negative ? Range::TooFarBelowZero : Range::TooLarge;
    if (read && number == 0.0f && shape.found && shape.nonZero) return Range::TooSmall;
    return Range::Within;
}

Range IntRange(std::string_view value) {
    const NumberShape shape = ShapeOf(value, true);
    int32_t number = 0;
    if (!ExtractInt(value, number) && shape.found)
        return shape.negative ? Range::TooFarBelowZero : Range::TooLarge;
    return Range::Within;
}

// Why a float value gives the fallback, and how: "is not a number", "is too large a number".
std::string UnreadFloat(std::string_view value) {
    switch (FloatRange(value)) {
        case Range::TooLarge:
            return " is too large a number (the plug-in reads numbers up to about 3.4e38)";
        case Range::TooFarBelowZero:
            return " is too far below 0 (the plug-in reads numbers down to about -3.4e38)";
        default:
            return " is not a number" + WhyNotANumber(value);
    }
}

std::string UnreadWholeNumber(std::string_view value) {
    switch (IntRange(value)) {
        case Range::TooLarge: return " is too large for a whole number (at most 2147483647)";
        case Range::TooFarBelowZero:
            return " is too far below 0 for a whole number (at least -2147483648)";
        default: return " is not a whole number" + WhyNotANumber(value);
    }
}

// A key's name as players write it for keyWalk, for comparison: upper case, without a VK_
// prefix, blanks, '_' and '-' ("Left Shift" and "VK_LSHIFT" -> LEFTSHIFT, LSHIFT). Empty
// for a text that holds other characters.
std::string KeyNameForm(std::string_view text) {
    std::string upper;
    for (char c : text) upper += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    if (upper.rfind("VK_", 0) == 0) upper.erase(0, 3);
    std::string form;
    for (char c : upper) {
        if (c == ' ' || c == '_' || c == '-') continue;
        if (!IsDigit(c) && (c < 'A' || c > 'Z')) return {};
        form += c;
    }
    if (form.size() > 3 && form.compare(form.size() - 3, 3, "KEY") == 0)
        form.resize(form.size() - 3);
    return form;
}

// The key code of a key's name ("SHIFT", "Left Alt", "VK_MENU", "F5", "C"), or 0. A number
// alone is no name: a decimal code gets its own warning.
int32_t KeyCodeOfName(std::string_view text) {
    const std::string form = KeyNameForm(text);
    if (form.empty() || form.find_first_not_of("0123456789") == std::string::npos) return 0;
    struct Alias {
        const char* name;
        int32_t code;
    };
    // The names of Windows' key codes and of other key lists, beside those VirtualKeyName
    // gives.
    constexpr Alias Aliases[] = {
        {"LSHIFT", 0xA0},  {"RSHIFT", 0xA1},   {"CONTROL", 0x11}, {"LCTRL", 0xA2},
        {"LCONTROL", 0xA2}, {"RCTRL", 0xA3},   {"RCONTROL", 0xA3}, {"MENU", 0x12},
        {"LALT", 0xA4},    {"LMENU", 0xA4},    {"RALT", 0xA5},    {"RMENU", 0xA5},
        {"ALTGR", 0xA5},   {"SPACEBAR", 0x20}, {"RETURN", 0x0D},  {"ESCAPE", 0x1B},
        {"BACK", 0x08},    {"CAPS", 0x14},     {"CAPITAL", 0x14}, {"INS", 0x2D},
        {"DEL", 0x2E},     {"PGUP", 0x21},     {"PRIOR", 0x21},   {"PGDN", 0x22},
        {"NEXT", 0x22},    {"UP", 0x26},       {"DOWN", 0x28},    {"LEFT", 0x25},
        {"RIGHT", 0x27},   {"LBUTTON", 0x01},  {"RBUTTON", 0x02}, {"MBUTTON", 0x04},
        {"XBUTTON1", 0x05}, {"XBUTTON2", 0x06}, {"MOUSE4", 0x05}, {"MOUSE5", 0x06},
    };
    for (const Alias& alias : Aliases)
        if (form == alias.name) return alias.code;
    for (int32_t code = 1; code <= 0xFE; ++code) {
        const std::string name = VirtualKeyName(code);
        if (!name.empty() && KeyNameForm(name) == form) return code;
    }
    return 0;
}

// What a walk key code gives, in words: "no walk key", "code 0xD (Enter)".
std::string WalkKeyResult(int32_t code) {
    if (code == 0) return "no walk key";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", uint32_t(code));
    const std::string name = uint32_t(code) <= 0xFF ? VirtualKeyName(code) : std::string();
    return std::string("code ") + hex + (name.empty() ? ", which no key has" : " (" + name + ")");
}

// A key's name in a sentence: "Shift", "the C key".
std::string TheKey(int32_t code) {
    const std::string name = VirtualKeyName(code);
    return name.size() > 4 && name.compare(name.size() - 4, 4, " key") == 0 ? "the " + name : name;
}

// A key code as a player writes it: 0x10, 0xA0.
std::string CodeToWrite(int32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", uint32_t(code));
    return hex;
}

struct Describer {
    SettingsDescription description;
    bool crOnlyLines = false;  // the whole file is one line: CR-only line ends
    bool emptyFile = false;    // no line the plug-in reads: said once for the whole file
    std::vector<const char*> missingSticks;  // sensitivities the file lacks: one note for them

    void Warn(int line, std::string text) {
        description.warnings.push_back({line, std::move(text)});
    }
    void Note(int line, std::string text) { description.notes.push_back({line, std::move(text)}); }

    // What happens to the file as a whole: its encoding, its line ends, bytes that are not
    // text, a Ctrl-Z before the end, a length beyond what the plug-in reads. False when the
    // plug-in can read nothing of it.
    bool WholeFile(std::string_view text, uint64_t fileBytes) {
        if (LooksLikeUtf16(text)) {
            Warn(0, "the file is saved as UTF-16 (Notepad calls it \"Unicode\"), which the "
                    "plug-in cannot read: it finds none of its settings. Open the file in "
                    "Notepad, choose File > Save As, set Encoding to \"ANSI\" and save");
            return false;
        }
        const std::string_view kept = text.substr(0, SettingsTextKept(text));
        const size_t ctrlZ = kept.find('\x1A');
        const std::string_view parsed = kept.substr(0, ctrlZ);
        if (ctrlZ != std::string_view::npos) {
            const std::string_view rest = text.substr(ctrlZ + 1);
            if (rest.find_first_not_of(" \t\r\n\x1A") != std::string_view::npos)
                Warn(LineOf(text, ctrlZ),
                     "a Ctrl-Z byte (0x1A) ends the file for the plug-in: it ignores the rest "
                     "of this line and everything after it, " +
                         Grouped(fileBytes - ctrlZ - 1) + " bytes");
        }
        std::string_view trimmed = parsed;
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ' ||
                                    trimmed.back() == '\t'))
            trimmed.remove_suffix(1);
        if (!Holds(parsed, '\n') && Holds(trimmed, '\r')) {
            crOnlyLines = true;
            Warn(1, "the lines of this file end in a CR only (old Mac line ends), so the "
                    "plug-in reads the whole file as one line: only the first key counts, "
                    "with all the rest as its value. Save the file with Windows line ends "
                    "(CR LF)");
        }
        if (text.size() > SettingsFileByteLimit) ByteLimit(text, fileBytes);
        return true;
    }

    // A NUL in a comment: the plug-in skips it, but the file is not plain text. NULs in keys
    // and values get warnings of their own.
    void NulBytes(std::string_view parsed, const SettingsFile& file, size_t parsedEntries) {
        size_t entry = 0;
        ForEachLine(parsed, [&](const TextLine& line) {
            while (entry < parsedEntries && file.entries[entry].lineNumber < line.number) ++entry;
            if (!Holds(line.text, '\0')) return;
            if (entry < parsedEntries && file.entries[entry].lineNumber == line.number &&
                (Holds(file.entries[entry].key, '\0') || Holds(file.entries[entry].value, '\0')))
                return;
            Warn(line.number, "a NUL byte (a zero byte) stands in this line, which a text file "
                              "does not have: save the file as plain text");
        });
    }

    void WalkKey(const SettingsEntry& entry, const std::string& keyWalk, std::string& note) {
        const int32_t code = WalkKeyCode(keyWalk);
        const std::string shown = "keyWalk \"" + Printable(keyWalk) + "\"";
        // Characters outside plain ASCII are named after what they do.
        const std::string odd = OddCharacters(keyWalk);
        auto Warn = [this, &entry, &odd](std::string text) {
            Describer::Warn(entry.lineNumber, odd.empty() ? text : text + "; it holds " + odd);
        };
        if (entry.missing) return;
        if (keyWalk.empty()) {
            note = "no walk key: keyWalk is empty";
            return;
        }
        // A key's name: the first two characters are skipped, the rest read as hexadecimal.
        if (const int32_t named = KeyCodeOfName(keyWalk); named != 0 && named != code) {
            Warn(shown + " is a key's name, but the plug-in reads a "
                                           "hexadecimal key code after the first two "
                                           "characters, so it gives " +
                                       WalkKeyResult(code) + ": for " + TheKey(named) +
                                       " write " + CodeToWrite(named));
            return;
        }
        // A decimal key code: the first two digits are skipped, the rest read as hexadecimal.
        std::string decimalHint;
        if (keyWalk.find_first_not_of("0123456789") == std::string::npos && keyWalk.size() < 10) {
            int32_t meant = 0;
            for (char digit : keyWalk) meant = meant * 10 + (digit - '0');
            const std::string name = VirtualKeyName(meant);
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%X", uint32_t(meant));
            decimalHint = name.empty() ? std::string()
                                       : "; for the key with the decimal code " + keyWalk +
                                             " (" + name + "), write " + hex;
            if (keyWalk.size() > 2) {
                std::snprintf(hex, sizeof hex, "0x%X", uint32_t(code));
                const std::string read = VirtualKeyName(code);
                Warn(
                     shown + " looks like a decimal key code, but the plug-in skips the first "
                             "two characters and reads the rest as hexadecimal: " +
                         (code == 0 ? std::string("code 0: no walk key")
                                    : std::string(hex) + (read.empty() ? "" : " (" + read + ")")) +
                         decimalHint);
                return;
            }
        }
        if (keyWalk.size() <= 2) {
            Warn(shown + " is too short: the plug-in skips the first two "
                                           "characters, so write the code as 0x12; no walk key "
                                           "will be installed" + decimalHint);
            return;
        }
        if (code == 0 && WalkKeyHasDigits(keyWalk)) {
            Warn(shown + " reads as code 0: no walk key (leave keyWalk empty "
                                           "for none, or give a key's code such as 0x12 for Alt)");
            return;
        }
        if (code == 0) {
            Warn(shown + " has no hexadecimal key code after its first two "
                                           "characters; no walk key will be installed");
            return;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", uint32_t(code));
        // Windows keeps the state of 256 keys; a code beyond them is never held. Wine looks
        // only at the code's last byte.
        if (uint32_t(code) > 0xFF) {
            const std::string wine = code > 0 ? VirtualKeyName(code & 0xFF) : std::string();
            char lastByte[8];
            std::snprintf(lastByte, sizeof lastByte, "0x%02X", unsigned(code & 0xFF));
            Warn(
                 shown + " decodes to " + hex + ", above 0xFF, the highest key code: the "
                         "plug-in installs its walk key, as the code is not 0, but Windows "
                         "never reports such a key as held, so the walk key never slows the "
                         "player" +
                     (wine.empty() ? std::string()
                                   : " (under Wine only its last two digits count: " +
                                         std::string(lastByte) + ", " + wine + ")") +
                     ". Write a key's code from 0x01 to 0xFE, such as 0x12 for Alt");
            return;
        }
        const std::string name = VirtualKeyName(code);
        if (name.empty()) {
            Warn(shown + " decodes to " + hex + ", which is not a key's code");
            return;
        }
        note = std::string("walk key ") + hex + " (" + name + ")";
    }

    // A number followed by more text: the plug-in reads the number and ignores the rest.
    void PartNumber(const SettingsEntry& entry, const char* key, size_t used,
                    const std::string& read, bool whole) {
        std::string_view rest = entry.value.substr(used);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.empty()) return;
        std::string hint;
        if (!whole && rest.size() > 1 && rest[0] == ',' && IsDigit(rest[1]))
            hint = "; write a decimal point: " + Printable(entry.value.substr(0, used)) + "." +
                   Printable(rest.substr(1));
        // "0x61": the same hexadecimal reading as keyWalk's, after two characters.
        const int32_t hexValue = WalkKeyCode("  0" + std::string(rest));
        if (whole && read == "0" && (rest[0] == 'x' || rest[0] == 'X') && hexValue > 0)
            hint = "; model numbers are decimal: 0" + Printable(rest) + " is " +
                   std::to_string(hexValue);
        const std::string odd = OddCharacters(rest).empty() ? "" : OddCharacters(entry.value);
        Warn(entry.lineNumber, std::string(key) + " = " + Shown(entry.value) +
                                   ": the plug-in reads only the " +
                                   (whole ? "whole number" : "number") + " at its start, " + read +
                                   ", and ignores \"" + Printable(rest) + "\"" +
                                   (odd.empty() ? "" : ": " + odd) + hint);
    }

    // fFOV: the plug-in replaces a missing, unreadable or unusable field of view by the
    // game's 70 degrees; with bDynamicFOV on it keeps one of 180 or more, which the follow
    // and vehicle cameras make 100 and the aiming camera replaces by 70.
    void FieldOfView(const SettingsEntry& entry, bool dynamic) {
        const std::string line = "fFOV = " + Shown(entry.value);
        const std::string replaced = "; the plug-in uses the game's 70 degrees";
        float converted = 0.0f;
        size_t used = 0;
        if (entry.missing) return;
        if (!ExtractFloat(entry.value, converted, &used)) {
            Warn(entry.lineNumber, line + UnreadFloat(entry.value) + replaced);
            return;
        }
        PartNumber(entry, "fFOV", used, Number(converted), false);
        if (FloatRange(entry.value) == Range::TooSmall)
            Warn(entry.lineNumber, line + " is too small a number: the plug-in reads it as 0, "
                                          "which is not above 0 degrees" + replaced);
        else if (!(converted > 0.0f))
            Warn(entry.lineNumber, line + " is not above 0 degrees" + replaced);
        else if (!UsableFieldOfView(converted) && !dynamic)
            Warn(entry.lineNumber, line + " is not below 180 degrees and bDynamicFOV is off" +
                                       replaced);
        else if (!UsableFieldOfView(converted))
            Warn(entry.lineNumber, line + " is not below 180 degrees: with bDynamicFOV on the "
                                          "follow and vehicle cameras use 100 degrees, the "
                                          "aiming camera the game's 70");
    }

    // A right-stick sensitivity: missing or unreadable leaves that stick axis without effect;
    // 0 written on purpose is a choice (mouse only); negative turns the other way; too large
    // turns the camera round more than once in a frame.
    void StickSensitivity(const char* key, const SettingsEntry& entry, float number,
                          const SettingsRecord& record, std::string& note) {
        const std::string axis = std::string_view(key) == "fRightStickVerticalSensitivity"
                                     ? "up and down"
                                     : "left and right";
        const std::string effect = "the right stick does not turn the camera " + axis;
        const std::string line = std::string(key) + " = " + Shown(entry.value);
        float converted = 0.0f;
        size_t used = 0;
        if (entry.missing) {
            if (!emptyFile) missingSticks.push_back(key);
            return;
        }
        if (!ExtractFloat(entry.value, converted, &used)) {
            Warn(entry.lineNumber, line + UnreadFloat(entry.value) + "; the plug-in uses 0, so " +
                                       effect);
            return;
        }
        PartNumber(entry, key, used, Number(number), false);
        if (FloatRange(entry.value) == Range::TooSmall) {
            Warn(entry.lineNumber, line + " is too small a number: the plug-in reads it as 0, "
                                          "so " + effect);
            return;
        }
        if (number == 0.0f) {
            note = "0: " + effect + " (mouse only)";
            return;
        }
        if (number < 0.0f)
            Warn(entry.lineNumber, line + " is negative: the right stick turns the camera the "
                                          "other way (inverted); keep it if that is what you "
                                          "want");
        const double fieldOfView = record.bDynamicFOV ? std::min(record.fFOV, 100.0f) : record.fFOV;
        const double aiming = AimingTurn(std::fabs(double(number)));
        const double following = FollowingTurn(std::fabs(double(number)), fieldOfView);
        if (std::max(aiming, following) > 2.0 * 3.141592653589793)
            Warn(entry.lineNumber,
                 line + " turns the camera by more than a full turn in one frame at full stick: " +
                     Degrees(aiming) + " degrees while aiming, " + Degrees(following) +
                     " degrees in the follow and vehicle cameras (at a field of view of " +
                     Number(float(fieldOfView)) + " degrees); useful values lie between about "
                     "0.3 and 3");
    }

    // A value with a CR or NUL inside: the plug-in takes it as part of the value.
    bool ControlBytesInValue(const SettingsEntry& entry, const char* key, const std::string& used) {
        if (entry.missing || (!Holds(entry.value, '\r') && !Holds(entry.value, '\0'))) return false;
        if (crOnlyLines && !Holds(entry.value, '\0')) return true;  // said for the whole file
        Warn(entry.lineNumber, std::string("the value of ") + key + " holds " +
                                   ControlByteName(entry.value) + " (\"" +
                                   Printable(entry.value) + "\"); the plug-in uses " + used);
        return true;
    }

    // Lines that are not keys the plug-in reads, and keys given more than once.
    void StrayLines(const SettingsFile& file, size_t parsedEntries) {
        const SettingsEntry* firstOfKey[SettingKeyCount] = {};
        for (size_t i = 0; i < parsedEntries; ++i) {
            const SettingsEntry& entry = file.entries[i];
            const int known = KnownKeyIndex(entry.key);
            if (known >= 0) {
                if (const SettingsEntry* first = firstOfKey[known])
                    Warn(entry.lineNumber, "\"" + std::string(entry.key) + "\" is given again; line " +
                                               std::to_string(first->lineNumber) +
                                               " wins (value \"" + Printable(first->value) +
                                               "\")");
                else
                    firstOfKey[known] = &entry;
                continue;
            }
            const std::string plainKey = WithoutControlBytes(entry.key);
            if (entry.key.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
                if (entry.key.size() == ByteOrderMark.size())
                    Note(entry.lineNumber,
                         "the file starts with a byte-order mark (it was saved as \"UTF-8 with "
                         "BOM\"); no key is lost, as the first line holds none, but a key on "
                         "the first line would be: save the file as \"ANSI\" or \"UTF-8\" "
                         "without BOM");
                else
                    Warn(entry.lineNumber,
                         "the file starts with a byte-order mark (it was saved as \"UTF-8 with "
                         "BOM\"), which becomes part of the first key, " +
                             Printable(entry.key.substr(ByteOrderMark.size())) +
                             ", so the plug-in never reads it; save the file as \"ANSI\" or "
                             "\"UTF-8\" without BOM");
            } else if (plainKey != entry.key && KnownKeyIndex(plainKey) >= 0) {
                Warn(entry.lineNumber, "the key \"" + Printable(entry.key) + "\" holds " +
                                           ControlByteName(entry.key) + ", so it is not " +
                                           plainKey + ": the plug-in ignores the line");
            } else if (crOnlyLines && plainKey != entry.key) {
                // Said for the whole file.
            } else if (const char* hidden = KeyBehindOddCharacters(entry.key)) {
                Warn(entry.lineNumber, "the key \"" + Printable(entry.key) + "\" holds " +
                                           OddCharacters(entry.key) + ", so it is not " + hidden +
                                           ": the plug-in ignores the line");
            } else if (entry.key.empty()) {
                Warn(entry.lineNumber, "a line without a key is ignored");
            } else if (entry.key.front() == '[') {
                Warn(entry.lineNumber,
                     "\"" + Printable(entry.key) + "\": there are no sections; the line is ignored");
            } else {
                const std::string odd = OddCharacters(entry.key);
                std::string text =
                    "\"" + Printable(entry.key) + "\" is not a key the plug-in reads";
                if (!odd.empty()) text += " (it holds " + odd + ")";
                if (const SettingKey* likely = LikelyKey(entry.key)) {
                    if (Lower(entry.key) == Lower(likely->key))
                        text += " (keys are case-sensitive)";
                    text += std::string("; did you mean \"") + likely->key + "\"?";
                }
                Warn(entry.lineNumber, std::move(text));
            }
        }
    }

    // A file longer than the reader's limit: where the reading stops and how much is left.
    void ByteLimit(std::string_view text, uint64_t fileBytes) {
        const size_t kept = SettingsTextKept(text);
        Warn(LineOf(text, kept), "the file is " + std::to_string(fileBytes) +
                                     " bytes long, more than the plug-in reads (1 MiB, " +
                                     std::to_string(SettingsFileByteLimit) +
                                     " bytes): this line and all after it, " +
                                     std::to_string(fileBytes - kept) +
                                     " bytes, are ignored (a line cut by the limit is dropped "
                                     "whole)");
    }

    // What a missing key gives, as the source column shows it.
    static std::string MissingSource(const SettingKey& key) {
        switch (key.kind) {
            case SettingKind::Bool:
                return std::string_view(key.key) == "bStartupReport" ? "not in file: on"
                                                                     : "not in file: off";
            case SettingKind::Float:
                return std::string_view(key.key) == "fFOV" ? "not in file: 70" : "not in file: 0";
            case SettingKind::Int:
                return "not in file: 1";
            case SettingKind::KeyText:
                return "not in file: no walk key";
        }
        return "not in file";
    }

    // The settings record, field by field.
    void Settings(SettingsFile& file, const SettingsRecord& record, bool warnAboutValues) {
        for (const SettingKey& key : SettingKeys) {
            const SettingsEntry& entry = FindOrAddEntry(file, key.key);
            std::string value, note;
            switch (key.kind) {
                case SettingKind::Bool: {
                    bool flag = false;
                    const bool hasValue = !entry.missing && ReadBool(entry, flag);
                    // The start-up report is the one switch that is on when not given.
                    const bool onWhenEmpty = std::string_view(key.key) == "bStartupReport";
                    value = (onWhenEmpty ? record.bStartupReport : hasValue && flag) ? "on" : "off";
                    if (!warnAboutValues || ControlBytesInValue(entry, key.key, value)) break;
                    if (!entry.missing && !hasValue)
                        Warn(entry.lineNumber,
                             key.key + std::string(onWhenEmpty ? " has no value and stays on"
                                                               : " has no value and reads as off"));
                    else if (hasValue && flag)
                        if (std::string advice = OnOffAdvice(key.key, entry.value); !advice.empty())
                            Warn(entry.lineNumber, std::move(advice));
                    break;
                }
                case SettingKind::Float: {
                    const bool fieldOfView = std::string_view(key.key) == "fFOV";
                    const float number = fieldOfView ? record.fFOV : ReadFloat(entry, 0.0f);
                    value = Number(number);
                    if (!warnAboutValues || ControlBytesInValue(entry, key.key, value)) break;
                    if (fieldOfView)
                        FieldOfView(entry, record.bDynamicFOV);
                    else
                        StickSensitivity(key.key, entry, number, record, note);
                    break;
                }
                case SettingKind::Int: {
                    const int32_t number = ReadInt(entry);
                    int32_t converted = 0;
                    size_t used = 0;
                    value = std::to_string(number);
                    if (!warnAboutValues || entry.missing ||
                        ControlBytesInValue(entry, key.key, value))
                        break;
                    if (!ExtractInt(entry.value, converted, &used))
                        Warn(entry.lineNumber, key.key + std::string(" = ") + Shown(entry.value) +
                                                   UnreadWholeNumber(entry.value) +
                                                   "; the plug-in uses 1");
                    else
                        PartNumber(entry, key.key, used, value, true);
                    break;
                }
                case SettingKind::KeyText:
                    value = "\"" + Printable(record.keyWalk) + "\"";
                    if (!warnAboutValues ||
                        ControlBytesInValue(entry, key.key, value + " (walk key code " +
                                                                std::to_string(WalkKeyCode(record.keyWalk)) + ")"))
                        break;
                    WalkKey(entry, record.keyWalk, note);
                    break;
            }
            description.settings.push_back({key.key, std::move(value),
                                            entry.missing ? 0 : entry.lineNumber,
                                            entry.missing ? MissingSource(key)
                                                          : "line " + std::to_string(entry.lineNumber),
                                            std::move(note)});
        }
        // Without them only a pad's right stick loses its effect: worth knowing, but a player
        // with a mouse loses nothing.
        if (missingSticks.size() == 2)
            Note(0, std::string(missingSticks[0]) + " and " + missingSticks[1] +
                        " are not in the file, so both are 0 and a gamepad's right stick does "
                        "not turn the camera: this matters only if you play with a pad (through "
                        "GInput); the mouse is not affected");
        else if (missingSticks.size() == 1)
            Note(0, std::string(missingSticks[0]) + " is not in the file, so it is 0 and a "
                        "gamepad's right stick does not turn the camera " +
                        (std::string_view(missingSticks[0]) == "fRightStickVerticalSensitivity"
                             ? "up and down"
                             : "left and right") +
                        ": this matters only if you play with a pad (through GInput); the mouse "
                        "is not affected");
    }

    // Whether the plug-in will be active, and if not, the likeliest reason.
    void Verdict(const SettingsFile& file, size_t parsedEntries, const SettingsRecord& record,
                 std::string_view ignoredText) {
        description.active = record.bEnable;
        const SettingsEntry* entry = nullptr;
        for (size_t i = 0; i < parsedEntries && entry == nullptr; ++i)
            if (file.entries[i].key == EnableKey) entry = &file.entries[i];
        if (record.bEnable) {
            description.verdict = "active: bEnable is on (line " +
                                  std::to_string(entry->lineNumber) +
                                  "), so the camera plug-in installs its parts in game version 1.0";
            return;
        }
        std::string why;
        if (entry != nullptr && entry->value.empty())
            why = "line " + std::to_string(entry->lineNumber) + " gives bEnable no value";
        else if (entry != nullptr)
            why = "line " + std::to_string(entry->lineNumber) + " reads `bEnable = " +
                  Printable(entry->value) + "`";
        for (size_t i = 0; i < parsedEntries && why.empty(); ++i) {
            const SettingsEntry& near = file.entries[i];
            const std::string plain = WithoutControlBytes(near.key);
            const std::string line = "line " + std::to_string(near.lineNumber) + " reads `" +
                                     Printable(near.key) + "`";
            if (near.key.substr(0, ByteOrderMark.size()) == ByteOrderMark &&
                near.key.substr(ByteOrderMark.size()) == EnableKey)
                why = line + ": the byte-order mark at the start of the file hides the key";
            else if (plain != near.key && plain == EnableKey)
                why = line + ", whose key holds " + ControlByteName(near.key);
            else if (KeyBehindOddCharacters(near.key) == SettingKeys[0].key)
                why = line + ", whose key holds " + OddCharacters(near.key);
            else if (Lower(near.key) == Lower(EnableKey))
                why = line + ", keys are case-sensitive";
            else if (LikelyKey(near.key) == &SettingKeys[0])
                why = line + ", which is not bEnable";
        }
        if (why.empty() && ignoredText.find(EnableKey) != std::string_view::npos)
            why = "bEnable stands only in the part of the file the plug-in ignores";
        if (why.empty() && parsedEntries == 0) why = "the file holds no settings";
        if (why.empty()) why = "the key is missing";
        description.verdict = "inactive: bEnable is not on (" + why + ")";
    }

    // One warning for each text, however many lines give it.
    void FoldRepeats() {
        std::vector<SettingsWarning> folded;
        std::vector<std::vector<int>> moreLines;
        std::map<std::string, size_t> first;
        for (SettingsWarning& warning : description.warnings) {
            const auto [at, added] = first.try_emplace(warning.text, folded.size());
            if (added) {
                folded.push_back(std::move(warning));
                moreLines.emplace_back();
            } else {
                moreLines[at->second].push_back(warning.line);
            }
        }
        for (size_t i = 0; i < folded.size(); ++i) {
            const std::vector<int>& more = moreLines[i];
            if (more.empty()) continue;
            std::string text = " (and " + Grouped(more.size()) + " more line" +
                               (more.size() == 1 ? "" : "s") + " like it";
            if (more.size() <= 5 && more.front() > 0) {
                text += ": ";
                for (size_t j = 0; j < more.size(); ++j)
                    text += (j == 0 ? "" : ", ") + std::to_string(more[j]);
            }
            folded[i].text += text + ")";
        }
        description.warnings = std::move(folded);
    }
};

struct KeyName {
    int32_t code;
    const char* name;
};
constexpr KeyName KeyNames[] = {
    {0x01, "left mouse button"}, {0x02, "right mouse button"}, {0x04, "middle mouse button"},
    {0x05, "mouse button 4"}, {0x06, "mouse button 5"}, {0x08, "Backspace"}, {0x09, "Tab"},
    {0x0D, "Enter"}, {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {0x13, "Pause"},
    {0x14, "Caps Lock"}, {0x1B, "Esc"}, {0x20, "Space"}, {0x21, "Page Up"},
    {0x22, "Page Down"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left arrow"},
    {0x26, "Up arrow"}, {0x27, "Right arrow"}, {0x28, "Down arrow"}, {0x2D, "Insert"},
    {0x2E, "Delete"}, {0x6A, "Numpad *"}, {0x6B, "Numpad +"}, {0x6D, "Numpad -"},
    {0x6E, "Numpad ."}, {0x6F, "Numpad /"}, {0x90, "Num Lock"}, {0x91, "Scroll Lock"},
    {0xA0, "Left Shift"}, {0xA1, "Right Shift"}, {0xA2, "Left Ctrl"}, {0xA3, "Right Ctrl"},
    {0xA4, "Left Alt"}, {0xA5, "Right Alt"}, {0xBA, "; key"}, {0xBB, "= key"},
    {0xBC, ", key"}, {0xBD, "- key"}, {0xBE, ". key"}, {0xBF, "/ key"}, {0xC0, "` key"},
    {0xDB, "[ key"}, {0xDC, "\\ key"}, {0xDD, "] key"}, {0xDE, "' key"},
};

}  // namespace

bool LooksLikeUtf16(std::string_view text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                             (text[0] == '\xFE' && text[1] == '\xFF')))
        return true;
    const size_t sample = std::min<size_t>(text.size(), 4096) & ~size_t(1);
    if (sample < 4) return false;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < sample; i += 2) {
        evenZeros += text[i] == '\0';
        oddZeros += text[i + 1] == '\0';
    }
    return std::max(evenZeros, oddZeros) * 10 >= (sample / 2) * 4;
}

std::string VirtualKeyName(int32_t code) {
    for (const KeyName& known : KeyNames)
        if (known.code == code) return known.name;
    if (code >= 0x30 && code <= 0x39) return std::string(1, char(code)) + " key";
    if (code >= 0x41 && code <= 0x5A) return std::string(1, char(code)) + " key";
    if (code >= 0x60 && code <= 0x69) return "Numpad " + std::to_string(code - 0x60);
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    return {};
}

std::string FormatSettingsWarning(const SettingsWarning& warning) {
    return warning.line > 0 ? "line " + std::to_string(warning.line) + ": " + warning.text
                            : warning.text;
}

SettingsDescription DescribeSettings(std::string_view text) {
    return DescribeSettings(text, text.size());
}

SettingsDescription DescribeSettings(std::string_view text, uint64_t fileBytes) {
    SettingsFile file = ParseSettingsText(text);
    const size_t parsedEntries = file.entries.size();
    SettingsRecord record{};
    ApplySettingsFile(file, record);

    Describer describer;
    const bool readable = describer.WholeFile(text, fileBytes);
    const std::string_view kept = text.substr(0, SettingsTextKept(text));
    const size_t ctrlZ = std::min(kept.find('\x1A'), kept.size());
    // Nothing to read, and nothing cut off or ignored that would explain it.
    if (readable && parsedEntries == 0 && ctrlZ == text.size()) {
        describer.emptyFile = true;
        describer.Warn(0, EmptyFileText());
    }
    if (readable) {
        describer.NulBytes(kept.substr(0, ctrlZ), file, parsedEntries);
        describer.StrayLines(file, parsedEntries);
    }
    describer.Settings(file, record, readable);
    if (readable)
        describer.Verdict(file, parsedEntries, record, text.substr(ctrlZ));
    else {
        describer.description.active = false;
        describer.description.verdict =
            "inactive: bEnable is not on (the file is saved as UTF-16, which the plug-in cannot "
            "read)";
    }
    auto byLine = [](const SettingsWarning& a, const SettingsWarning& b) { return a.line < b.line; };
    std::stable_sort(describer.description.warnings.begin(), describer.description.warnings.end(),
                     byLine);
    std::stable_sort(describer.description.notes.begin(), describer.description.notes.end(), byLine);
    describer.FoldRepeats();
    return std::move(describer.description);
}

SettingsDescription DescribeMissingSettings() {
    SettingsFile file = ParseSettingsText({});
    SettingsRecord record{};
    ApplySettingsFile(file, record);
    Describer describer;
    describer.Settings(file, record, false);
    describer.description.active = false;
    describer.description.verdict = "inactive: bEnable is not on (there is no settings file)";
    describer.Warn(0, MissingFileText());
    return std::move(describer.description);
}
