// Numbers in settings values, read as a standard input stream reads them in the classic
// locale: leading white space skipped, the longest number at the start taken, the rest
// ignored. The plug-in's own code: no stream library in the plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// used, when given, receives how many characters of text the number took (leading white
// space included). A failure leaves number as the stream leaves it: 0, the largest value of
// the number's sign when it is out of range, unchanged for text of white space alone.
bool ExtractFloat(std::string_view text, float& number, size_t* used = nullptr);
bool ExtractInt(std::string_view text, int32_t& number, size_t* used = nullptr);
