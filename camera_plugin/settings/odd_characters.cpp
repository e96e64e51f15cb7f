/*
 * Names the bytes outside printable ASCII for settings warnings. ReadOddCharacter decodes one
 * character at a position, first as well-formed UTF-8 and otherwise as a single Windows-1252 byte,
 * then sorts it by code point into a kind and a name. Printable and OddCharacters step through
 * text with IsOdd and move on by that character's length, so a two-to-four-byte sequence counts as
 * one character. OddCharacters adds a word beside each character and OddFix's advice, and keeps
 * each identical phrase only once.
 */
#include "camera_plugin/settings/odd_characters.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

// Only 'A' to 'Z' change; bytes from 0x80 up are left as they are, whatever the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

std::string WithoutControlBytes(std::string_view text) {
    std::string plain;
    for (char c : text)
        if (c != '\r' && c != '\0') plain += c;
    return plain;
}

const char* ControlByteName(std::string_view text) {
    // A text with neither is still named as holding a NUL, so callers pass only texts that hold
    // one of them.
    return Holds(text, '\r') ? "a CR (carriage return)" : "a NUL byte (a zero byte)";
}

namespace {

// The code point of a well-formed UTF-8 sequence at text[at] (length set), or 0.
uint32_t Utf8At(std::string_view text, size_t at, size_t& length) {
    const unsigned char first = text[at];
    // The lead byte gives the number of continuation bytes. 0xC0, 0xC1, bytes from 0xF5 up and
    // stray continuation bytes get none and fall back to single bytes.
    const size_t follow = first >= 0xF0 && first <= 0xF4 ? 3
                          : first >= 0xE0 && first <= 0xEF ? 2
                          : first >= 0xC2 && first <= 0xDF ? 1
                                                           : 0;
    // A sequence whose last byte would lie past the end of the text is not decoded.
    if (follow == 0 || at + follow >= text.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F for two-byte sequences, 0x0F for three and 0x07
    // for four.
    uint32_t point = first & (0x3F >> follow);
    for (size_t i = 1; i <= follow; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) return 0;
        // Bytes C2 A0 give (0x02 << 6) | 0x20 = 0xA0.
        point = (point << 6) | (next & 0x3F);
    }
    constexpr uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values beyond 0x10FFFF and surrogates give 0, so the caller reads the first
    // byte alone.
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
    // A byte not in the table keeps its own value, as in Latin-1.
    for (const Mapped& mapped : Special)
        if (mapped.byte == byte) return mapped.point;
    return byte;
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

// The printable word that stands right before (or after) text[at]: the context that tells a
// player where a character is.
std::string_view WordBefore(std::string_view text, size_t at) {
    size_t start = at;
    // Looks back at most 16 bytes and stops at a blank or at another odd byte.
    while (start > 0 && !IsOdd(text[start - 1]) && !IsBlank(text[start - 1]) && at - start < 16)
        --start;
    return text.substr(start, at - start);
}
std::string_view WordAfter(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && !IsOdd(text[end]) && !IsBlank(text[end]) && end - at < 16) ++end;
    return text.substr(at, end - at);
}

}  // namespace

OddCharacter ReadOddCharacter(std::string_view text, size_t at) {
    // Utf8At sets length only when it decodes, so the fallback consumes one byte.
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
    // Windows-1252 bytes from 0x80 to 0x9F that are not in its table land here: byte 0x81 gives "a
    // control character (0x81)".
    if (point < 0x20 || (point >= 0x7F && point < 0xA0))
        return odd(OddKind::Control, std::string("a control character (0x") + hex + ")");
    if ((point >= 0x2000 && point <= 0x200A) || point == 0x202F || point == 0x205F ||
        point == 0x3000)
        return odd(OddKind::Space, "a special space");
    if ((point >= 0x200B && point <= 0x200D) || point == 0x2060)
        return odd(OddKind::Invisible, "an invisible zero-width character");
    if (point >= 0x2010 && point <= 0x2015) return odd(OddKind::Dash, "a long dash");
    // Latin letters from 0xC0 to 0x24F, without the multiplication and division signs.
    if (point >= 0xC0 && point <= 0x24F && point != 0xD7 && point != 0xF7)
        return odd(OddKind::Letter, "a letter with an accent");
    if (point >= 0x370 && point <= 0x3FF) return odd(OddKind::Letter, "a Greek letter");
    if (point >= 0x400 && point <= 0x4FF) return odd(OddKind::Letter, "a Cyrillic letter");
    // Rewritten with four digits for the U+ form: 0x20AC gives "U+20AC".
    std::snprintf(hex, sizeof hex, "%04X", unsigned(point));
    return odd(OddKind::Letter, std::string("a character outside plain ASCII (U+") + hex + ")");
}

std::string Printable(std::string_view text) {
    constexpr size_t Longest = 48;
    std::string shown;
    // The 48-byte cut is on the input. An odd character that starts before the cut is read whole,
    // even when it runs past it.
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

std::string OddCharacters(std::string_view text) {
    std::vector<size_t> at;
    // Each odd character is recorded once by its start, and its continuation bytes are skipped.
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
            // Two different quote names give "curly quotes".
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
        // The word before is used first; the word after is used only when nothing printable stands
        // before.
        if (!before.empty())
            phrase += " after " + std::string(before);
        else if (!after.empty())
            phrase += " before " + std::string(after);
        phrase += std::string(" (") + OddFix(odd.kind, false) + ")";
        // Repeats are folded, so two non-breaking spaces after the same word are named once.
        if (std::find(phrases.begin(), phrases.end(), phrase) == phrases.end())
            phrases.push_back(std::move(phrase));
    }
    // at is not empty here, so phrases holds at least one phrase. With five different phrases this
    // gives "A and B, and 3 more characters outside plain ASCII".
    std::string named = phrases[0];
    if (phrases.size() > 1) named += " and " + phrases[1];
    if (phrases.size() > 2)
        named += ", and " + std::to_string(phrases.size() - 2) +
                 " more characters outside plain ASCII";
    return named;
}

