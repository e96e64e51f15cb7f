// Windows key codes in players' words, for keyWalk: the name of a code ("Alt", "F5"), the
// code of a name as players write it ("Left Shift", "VK_MENU"), and how a code is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The name of a Windows virtual-key code ("Alt", "F5"), or empty when unknown.
std::string VirtualKeyName(int32_t code);
// The key code of a key's name ("SHIFT", "Left Alt", "VK_MENU", "F5", "C"), or 0. A number
// alone is no name: a decimal code gets its own warning.
int32_t KeyCodeOfName(std::string_view text);
// What a walk key code gives, in words: "no walk key", "code 0xD (Enter)".
std::string WalkKeyResult(int32_t code);
// A key's name in a sentence: "Shift", "the C key".
std::string TheKey(int32_t code);
// A key code as a player writes it: 0x10, 0xA0.
std::string CodeToWrite(int32_t code);
// True when the "%X" reading after keyWalk's first two characters finds a digit: white
// space, a sign and a 0x prefix may come first.
bool WalkKeyHasDigits(std::string_view text);
