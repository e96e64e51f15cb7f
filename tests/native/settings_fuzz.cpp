// Any bytes as iii_kelvora.ini: the reader must parse them by its grammar without crashing,
// reading out of bounds or undefined behaviour, and keep the promises of its rules:
// - only the five spellings 0, false, FALSE, no and NO read as false; any other value
//   that is not empty reads as true, and an empty value reads as none;
// - a walk key text of two characters or fewer (counted up to its first NUL) gives no key;
// - entries come in file order, each from a line of its own: line numbers increase;
// - the first occurrence of a key wins, for the lookup and for the settings record;
// - numbers are read as the C++ library's input stream reads them in the classic locale:
//   the same success, the same bits of the number (also what a failure leaves) and the same
//   count of characters taken, for the input, every value, a number-shaped text made from
//   the input and a decimal near a point halfway between two floats chosen by it;
// and the description the inspector and the start-up report give is made from any bytes too,
// in printable ASCII.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "camera_plugin/settings/settings_description.h"
#include "camera_plugin/settings/settings_reader.h"
#include "tests/startup/stream_numbers.h"

namespace {

[[noreturn]] void Broken(const char* promise, std::string_view detail) {
    std::string shown;
    for (char c : detail.substr(0, 200)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    std::fprintf(stderr, "settings reader broke a promise: %s (\"%s\")\n", promise, shown.c_str());
    std::abort();
}

bool IsFalseSpelling(std::string_view value) {
    for (const char* spelling : {"0", "false", "FALSE", "no", "NO"})
        if (value == spelling) return true;
    return false;
}

void CheckBool(const SettingsEntry& entry) {
    bool flag = true;
    const bool read = ReadBool(entry, flag);
    if (read != !entry.value.empty())
        Broken("an empty value reads as none, any other as a value", entry.value);
    if (read && flag == IsFalseSpelling(entry.value))
        Broken("a value reads as false exactly for the five spellings", entry.value);
}

void CheckWalkKey(std::string_view text) {
    const size_t shown = text.find('\0');
    const size_t length = shown == std::string_view::npos ? text.size() : shown;
    if (length <= 2 && WalkKeyCode(text) != 0)
        Broken("a walk key of two characters or fewer gives no key", text);
}

// The first entry of the file with this key, found without the reader's lookup.
const SettingsEntry* FirstWithKey(const SettingsFile& file, std::string_view key) {
    for (const SettingsEntry& entry : file.entries)
        if (!entry.missing && entry.key == key) return &entry;
    return nullptr;
}

// The reader's numbers against the stream's (the reader's rule, and what it did before it
// had its own).
template <class Number>
void CompareWithStream(std::string_view text, bool (*extract)(std::string_view, Number&, size_t*),
                       const char* promise) {
    Number own = Number(42), stream = Number(42);
    size_t ownUsed = 0, streamUsed = 0;
    const bool ownRead = extract(text, own, &ownUsed);
    const bool streamRead = StreamExtract(text, stream, streamUsed);
    if (ownRead != streamRead || std::memcmp(&own, &stream, sizeof own) != 0 ||
        (ownRead && ownUsed != streamUsed))
        Broken(promise, text);
}

void CompareNumbers(std::string_view text) {
    CompareWithStream<float>(text, ExtractFloat, "a float is read as the stream reads it");
    CompareWithStream<int32_t>(text, ExtractInt, "an integer is read as the stream reads it");
}

// The input as the characters numbers are made of, most of them digits.
std::string NumberShaped(std::string_view bytes) {
    static constexpr char Others[] = ".eE+- \tx-.e+i";
    std::string text;
    for (char byte : bytes.substr(0, 400)) {
        const uint8_t b = uint8_t(byte);
        text += b < 180 ? char('0' + b % 10) : Others[b % (sizeof Others - 1)];
    }
    return text;
}

// The exact decimal of the point halfway between the float the first four bytes give and
// the next one up, cut after a digit count the fifth byte gives, and changed by the rest:
// digits appended, the last digit one up or down, a sign.
std::string NearHalfway(std::string_view bytes) {
    if (bytes.size() < 6) return std::string();
    uint32_t bits;
    std::memcpy(&bits, bytes.data(), sizeof bits);
    bits %= 0x7F800000u;
    float low;
    std::memcpy(&low, &bits, sizeof low);
    // Above the largest float, 2^128 takes the next one's place.
    const double high = bits == 0x7F7FFFFFu ? 0x1p128 : double(std::nextafter(low, INFINITY));
    const double halfway = (double(low) + high) / 2.0;
    char exact[200];
    std::snprintf(exact, sizeof exact, "%.*e", 1 + uint8_t(bytes[4]) % 125, halfway);
    std::string text = exact;
    const size_t mark = text.find('e');
    std::string digits = text.substr(0, mark);
    const std::string exponent = text.substr(mark);
    const uint8_t how = uint8_t(bytes[5]);
    if (how & 1)
        for (char byte : bytes.substr(6, 160)) digits += char('0' + uint8_t(byte) % 10);
    if (how & 2 && digits.back() < '9') ++digits.back();
    if (how & 4 && digits.back() > '0') --digits.back();
    return (how & 8 ? "-" : "") + digits + exponent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsFile file = ParseSettingsText(text);

    int previousLine = 0;
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    for (const SettingsEntry& entry : file.entries) {
        if (entry.lineNumber <= previousLine || entry.lineNumber > lines)
            Broken("line numbers increase from 1, one entry a line", entry.key);
        previousLine = entry.lineNumber;
        CheckBool(entry);
        ReadFloat(entry, 0.0f);
        ReadInt(entry);
        CompareNumbers(entry.value);
        ReadString(entry, std::string());
        if (&EntryFor(file, entry.key) != FirstWithKey(file, entry.key))
            Broken("the lookup finds a key's first occurrence", entry.key);
    }

    // Each switch from the first occurrence of its key, or the table's value for a key the
    // file lacks or leaves without a value.
    SettingsRecord record{};
    ApplySettingsFile(file, record);
    for (const SettingKey& key : SettingKeys) {
        if (key.kind != SettingKind::Bool) continue;
        const SettingsEntry* first = FirstWithKey(file, key.key);
        const bool expected = first != nullptr && !first->value.empty()
                                  ? !IsFalseSpelling(first->value)
                                  : key.onWhenMissing;
        if (record.*key.flag != expected)
            Broken("the record takes a key's first occurrence", key.key);
    }

    CheckWalkKey(record.keyWalk);
    CheckWalkKey(text);
    for (size_t length = 0; length <= 3 && length <= size; ++length)
        CheckWalkKey(text.substr(0, length));

    CompareNumbers(text);
    CompareNumbers(NumberShaped(text));
    CompareNumbers(NearHalfway(text));

    // What the inspector prints to a Windows console and the report writes: plain ASCII
    // whatever the file's bytes.
    const SettingsDescription description = DescribeSettings(text);
    auto checkAscii = [](const std::string& said) {
        for (char c : said)
            if (c < 0x20 || c > 0x7E) Broken("the description is printable ASCII", said);
    };
    checkAscii(description.verdict);
    for (const SettingDescription& setting : description.settings) {
        checkAscii(setting.value);
        checkAscii(setting.note);
    }
    for (const SettingsWarning& warning : description.warnings) checkAscii(warning.text);
    for (const SettingsWarning& note : description.notes) checkAscii(note.text);
    return 0;
}
