/*
 * Turns Windows key codes into names and names back into codes for keyWalk. VirtualKeyName looks a
 * code up in the fixed table, then in the digit, letter, numpad and F-key ranges. KeyCodeOfName
 * brings a name to KeyNameForm's shape, tries the aliases, then tries every code from 1 to 0xFE
 * through VirtualKeyName, so each name that VirtualKeyName gives and that KeyNameForm can read
 * also reads back. The other functions word a code for the report, and WalkKeyHasDigits checks the
 * text itself.
 */
#include "camera_plugin/settings/key_names.h"

#include <cstdio>

#include "camera_plugin/settings/odd_characters.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// LowerAscii lets 'A' to 'F' count as hex digits as well as 'a' to 'f'.
bool IsHexDigit(char c) { return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'); }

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

// A key's name as players write it for keyWalk, for comparison: upper case, without a VK_
// prefix, blanks, '_' and '-' ("Left Shift" and "VK_LSHIFT" -> LEFTSHIFT, LSHIFT). Empty
// for a text that holds other characters.
std::string KeyNameForm(std::string_view text) {
    std::string upper;
    for (char c : text) upper += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    // The prefix is checked after upper-casing, so "vk_menu" loses it too.
    if (upper.rfind("VK_", 0) == 0) upper.erase(0, 3);
    std::string form;
    for (char c : upper) {
        if (c == ' ' || c == '_' || c == '-') continue;
        // Any symbol, such as '*' or ';', empties the form, so table names like "Numpad *" or ";
        // key" can never be matched by a name.
        if (!IsDigit(c) && (c < 'A' || c > 'Z')) return {};
        form += c;
    }
    // "C key" becomes "CKEY" and then "C"; "KEY" alone is kept, since nothing would be left.
    if (form.size() > 3 && form.compare(form.size() - 3, 3, "KEY") == 0)
        form.resize(form.size() - 3);
    return form;
}

}  // namespace

std::string VirtualKeyName(int32_t code) {
    for (const KeyName& known : KeyNames)
        if (known.code == code) return known.name;
    // Digit and letter codes equal their ASCII characters: 0x43 gives "C key".
    if (code >= 0x30 && code <= 0x39) return std::string(1, char(code)) + " key";
    if (code >= 0x41 && code <= 0x5A) return std::string(1, char(code)) + " key";
    if (code >= 0x60 && code <= 0x69) return "Numpad " + std::to_string(code - 0x60);
    // 0x70 gives "F1" (0x70 - 0x6F = 1), and 0x87 gives "F24".
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    return {};
}

int32_t KeyCodeOfName(std::string_view text) {
    const std::string form = KeyNameForm(text);
    // Digits alone give 0, as do texts that KeyNameForm empties.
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
    // The first code whose name has the same form wins: "Left Shift" and "LEFT_SHIFT" both become
    // LEFTSHIFT and give 0xA0.
    for (int32_t code = 1; code <= 0xFE; ++code) {
        const std::string name = VirtualKeyName(code);
        if (!name.empty() && KeyNameForm(name) == form) return code;
    }
    return 0;
}

std::string WalkKeyResult(int32_t code) {
    if (code == 0) return "no walk key";
    char hex[16];
    // No padding here: 13 becomes "0xD". A negative code, cast to unsigned, takes eight hex
    // digits, which the buffer holds.
    std::snprintf(hex, sizeof hex, "0x%X", uint32_t(code));
    // Codes above 0xFF, negative ones included once cast, are never looked up and are said to
    // belong to no key.
    const std::string name = uint32_t(code) <= 0xFF ? VirtualKeyName(code) : std::string();
    return std::string("code ") + hex + (name.empty() ? ", which no key has" : " (" + name + ")");
}

std::string TheKey(int32_t code) {
    const std::string name = VirtualKeyName(code);
    // Only names ending in " key" take "the": 0x43 gives "the C key", 0x10 stays "Shift", and an
    // unknown code stays empty.
    return name.size() > 4 && name.compare(name.size() - 4, 4, " key") == 0 ? "the " + name : name;
}

std::string CodeToWrite(int32_t code) {
    char hex[16];
    // Padded to two digits: 5 gives "0x05", 0xA0 gives "0xA0".
    std::snprintf(hex, sizeof hex, "0x%02X", uint32_t(code));
    return hex;
}

bool WalkKeyHasDigits(std::string_view text) {
    // Reading stops at the first NUL, as a C-string reading of the text would.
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
    // Otherwise the first character after the blanks and the sign decides: for "k= -F" it finds
    // 'F'.
    return hex(i);
}

