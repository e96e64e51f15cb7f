// Characters a player cannot see in a settings file, named in words: curly quotes,
// non-breaking spaces, degree signs, CR and NUL bytes. A file saved as UTF-8 holds such a
// character as a sequence of two to four bytes, one saved as "ANSI" as a single
// Windows-1252 byte. The names are ASCII: the report and a Windows console show no other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

char LowerAscii(char c);
std::string Lower(std::string_view text);
inline bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Outside printable ASCII (a tab is a blank like a space, and shown as one).
inline bool IsOdd(char c) {
    return ((unsigned char)c < 0x20 && c != '\t') || (unsigned char)c >= 0x7F;
}

enum class OddKind { Quote, Space, Invisible, Sign, Dash, Letter, Control };

struct OddCharacter {
    size_t length;  // in bytes
    OddKind kind;
    std::string name;  // "a curly quote", "the degree sign"
};

// The character outside printable ASCII at text[at].
OddCharacter ReadOddCharacter(std::string_view text, size_t at);

// Text as a warning shows it: each character outside printable ASCII as '?', long texts
// cut short. OddCharacters names what each '?' stands for.
std::string Printable(std::string_view text);

// The characters outside printable ASCII in text, named with where they stand and the fix:
// "the degree sign after 75 (remove it)", "curly quotes around 85 (remove them)". Empty
// when there are none.
std::string OddCharacters(std::string_view text);

// The text without the CR and NUL bytes it holds.
std::string WithoutControlBytes(std::string_view text);
// A CR or a NUL, whichever the text holds, named for a player.
const char* ControlByteName(std::string_view text);
