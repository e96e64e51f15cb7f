// Numbers as the C++ library's input stream reads them in the classic locale, which the
// settings reader's own extraction must match: for its tests and its fuzzer.
#pragma once

#include <cstddef>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

// Success, the number as the stream leaves it (also on failure) and, when read, how many
// characters of text it took.
template <class Number>
bool StreamExtract(std::string_view text, Number& number, size_t& used) {
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    stream >> number;
    if (stream.fail()) return false;
    // At the end of the text the stream can no longer tell its position.
    used = stream.eof() ? text.size() : size_t(stream.tellg());
    return true;
}
