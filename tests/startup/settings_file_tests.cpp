// The settings reader on its own: line grammar, conversions and the settings record.
// Builds natively and for Windows.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "camera_plugin/settings/settings_reader.h"
#include "tests/startup/stream_numbers.h"
#ifdef _WIN32
#include "camera_plugin/settings/settings_loading.h"
#endif

namespace {

SettingsRecord Load(const std::string& text) {
    SettingsFile file = ParseSettingsText(text);
    SettingsRecord record{};
    ApplySettingsFile(file, record);
    return record;
}

// A file read as the shipped programs read it: the plug-in's own file calls under Windows,
// the inspector's stream natively; a file that cannot be opened gives no text.
ParsedSettings ReadAsShipped(const std::string& path) {
    std::string text;
    uint64_t fileBytes = 0;
#ifdef _WIN32
    const std::wstring widePath(path.begin(), path.end());
    ReadSettingsFileAt(widePath.c_str(), text, fileBytes);
#else
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        ReadSettingsStart(file, text);
        fileBytes = text.size();
        std::fclose(file);
    }
#endif
    return ParseSettings(std::move(text), fileBytes);
}

std::string WriteTemporary(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(SettingsGrammar, SeparatorsCommentsAndBlanksSplitKeyAndValue) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"bEnable=1", "bEnable", "1"},
        {"bEnable = 1", "bEnable", "1"},
        {"bEnable 1", "bEnable", "1"},
        {"bEnable == 1", "bEnable", "1"},
        {"=bEnable=1", "bEnable", "1"},
        {"\t bEnable\t=\t1 \t", "bEnable", "1"},
        {"bEnable = 0 ; disabled", "bEnable", "0"},
        {"bEnable=1#x", "bEnable", "1"},
        {"keyWalk = 0x 12", "keyWalk", "0x 12"},
        {"keyWalk = \"a # b\"", "keyWalk", "\"a"},
        {"[Settings]", "[Settings]", ""},
        {"bEnable =", "bEnable", ""},
        {"bEnable", "bEnable", ""},
        {" = = ", "", ""},
        {"key;comment", "key", ""},
        {"key value with = and\tblanks  ", "key", "value with = and\tblanks"},
        // A CR is a line end only before a LF: as the file's last byte it stays in the key.
        {"bEnable\r", "bEnable\r", ""},
    };
    for (const Case& c : cases) {
        SettingsFile file = ParseSettingsText(c.line);
        ASSERT_EQ(file.entries.size(), 1u) << c.line;
        EXPECT_EQ(file.entries[0].key, c.key) << c.line;
        EXPECT_EQ(file.entries[0].value, c.value) << c.line;
        EXPECT_FALSE(file.entries[0].missing);
    }
}

TEST(SettingsGrammar, WholeLineCommentsAndEmptyLinesMakeNoEntry) {
    for (const char* text : {"# note", "   # note", "; note", "\t;", "", "\n\n\n", "\r\n"})
        EXPECT_TRUE(ParseSettingsText(text).entries.empty()) << '"' << text << '"';
}

TEST(SettingsGrammar, QuotedNeedsTwoCharactersWithQuotesAtBothEnds) {
    EXPECT_TRUE(ParseSettingsText("k \"\"").entries[0].quoted);
    EXPECT_TRUE(ParseSettingsText("k \"0x12\"").entries[0].quoted);
    EXPECT_FALSE(ParseSettingsText("k \"").entries[0].quoted);
    EXPECT_FALSE(ParseSettingsText("k \"0x12").entries[0].quoted);
}

TEST(SettingsGrammar, LineEndsCrLfLoneCrAndCtrlZ) {
    const SettingsFile crlf = ParseSettingsText("a=1\r\nb=2\r\n");
    ASSERT_EQ(crlf.entries.size(), 2u);
    EXPECT_EQ(crlf.entries[0].value, "1");
    EXPECT_EQ(crlf.entries[1].value, "2");
    EXPECT_EQ(crlf.entries[1].lineNumber, 2);

    // A CR not followed by LF is an ordinary character inside a value.
    const SettingsFile loneCr = ParseSettingsText("a=1\rb=2");
    ASSERT_EQ(loneCr.entries.size(), 1u);
    EXPECT_EQ(loneCr.entries[0].value, "1\rb=2");
    // At the end of a value CRs are line-end noise, stripped with the blanks: a file
    // converted twice (CR CR LF), or a lone CR as the file's last byte, reads as intended.
    EXPECT_FALSE(Load("bEnable=0\r").bEnable);
    const SettingsRecord twice = Load("bEnable = 1\r\r\nbDynamicFOV = 0\r\r\n"
                                      "bForceAutoAim = 0 \r\t\r\r\nkeyWalk = 0x12\r\r\n");
    EXPECT_TRUE(twice.bEnable);
    EXPECT_FALSE(twice.bDynamicFOV);
    EXPECT_FALSE(twice.bForceAutoAim);
    EXPECT_EQ(twice.keyWalk, "0x12");
    const SettingsFile crs = ParseSettingsText("a = \"x\"\r\r\r\nb = \r\r\n");
    ASSERT_EQ(crs.entries.size(), 2u);
    EXPECT_EQ(crs.entries[0].value, "\"x\"");
    EXPECT_TRUE(crs.entries[0].quoted);
    EXPECT_EQ(crs.entries[1].value, "");

    // Text mode ends the file at a Ctrl-Z byte.
    EXPECT_EQ(ParseSettingsText("a=1\n\x1A" "b=2\n").entries.size(), 1u);

    // The last line counts without a line feed.
    EXPECT_EQ(ParseSettingsText("a=1\nb=2").entries.size(), 2u);
}

TEST(SettingsGrammar, NulBytesAndByteOrderMarkStayInTheKey) {
    const SettingsFile nul = ParseSettingsText(std::string("bEn\0able=1", 10));
    ASSERT_EQ(nul.entries.size(), 1u);
    EXPECT_EQ(nul.entries[0].key, std::string("bEn\0able", 8));
    EXPECT_FALSE(Load(std::string("bEn\0able=1", 10)).bEnable);

    EXPECT_FALSE(Load("\xEF\xBB\xBF" "bEnable=1\n").bEnable);
    EXPECT_TRUE(Load("\xEF\xBB\xBF\nbEnable=1\n").bEnable);
}

TEST(SettingsLookup, FirstOccurrenceWinsAndAMissingKeyGivesAMissingEntry) {
    const SettingsFile file = ParseSettingsText("bEnable=1\nbEnable=0\n");
    EXPECT_EQ(&EntryFor(file, "bEnable"), &file.entries[0]);
    const SettingsEntry& missing = EntryFor(file, "fFOV");
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.value, "");
    EXPECT_EQ(missing.lineNumber, 0);
    EXPECT_EQ(file.entries.size(), 2u);
}

TEST(SettingsConversions, BooleansAreFalseOnlyForFiveSpellings) {
    struct Case {
        const char* value;
        bool expected;
    };
    const Case cases[] = {{"0", false},   {"false", false}, {"FALSE", false}, {"no", false},
                          {"NO", false},  {"1", true},      {"true", true},   {"yes", true},
                          {"False", true}, {"No", true},     {"off", true},    {"0.0", true},
                          {"\"0\"", true}, {"00", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Load(std::string("bEnable=") + c.value).bEnable, c.expected) << c.value;
    EXPECT_FALSE(Load("bEnable=").bEnable);
    EXPECT_FALSE(Load("").bEnable);
}

TEST(SettingsConversions, FloatsTakeTheLongestNumberAtTheStart) {
    struct Case {
        const char* value;
        float expected;     // as a stick sensitivity: 0 when no number converts
        float fieldOfView;  // as fFOV: the game's 70 unless above 0 and below 180
    };
    const Case cases[] = {
        {"70 degrees", 70.0f, 70.0f}, {"1.5abc", 1.5f, 1.5f},       {"1,5", 1.0f, 1.0f},
        {"abc", 0.0f, 70.0f},         {"-2.25", -2.25f, 70.0f},     {"  3", 3.0f, 3.0f},
        {"1e3", 1000.0f, 70.0f},      {"1e99", 0.0f, 70.0f},        {"\"2\"", 0.0f, 70.0f},
        {"0", 0.0f, 70.0f},           {"180", 180.0f, 70.0f},       {"179.5", 179.5f, 179.5f},
        {"1e-3", 0.001f, 0.001f},     {"", 0.0f, 70.0f},            {"200", 200.0f, 70.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(std::string("fRightStickVerticalSensitivity = ") + c.value)
                      .fRightStickVerticalSensitivity,
                  c.expected)
            << c.value;
        EXPECT_EQ(Load(std::string("fFOV = ") + c.value).fFOV, c.fieldOfView) << c.value;
    }
}

namespace {

// A row of a number table: the text, whether it reads, the number afterwards (compared bit
// for bit) and, when read, the characters taken.
template <class Number>
struct NumberRow {
    const char* text;
    bool read;
    Number number;
    size_t used;
};

template <class Number>
uint32_t BitsOf(Number number) {
    return std::bit_cast<uint32_t>(number);
}

// The reader's extraction gives the row, and so does the C++ library's own stream: the
// table is the library's behaviour, on either build's library.
template <class Number>
void ExpectRow(const NumberRow<Number>& row, bool (*extract)(std::string_view, Number&, size_t*),
               Number before) {
    Number own = before, stream = before;
    size_t ownUsed = 0, streamUsed = 0;
    EXPECT_EQ(extract(row.text, own, &ownUsed), row.read) << row.text;
    EXPECT_EQ(BitsOf(own), BitsOf(row.number)) << row.text << " gave " << own;
    if (row.read) {
        EXPECT_EQ(ownUsed, row.used) << row.text;
    }
    EXPECT_EQ(StreamExtract(row.text, stream, streamUsed), row.read) << row.text << " (stream)";
    EXPECT_EQ(BitsOf(stream), BitsOf(row.number)) << row.text << " (stream)";
    if (row.read) {
        EXPECT_EQ(streamUsed, row.used) << row.text << " (stream)";
    }
}

constexpr float Untouched = 42.0f;  // what the number held before a failure that keeps it
constexpr int32_t UntouchedInt = 42;

}  // namespace

// Worked by hand from the stream's rules: white space, a sign, digits with one point and,
// after a digit, an exponent; all of the characters taken must form a number; the value is
// rounded once to the nearest float (ties to even); out of range fails with the largest
// value of the sign, below the smallest float is a zero of the number's sign. Every row is
// also read by the C++ library's own stream, so the table holds for both builds' libraries.
TEST(SettingsConversions, FloatsAreReadAsAStreamReadsThem) {
    const NumberRow<float> rows[] = {
        {"70 degrees", true, 70.0f, 2},
        {" \t1.5abc", true, 1.5f, 5},
        {"1,5", true, 1.0f, 1},
        {"-2.25", true, -2.25f, 5},
        {"+.5", true, 0.5f, 3},
        {"1.", true, 1.0f, 2},
        {".5e1", true, 5.0f, 4},
        {"0.e1", true, 0.0f, 4},
        {"1e3x", true, 1000.0f, 3},
        {"1E+3", true, 1000.0f, 4},
        {"1e-3", true, 0.001f, 4},
        {"1.5.3", true, 1.5f, 3},
        {"1e5e3", true, 1e5f, 3},
        {"1e5.3", true, 1e5f, 3},
        {"00001.5", true, 1.5f, 7},
        {"0.1", true, 0.1f, 3},
        {"-0", true, -0.0f, 2},
        {"-000.000e7", true, -0.0f, 10},
        {"0x1A", true, 0.0f, 1},
        {"0X1p3", true, 0.0f, 1},
        {"1e0000000000000000000000000000005", true, 1e5f, 33},
        // An exponent mark needs digits; a number needs a digit.
        {"1e", false, 0.0f, 0},
        {"1e+", false, 0.0f, 0},
        {"1ex", false, 0.0f, 0},
        {"2.5e-", false, 0.0f, 0},
        {".", false, 0.0f, 0},
        {"-", false, 0.0f, 0},
        {"+.", false, 0.0f, 0},
        {".e1", false, 0.0f, 0},
        {"e5", false, 0.0f, 0},
        {"abc", false, 0.0f, 0},
        {"\"2\"", false, 0.0f, 0},
        {"- 1", false, 0.0f, 0},
        {"inf", false, 0.0f, 0},
        {"-inf", false, 0.0f, 0},
        {"infinity", false, 0.0f, 0},
        {"nan", false, 0.0f, 0},
        {"NAN", false, 0.0f, 0},
        // White space alone, or nothing: the number is left as it was.
        {"", false, Untouched, 0},
        {" \t\r\n\v\f", false, Untouched, 0},
        // Ties go to the even float: 2^24 + 1 lies halfway between 2^24 and 2^24 + 2.
        {"16777217", true, 16777216.0f, 8},
        {"16777219", true, 16777220.0f, 8},
        // The digits beyond the first hundred and more still decide a tie.
        {"16777217.0000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000001",
         true, 16777218.0f, 142},
        {"16777216.9999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999999999999999999999999",
         true, 16777216.0f, 142},
        // 1 + 2^-24 + 2^-60 rounds to the float above 1; through a double (1 + 2^-24, a tie)
        // it would give 1.
        {"1.000000059604644776257986737988403547205962240695953369140625", true,
         0x1.000002p0f, 62},
        // The largest float, the point halfway to 2^128 (out of range: the tie goes up) and
        // just below it.
        {"3.4028234663852886e38", true, FLT_MAX, 21},
        {"340282356779733661637539395458142568447", true, FLT_MAX, 39},
        {"340282356779733661637539395458142568448", false, FLT_MAX, 0},
        {"5e38", false, FLT_MAX, 0},
        {"1e39", false, FLT_MAX, 0},
        {"-1e39", false, -FLT_MAX, 0},
        {"1e99999999999999999999999", false, FLT_MAX, 0},
        // The smallest float 2^-149; 2^-150 is a tie that goes to 0; below, a signed zero.
        {"1e-45", true, 0x1p-149f, 5},
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300"
         "743319094181060791015625e-46",
         true, 0.0f, 110},
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300"
         "743319094181060791015626e-46",
         true, 0x1p-149f, 110},
        {"1.1754942e-38", true, 0x0.fffffep-126f, 13},
        {"1e-50", true, 0.0f, 5},
        {"-1e-50", true, -0.0f, 6},
        {"1e-99999999999999999999999", true, 0.0f, 26},
    };
    for (const NumberRow<float>& row : rows) ExpectRow(row, ExtractFloat, Untouched);
}

TEST(SettingsConversions, IntegersAreReadAsAStreamReadsThem) {
    const NumberRow<int32_t> rows[] = {
        {"12abc", true, 12, 2},
        {"3.7", true, 3, 1},
        {"0x1A", true, 0, 1},
        {"1e3", true, 1, 1},
        {"-5", true, -5, 2},
        {"+7", true, 7, 2},
        {" \t-0", true, 0, 4},
        {"000000000000000000000012", true, 12, 24},
        {"2147483647", true, INT32_MAX, 10},
        {"-2147483648", true, INT32_MIN, 11},
        {"2147483648", false, INT32_MAX, 0},
        {"-2147483649", false, INT32_MIN, 0},
        {"99999999999999999999999", false, INT32_MAX, 0},
        {"-99999999999999999999999", false, INT32_MIN, 0},
        {"-", false, 0, 0},
        {"+", false, 0, 0},
        {"- 5", false, 0, 0},
        {"abc", false, 0, 0},
        {".5", false, 0, 0},
        {"", false, UntouchedInt, 0},
        {"  \n", false, UntouchedInt, 0},
    };
    for (const NumberRow<int32_t>& row : rows) ExpectRow(row, ExtractInt, UntouchedInt);
}

// bDynamicFOV gives 100 for every fFOV of 100 or more, so with it on an fFOV of 180 or more
// is kept; missing, unreadable and not above 0 are replaced whatever it says.
TEST(SettingsConversions, FieldOfViewFrom180OnIsKeptOnlyWithDynamicFieldOfView) {
    struct Case {
        const char* lines;
        float fieldOfView;
    };
    const Case cases[] = {
        {"fFOV = 200\nbDynamicFOV = 1", 200.0f}, {"fFOV = 180\nbDynamicFOV = 1", 180.0f},
        {"fFOV = 1e30\nbDynamicFOV = 1", 1e30f}, {"fFOV = 200\nbDynamicFOV = 0", 70.0f},
        {"fFOV = 180", 70.0f},                    {"fFOV = 179.5\nbDynamicFOV = 0", 179.5f},
        {"fFOV = 0\nbDynamicFOV = 1", 70.0f},    {"fFOV = -200\nbDynamicFOV = 1", 70.0f},
        {"fFOV = wide\nbDynamicFOV = 1", 70.0f}, {"bDynamicFOV = 1", 70.0f},
        {"fFOV = 85\nbDynamicFOV = 1", 85.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.lines).fFOV, c.fieldOfView) << c.lines;
}

TEST(SettingsConversions, IntegersFallBackToOne) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {{"12abc", 12},        {"3.7", 3},          {"0x10", 0},
                          {"0x1A", 0},          {"-5", -5},          {"abc", 1},
                          {"99999999999", 1},   {"2147483647", 2147483647},
                          {"-2147483648", INT32_MIN}, {"2147483648", 1}, {"", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Load(std::string("ModelID3 = ") + c.value).ModelID[3], c.expected) << c.value;
}

TEST(SettingsConversions, StringsLoseTheirQuotes) {
    EXPECT_EQ(Load("keyWalk = 0x12").keyWalk, "0x12");
    EXPECT_EQ(Load("keyWalk = \"0x12\"").keyWalk, "0x12");
    EXPECT_EQ(Load("keyWalk = \"\"").keyWalk, "");
    EXPECT_EQ(Load("keyWalk = \"").keyWalk, "\"");
}

TEST(SettingsRecordDefaults, NoFileGivesTheFallbacks) {
    const SettingsRecord record = Load("");
    EXPECT_FALSE(record.bEnable);
    EXPECT_FALSE(record.bProcess_FollowPed);
    EXPECT_EQ(record.fRightStickVerticalSensitivity, 0.0f);
    EXPECT_EQ(record.fRightStickHorizontalSensitivity, 0.0f);
    EXPECT_EQ(record.fFOV, 70.0f);  // the game's field of view
    EXPECT_EQ(record.keyWalk, "");
    for (int32_t id : record.ModelID) EXPECT_EQ(id, 1);
}

// The start-up report is the one switch that is on unless the file says otherwise.
TEST(SettingsRecordDefaults, TheStartupReportIsOnUnlessAValueReadsFalse) {
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {
        {"", true},       {"bStartupReport = 1", true},  {"bStartupReport =", true},
        {"bStartupReport = off", true},                   {"bStartupReport = 0", false},
        {"bStartupReport = no", false},                   {"bStartupReport = FALSE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.text).bStartupReport, c.on) << c.text;
}

TEST(SettingsRecordDefaults, KeysAreCaseSensitive) {
    EXPECT_FALSE(Load("BENABLE=1").bEnable);
    EXPECT_FALSE(Load("benable=1").bEnable);
}

// One row per key: the key alone in a file, with a value that is not its default, reaches its
// own field (named here, not through the table) and leaves every other field at what a
// missing key gives.
TEST(SettingsRecordDefaults, EveryKeyReachesItsOwnFieldAndNoOther) {
    struct Row {
        std::string line;
        std::function<bool(const SettingsRecord&)> reached;
    };
    std::vector<Row> rows = {
        {"bEnable 1", [](const SettingsRecord& r) { return r.bEnable; }},
        {"bProcess_FollowPed 1", [](const SettingsRecord& r) { return r.bProcess_FollowPed; }},
        {"bProcess_FollowVeh 1", [](const SettingsRecord& r) { return r.bProcess_FollowVeh; }},
        {"fRightStickVerticalSensitivity 2.5",
         [](const SettingsRecord& r) { return r.fRightStickVerticalSensitivity == 2.5f; }},
        {"fRightStickHorizontalSensitivity 3.5",
         [](const SettingsRecord& r) { return r.fRightStickHorizontalSensitivity == 3.5f; }},
        {"bControlVehParts 1", [](const SettingsRecord& r) { return r.bControlVehParts; }},
        {"bForceAutoAim 1", [](const SettingsRecord& r) { return r.bForceAutoAim; }},
        {"bTorsoFix 1", [](const SettingsRecord& r) { return r.bTorsoFix; }},
        {"bNoAutoFoc 1", [](const SettingsRecord& r) { return r.bNoAutoFoc; }},
        {"keyWalk VKA4", [](const SettingsRecord& r) { return r.keyWalk == "VKA4"; }},
        {"bIVOnFootCamera 1", [](const SettingsRecord& r) { return r.bIVOnFootCamera; }},
        {"bIVVehicleCamera 1", [](const SettingsRecord& r) { return r.bIVVehicleCamera; }},
        {"bDynamicFOV 1", [](const SettingsRecord& r) { return r.bDynamicFOV; }},
        {"fFOV 75", [](const SettingsRecord& r) { return r.fFOV == 75.0f; }},
        {"bStartupReport 0", [](const SettingsRecord& r) { return !r.bStartupReport; }},
        {"bLiveSettings 1", [](const SettingsRecord& r) { return r.bLiveSettings; }},
        {"bFpsIndependentStick 1", [](const SettingsRecord& r) { return r.bFpsIndependentStick; }},
    };
    for (int n = 0; n < ModelIdCount; ++n)
        rows.push_back({"ModelID" + std::to_string(n) + " " + std::to_string(100 + n),
                        [n](const SettingsRecord& r) { return r.ModelID[n] == 100 + n; }});
    ASSERT_EQ(rows.size(), size_t(SettingKeyCount)) << "a key without a row here";
    const SettingsRecord defaults = Load("");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const SettingsRecord record = Load(row.line);
        EXPECT_TRUE(row.reached(record));
        EXPECT_FALSE(row.reached(defaults));
        int changed = 0;
        for (const SettingKey& key : SettingKeys) changed += !SameValue(key, record, defaults);
        EXPECT_EQ(changed, 1);
    }
}

TEST(WalkKey, DecodesTheHexAfterTheFirstTwoCharacters) {
    struct Case {
        std::string text;
        int32_t expected;
    };
    const Case cases[] = {
        {"0x12", 0x12},      {"0X12", 0x12},       {"VKA4", 0xA4},      {"0xa4", 0xA4},
        {"0x", 0},           {"12", 0},            {"", 0},             {"0x0", 0},
        {"0x 12", 0x12},     {"0x0x12", 0x12},     {"0xzz", 0},         {"0x12zz", 0x12},
        {"0x-12", -0x12},    {"0x+12", 0x12},      {"0x0xg", 0},
        {std::string("0x1\0" "2", 5), 1},          {std::string("0\0" "x12", 5), 0},
        {"0x123456789", 0x23456789},                {"0xFFFFFFFF", -1},
        {"0x" + std::string(5000, 'F'), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(WalkKeyCode(c.text), c.expected) << c.text;
}

TEST(SettingsFileReading, ReadsRealFilesAndToleratesBadOnes) {
    const std::string crlf = WriteTemporary("kelvora_crlf.ini", "bEnable=0\r\nfFOV=70\r\n");
    const ParsedSettings file = ReadAsShipped(crlf);
    EXPECT_FALSE(file.record.bEnable);
    EXPECT_EQ(file.record.fFOV, 70.0f);
    EXPECT_EQ(file.file.entries.size(), 2u);

    EXPECT_TRUE(ReadAsShipped("/no/such/dir/iii_kelvora.ini").file.entries.empty());
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / "kelvora_dir.ini";
    std::filesystem::create_directories(directory);
    EXPECT_TRUE(ReadAsShipped(directory.string()).file.entries.empty());

    // Only the first MiB is read: the line of a million x that the limit cuts is dropped
    // whole, and the lines after it are never seen.
    std::string big = "bEnable=1\n" + std::string(1 << 20, 'x') + "\n";
    for (int i = 0; i < 5000; ++i) big += "bProcess_FollowPed=1\n";
    const std::string bigPath = WriteTemporary("kelvora_big.ini", big);
    const ParsedSettings bigFile = ReadAsShipped(bigPath);
    EXPECT_EQ(bigFile.file.entries.size(), 1u);
    EXPECT_TRUE(bigFile.record.bEnable);
    EXPECT_FALSE(bigFile.record.bProcess_FollowPed);
}

// Filler comment lines of 64 bytes up to `bytes` (a multiple of 64).
std::string CommentLines(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "#" + std::string(62, '-') + "\n";
    return text;
}

TEST(SettingsFileReading, OneMebibyteIsReadAndTheLineItCutsIsDropped) {
    constexpr size_t Limit = 1 << 20;
    ASSERT_EQ(SettingsFileByteLimit, Limit);
    struct Case {
        const char* name;
        std::string text;
        bool enabled;  // the bEnable=1 line was read
    };
    const std::string line = "bEnable=1\n";
    const Case cases[] = {
        // The line's LF is the limit's last byte: read.
        {"ends at the limit", CommentLines(Limit - 64) + std::string(53, '#') + "\n" + line +
                                  "bProcess_FollowPed=1\n", true},
        // Its LF is the first byte beyond: cut, dropped whole.
        {"LF beyond", CommentLines(Limit - 64) + std::string(54, '#') + "\n" + line, false},
        {"starts beyond", CommentLines(Limit) + line, false},
        // A file of exactly the limit: the last line counts without its LF.
        {"exactly the limit", CommentLines(Limit - 64) + std::string(54, '#') + "\nbEnable=1",
         true},
        {"one byte more", CommentLines(Limit - 64) + std::string(54, '#') + "\nbEnable=1 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.text).bEnable, c.enabled);
        const ParsedSettings file = ReadAsShipped(WriteTemporary("kelvora_limit.ini", c.text));
        EXPECT_EQ(file.record.bEnable, c.enabled);
        EXPECT_FALSE(file.record.bProcess_FollowPed);
    }
    // Nothing within the first MiB ends a line: nothing is read.
    EXPECT_TRUE(ParseSettingsText("bEnable=1 " + std::string(Limit, 'x')).entries.empty());
}

}  // namespace
