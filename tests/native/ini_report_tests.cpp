// kelvora-ini on a table of ini files: the record it prints and the warnings it gives.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "camera_plugin/settings/key_names.h"
#include "camera_plugin/settings/settings_description.h"
#include "tests/native/ini_check_support.h"
#include "tools/kelvora-ini/ini_report.h"

namespace {

// Holds what one in-memory inspection gives back: the status, compared with InspectClean or
// InspectWarnings, and the report with its wrapped lines joined again. Joined, each warning can be
// matched as one whole line, however long its wording is.
struct Inspection {
    int status;
    std::string output;
};

// Runs InspectSettingsText on text held in memory, with no file or folder involved, so the line
// numbers in its warnings count from the first line of the given text. The report passes through
// Unwrapped before it is kept. A warning longer than 100 characters is printed over several lines,
// and only once joined can it equal the one-line texts the tests expect.
Inspection Inspect(const std::string& text) {
    std::ostringstream out;
    const int status = InspectSettingsText(text, out);
    return {status, Unwrapped(out.str())};
}

// Reads every byte in binary mode, so CR LF line ends and bytes outside ASCII reach the inspector
// unchanged. A path that cannot be opened gives an empty string, and the checks that then search
// that string for text fail.
std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Counts every occurrence of "warning: " anywhere in the output, not only at a line start. Each
// search starts one byte past the last hit, so each occurrence is counted once. With two warnings
// printed it gives 2, which the inverted-stick check relies on.
int CountWarnings(const std::string& output) {
    int count = 0;
    for (size_t at = output.find("warning: "); at != std::string::npos;
         at = output.find("warning: ", at + 1))
        ++count;
    return count;
}

// The warnings printed, each without "warning: ".
std::vector<std::string> Warnings(const std::string& output) {
    // Keeps only the lines that begin with "warning: ", in the order they were printed, and drops
    // those 9 characters; getline has already dropped each line end. The tests compare the whole
    // vector, so an extra, missing or reordered warning fails them.
    std::vector<std::string> warnings;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("warning: ", 0) == 0) warnings.push_back(line.substr(9));
    return warnings;
}

// Both right-stick sensitivities, appended to files that are about other lines (without
// them the inspector also warns that the stick does nothing).
const std::string StickLines =
    "fRightStickVerticalSensitivity = 1\nfRightStickHorizontalSensitivity = 1\n";

// SHIPPED_INI names the ini that ships with the plug-in and is given by the build. That file must
// give a clean status, say "no warnings", and name its walk key 0x12 as Alt in the record.
TEST(Inspector, TheShippedIniGivesNoWarning) {
    const Inspection inspection = Inspect(ReadFile(SHIPPED_INI));
    EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
    EXPECT_NE(inspection.output.find("no warnings"), std::string::npos);
    EXPECT_NE(inspection.output.find("walk key 0x12 (Alt)"), std::string::npos);
}

// Only bytes a Windows console and the ASCII report show as they are: printable ASCII and
// line feeds.
bool PlainAscii(const std::string& text) {
    // char may be signed. If it is, bytes from 0x80 up are negative and fail the first comparison;
    // if char is unsigned, they fail the second. Tabs and CRs fail too, so a byte the report
    // cannot show must already have been replaced, as the "?" in the expected warnings shows.
    for (char c : text)
        if ((c < 0x20 || c > 0x7E) && c != '\n') return false;
    return true;
}

// Each case is one ini text that must give a warnings status and exactly one warning, with its
// whole wording given. The report must also keep to printable ASCII and line feeds, so every byte
// outside plain ASCII, and every CR or NUL in the input, appears as "?" in the expected texts. A
// three-byte UTF-8 character and a one-byte Windows-1252 character each become a single "?", as
// the paired curly-quote and non-breaking-space cases show.
TEST(Inspector, WarnsAboutEachSurprisingLine) {
    // absent lists texts that must not appear anywhere in the report. The non-breaking-space and
    // Cyrillic cases use it to require that "case-sensitive" is not offered as the cause, since
    // their key differs from bEnable by a byte and not by letter case.
    struct Case {
        std::string text;
        std::string expected;  // the one warning, whole (a line end after it is ignored)
        std::vector<std::string> absent = {};
    };
    // keyWalk holding a key's name: what the plug-in makes of it comes after this.
    auto keyName = [](const std::string& name) {
        // Builds the shared opening of the warnings for a keyWalk that holds a key's name. Each
        // case appends what the plug-in then gets: "no walk key", or a code taken from the letters
        // after the first two, as END gives 0xD.
        return "line 1: keyWalk \"" + name + "\" is a key's name, but the plug-in reads a "
               "hexadecimal key code after the first two characters, so it gives ";
    };
    // Builds the shared tail of the warnings for text written after an on/off value on the same
    // line. Each case puts in front of it the value that text follows, as in "the text after 0".
    const std::string commentFix =
        " is part of the value: put the comment on a line of its own, or after ; or #\n";
    // Builds the shared ending of the warnings for on/off values that read as on: the five
    // spellings the report says read as off, and the value to write instead.
    const std::string onlyFive = "only 0, false, FALSE, no and NO read as off: write 0\n";
    const Case cases[] = {
        {"BENABLE=1\n", {"line 1: \"BENABLE\" is not a key the plug-in reads (keys are "
                         "case-sensitive); did you mean \"bEnable\"?\n"}},
        // Case is not the cause: no remark about it.
        {"bEnabel=1\n", {"line 1: \"bEnabel\" is not a key the plug-in reads; did you mean "
                         "\"bEnable\"?\n"}},
        {"fFov = 70\n", {"line 1: \"fFov\" is not a key the plug-in reads (keys are case-sensitive); "
                          "did you mean \"fFOV\"?"}},
        {"colour=red\n", {"line 1: \"colour\" is not a key the plug-in reads\n"}},
        // A guess up to three edits away; four are too many to guess from.
        {"bIVOnFootCam = 1\n", {"line 1: \"bIVOnFootCam\" is not a key the plug-in reads; did you "
                                "mean \"bIVOnFootCamera\"?\n"}},
        {"bIVOnFootCa = 1\n", {"line 1: \"bIVOnFootCa\" is not a key the plug-in reads\n"}},
        {"bEnable=1\nbEnable=0\n", {"line 2: \"bEnable\" is given again; line 1 wins (value \"1\"), so "
                                   "this line does nothing: delete it, or delete line 1 if this "
                                   "line holds the value you want"}},
        // On/off values that read as on: why, and the fix.
        {"bEnable=No\n", {("line 1: bEnable = No reads as on: " + onlyFive)}},
        {"bEnable=off\n", {("line 1: bEnable = off reads as on: " + onlyFive)}},
        {"bEnable=False\n", {("line 1: bEnable = False reads as on: " + onlyFive)}},
        {"bEnable=0.0\n", {("line 1: bEnable = 0.0 reads as on: " + onlyFive)}},
        {"bEnable = 0x0\r\n", {("line 1: bEnable = 0x0 reads as on: " + onlyFive)}},
        {"bStartupReport = off\n", {("line 1: bStartupReport = off reads as on: " + onlyFive)}},
        {"bEnable=\n", {"line 1: bEnable has no value and reads as off\n"}},
        {"bStartupReport =\n", {"line 1: bStartupReport has no value and stays on"}},
        // Comments after a value, as forum posts write them.
        {"bDynamicFOV = 0 // off\r\n",
         {("line 1: bDynamicFOV = 0 // off reads as on: the text after 0" + commentFix)}},
        {"bNoAutoFoc = 0 (default)\r\n",
         {("line 1: bNoAutoFoc = 0 (default) reads as on: the text after 0" + commentFix)}},
        {"bForceAutoAim = 0 -- no\r\n",
         {("line 1: bForceAutoAim = 0 -- no reads as on: the text after 0" + commentFix)}},
        {"bDynamicFOV = 0 (off)\n",
         {("line 1: bDynamicFOV = 0 (off) reads as on: the text after 0" + commentFix)}},
        {"bTorsoFix = 1 // fixes the torso\r\n",
         {("line 1: bTorsoFix = 1 // fixes the torso reads as on, as meant, but 0 written the "
           "same way would read as on too: the text after 1" + commentFix)}},
        {"bTorsoFix = yes // fixes the torso\r\n",
         {("line 1: bTorsoFix = yes // fixes the torso reads as on, as meant, but no written the "
           "same way would read as on too: the text after yes" + commentFix)}},
        // Quotes, straight and curly.
        {"bTorsoFix = \"0\"\r\n",
         {"line 1: bTorsoFix = \"0\" reads as on: the quotes are part of the value: remove "
          "them\n"}},
        {"bTorsoFix = \"off\" // no\r\n",
         {("line 1: bTorsoFix = \"off\" // no reads as on: the quotes are part of the value: "
           "remove them; only 0, false, FALSE, no and NO read as off: write 0; the text after "
           "off" + commentFix)}},
        {"bTorsoFix = \xE2\x80\x9C" "0\xE2\x80\x9D\r\n",  // Notepad's UTF-8
         {"line 1: bTorsoFix = ?0? reads as on: it holds curly quotes around 0 (remove them)\n"}},
        {"bTorsoFix = \x93" "0\x94\r\n",  // Notepad's ANSI: Windows-1252
         {"line 1: bTorsoFix = ?0? reads as on: it holds curly quotes around 0 (remove them)\n"}},
        // Values that are not plain: the list names only those that read as expected.
        {"bEnable = maybe\n", {"line 1: bEnable = maybe is not a plain value (0 or 1, true or "
                               "false, yes or no) and reads as on: only 0, false, FALSE, no and "
                               "NO read as off\n"}},
        // Characters outside plain ASCII, named, saved as UTF-8 and as Windows-1252.
        {"fFOV = \xE2\x80\x9C" "85\xE2\x80\x9D\r\n",
         {"line 1: fFOV = \"?85?\" is not a number: it holds curly quotes around 85 (remove "
          "them); the plug-in uses the game's 70 degrees\n"}},
        {"fFOV = \x93" "85\x94\r\n",
         {"line 1: fFOV = \"?85?\" is not a number: it holds curly quotes around 85 (remove "
          "them); the plug-in uses the game's 70 degrees\n"}},
        {"fFOV = \"85\"\r\n", {"line 1: fFOV = \"85\" is not a number: the quotes are part of the "
                               "value (remove them); the plug-in uses the game's 70 degrees\n"}},
        {"fFOV = 75\xC2\xB0\r\n",
         {"line 1: fFOV = \"75?\": the plug-in reads only the number at its start, 75, and ignores "
          "\"?\": the degree sign after 75 (remove it)\n"}},
        {"fFOV = 75\xB0\r\n",
         {"line 1: fFOV = \"75?\": the plug-in reads only the number at its start, 75, and ignores "
          "\"?\": the degree sign after 75 (remove it)\n"}},
        {"bEnable\xC2\xA0= 1\r\n",
         {"line 1: the key \"bEnable?\" holds a non-breaking space after bEnable (write an "
          "ordinary space instead), so it is not bEnable: the plug-in ignores the line\n"},
         {"case-sensitive"}},
        {"bEnable\xA0=\xA0" "1\r\n",
         {"line 1: the key \"bEnable?\" holds a non-breaking space after bEnable (write an "
          "ordinary space instead), so it is not bEnable: the plug-in ignores the line\n"},
         {"case-sensitive"}},
        {"bNoAutoFoc =\xC2\xA0" "0\r\n",
         {"line 1: bNoAutoFoc = ?0 reads as on: it holds a non-breaking space before 0 (write an "
          "ordinary space instead)\n"}},
        {"bEn\xD0\xB0" "ble = 1\r\n",  // a Cyrillic a
         {"line 1: \"bEn?ble\" is not a key the plug-in reads (it holds a Cyrillic letter after "
          "bEn (retype it in plain letters)); did you mean \"bEnable\"?\n"},
         {"case-sensitive"}},
        {"keyWalk = \xE2\x80\x9C" "0x12\xE2\x80\x9D\r\n",
         {"line 1: keyWalk \"?0x12?\" has no hexadecimal key code after its first two "
          "characters; no walk key will be installed; it holds curly quotes around 0x12 (remove "
          "them)\n"}},
        {"\xEF\xBB\xBF" "bEnable=1\n",
         {"line 1: the file starts with a byte-order mark (it was saved as \"UTF-8 with BOM\"), "
          "which becomes part of the first key, bEnable, so the plug-in never reads it; save the "
          "file as \"ANSI\" or \"UTF-8\" without BOM\n"}},
        // Numbers out of range: too large or too small, and the value the plug-in uses.
        {"fFOV = 1e308\n", {"line 1: fFOV = \"1e308\" is too large a number (the plug-in reads "
                            "numbers up to about 3.4e38); the plug-in uses the game's 70 "
                            "degrees\n"}},
        {"fFOV = 1e-50\n", {"line 1: fFOV = \"1e-50\" is too small a number: the plug-in reads it "
                            "as 0, which is not above 0 degrees; the plug-in uses the game's 70 "
                            "degrees\n"}},
        {"ModelID3 = 99999999999\n", {"line 1: ModelID3 = \"99999999999\" is too large for a "
                                      "whole number (at most 2147483647); the plug-in uses 1\n"}},
        {"ModelID3 = -99999999999\n", {"line 1: ModelID3 = \"-99999999999\" is too far below 0 "
                                       "for a whole number (at least -2147483648); the plug-in "
                                       "uses 1\n"}},
        {"ModelID3 = \"97\"\n", {"line 1: ModelID3 = \"97\" is not a whole number: the quotes are "
                                 "part of the value (remove them); the plug-in uses 1\n"}},
        // keyWalk: names of keys, codes beyond a key's.
        {"keyWalk = 12\n", {"line 1: keyWalk \"12\" is too short: the plug-in skips the first two "
                             "characters, so write the code as 0x12; no walk key will be "
                             "installed\n"}},
        {"keyWalk = 0xZZ\n", {"line 1: keyWalk \"0xZZ\" has no hexadecimal key code after its "
                               "first two characters; no walk key will be installed\n"}},
        {"keyWalk = SHIFT\r\n",
         {"line 1: keyWalk \"SHIFT\" is a key's name, but the plug-in reads a hexadecimal key code "
          "after the first two characters, so it gives no walk key: for Shift write 0x10\n"}},
        {"keyWalk = CTRL\r\n", {keyName("CTRL") + "no walk key: for Ctrl write 0x11\n"}},
        {"keyWalk = ALT\r\n", {keyName("ALT") + "no walk key: for Alt write 0x12\n"}},
        {"keyWalk = VK_SHIFT\r\n", {keyName("VK_SHIFT") + "no walk key: for Shift write 0x10\n"}},
        {"keyWalk = C\r\n", {keyName("C") + "no walk key: for the C key write 0x43\n"}},
        {"keyWalk = F5\r\n", {keyName("F5") + "no walk key: for F5 write 0x74\n"}},
        {"keyWalk = Left Shift\r\n",
         {keyName("Left Shift") + "code 0xF, which no key has: for Left Shift write 0xA0\n"}},
        // A name that decodes to another key: END skips "EN" and reads D.
        {"keyWalk = END\r\n", {keyName("END") + "code 0xD (Enter): for End write 0x23\n"}},
        {"keyWalk = 0x1FF\n",
         {"line 1: keyWalk \"0x1FF\" decodes to 0x1FF, above 0xFF, the highest key code: the "
          "plug-in installs its walk key, as the code is not 0, but Windows never reports such a "
          "key as held, so the walk key never slows the player. Write a key's code from 0x01 to "
          "0xFE, such as 0x12 for Alt\n"}},
        {"keyWalk = 0x12345678\n",
         {"line 1: keyWalk \"0x12345678\" decodes to 0x12345678, above 0xFF, the highest key code: "
          "the plug-in installs its walk key, as the code is not 0, but Windows never reports "
          "such a key as held, so the walk key never slows the player (under Wine only its last "
          "two digits count: 0x78, F9). Write a key's code from 0x01 to 0xFE, such as 0x12 for "
          "Alt\n"}},
        {"[Settings]\nbEnable=1\n",
         {"line 1: \"[Settings]\": there are no sections; the line is ignored\n"}},
        // Numbers of which only the start is read.
        {"fFOV = 72,5\n", {"line 1: fFOV = \"72,5\": the plug-in reads only the number at its "
                           "start, 72, and ignores \",5\"; write a decimal point: 72.5\n"}},
        {"ModelID0 = 97.5\n", {"line 1: ModelID0 = \"97.5\": the plug-in reads only the whole "
                               "number at its start, 97, and ignores \".5\"\n"}},
        {"ModelID0 = 0x61\n", {"line 1: ModelID0 = \"0x61\": the plug-in reads only the whole "
                               "number at its start, 0, and ignores \"x61\"; model numbers are "
                               "decimal: 0x61 is 97\n"}},
        // keyWalk in decimal, and a code of 0.
        {"keyWalk = 112\n", {"line 1: keyWalk \"112\" looks like a decimal key code, but the "
                             "plug-in skips the first two characters and reads the rest as "
                             "hexadecimal: 0x2 (right mouse button); for the key with the "
                             "decimal code 112 (F1), write 0x70\n"}},
        {"keyWalk = 18\n", {"line 1: keyWalk \"18\" is too short: the plug-in skips the first two "
                             "characters, so write the code as 0x12; no walk key will be "
                             "installed; for the key with the decimal code 18 (Alt), write "
                             "0x12\n"}},
        {"keyWalk = 0x0\n", {"line 1: keyWalk \"0x0\" reads as code 0: no walk key (leave keyWalk "
                              "empty for none, or give a key's code such as 0x12 for Alt)\n"}},
        // CR and NUL bytes inside a line.
        {"bEnable\r=1\n", {"line 1: the key \"bEnable?\" holds a CR (carriage return), so "
                           "it is not bEnable: the plug-in ignores the line\n"}},
        {std::string("bEnable\0=1\n", 11),
         {"line 1: the key \"bEnable?\" holds a NUL byte (a zero byte), so it is not bEnable: the "
          "plug-in ignores the line\n"}},
        {"fFOV = 7\r0\n", {"line 1: the value of fFOV holds a CR (carriage return) "
                           "(\"7?0\"); the plug-in uses 7\n"}},
        {std::string("bTorsoFix = 0\0\n", 15),
         {"line 1: the value of bTorsoFix holds a NUL byte (a zero byte) (\"0?\"); the "
          "plug-in uses on\n"}},
        {std::string("bTorsoFix = 1 # \0\n", 18),
         {"line 1: a NUL byte (a zero byte) stands in this line, which a text file does not "
          "have: save the file as plain text\n"}},
    };
    // Each case is inspected on its own into a fresh stream, so warnings never carry over from one
    // case to the next.
    for (const Case& c : cases) {
        const Inspection inspection = Inspect(c.text + StickLines);
        // A status of InspectWarnings is required even where the warning concerns a value that
        // reads as intended, as with bTorsoFix = 1 followed by a comment.
        EXPECT_EQ(inspection.status, InspectWarnings) << c.text;
        std::string expected = c.expected;
        // Warnings drops line ends, so a trailing line feed in the expected text is removed before
        // comparing. The empty() test keeps back() from being called on an empty string.
        if (!expected.empty() && expected.back() == '\n') expected.pop_back();
        // The warnings are compared as a one-element vector. A second warning, even a correct one,
        // fails the case, so each input must set off only the one cause named.
        EXPECT_EQ(Warnings(inspection.output), std::vector<std::string>{expected}) << c.text;
        // Each absent text is searched for in the whole report, verdict and record included, not
        // only in the warnings.
        for (const std::string& absent : c.absent)
            EXPECT_EQ(inspection.output.find(absent), std::string::npos)
                << "\"" << absent << "\" in:\n" << inspection.output;
        // Words a Windows console shows as they are, as the report does.
        EXPECT_TRUE(PlainAscii(inspection.output)) << inspection.output;
    }
}

// Values as players mean them, and comments where the reader takes them: nothing to warn about.
TEST(Inspector, PlainValuesGiveNoWarning) {
    // Each line here must give a clean status. They cover the spellings a player means as on or
    // off, comments after ; or # with or without spaces around them, keyWalk codes in straight
    // quotes or followed by a comment, and a plain field of view.
    for (const char* line : {"bTorsoFix = 1", "bTorsoFix = 0", "bTorsoFix = yes", "bTorsoFix = no",
                             "bTorsoFix = true", "bTorsoFix = false", "bTorsoFix = TRUE",
                             "bTorsoFix = FALSE", "bTorsoFix = on", "bTorsoFix = 0 ; off",
                             "bTorsoFix = 0    # off", "bTorsoFix=0;off", "keyWalk = 0x10",
                             "keyWalk = 0xA0 ; Left Shift", "keyWalk = \"0x12\"", "fFOV = 75"}) {
        // Each line ends in CR LF, as Notepad saves it. A clean status therefore also shows that
        // the CR before the line feed is not taken as part of the value.
        const Inspection inspection = Inspect(std::string(line) + "\r\n" + StickLines);
        // StickLines follow the line, so a clean status means that neither the line nor the stick
        // settings gave a warning.
        EXPECT_EQ(inspection.status, InspectClean) << line << "\n" << inspection.output;
    }
}

// Each case gives exactly one warning, about fFOV or one right-stick sensitivity. The file always
// holds the other sensitivity, or both of them, so no other warning can appear. The full-turn
// numbers start from full stick reading 128, as the comments beside those cases trace.
TEST(Inspector, WarnsWhenTheFieldOfViewIsReplacedOrTheStickDoesNothing) {
    // expected is the one warning, with or without a final line feed.
    struct Case {
        std::string text;
        const char* expected;  // the one warning
    };
    // Two single sensitivity lines, placed beside a case about the other sensitivity so that the
    // missing one adds no note or warning.
    const std::string vertical = "fRightStickVerticalSensitivity = 1\n";
    const std::string horizontal = "fRightStickHorizontalSensitivity = 1\n";
    const Case cases[] = {
        {"fFOV = 0\n" + StickLines,
         "line 1: fFOV = \"0\" is not above 0 degrees; the plug-in uses the game's 70 degrees"},
        {"fFOV = -10\nbDynamicFOV = 1\n" + StickLines,
         "line 1: fFOV = \"-10\" is not above 0 degrees; the plug-in uses the game's 70 degrees"},
        {"fFOV = 180\n" + StickLines,
         "line 1: fFOV = \"180\" is not below 180 degrees and bDynamicFOV is off; the plug-in "
         "uses the game's 70 degrees"},
        {"fFOV = 200\nbDynamicFOV = 1\n" + StickLines,
         "line 1: fFOV = \"200\" is not below 180 degrees: with bDynamicFOV on the follow and "
         "vehicle cameras use 100 degrees, the aiming camera the game's 70"},
        {"fFOV = wide\n" + StickLines,
         "line 1: fFOV = \"wide\" is not a number; the plug-in uses the game's 70 degrees"},
        {"fRightStickVerticalSensitivity = 1e308\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"1e308\" is too large a number (the plug-in "
         "reads numbers up to about 3.4e38); the plug-in uses 0, so the right stick does not "
         "turn the camera up and down\n"},
        {"fRightStickVerticalSensitivity = -1e308\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"-1e308\" is too far below 0 (the plug-in "
         "reads numbers down to about -3.4e38); the plug-in uses 0, so the right stick does not "
         "turn the camera up and down\n"},
        {vertical + "fRightStickHorizontalSensitivity = 1e-50\n",
         "line 2: fRightStickHorizontalSensitivity = \"1e-50\" is too small a number: the plug-in "
         "reads it as 0, so the right stick does not turn the camera left and right\n"},
        {"fRightStickVerticalSensitivity = fast\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"fast\" is not a number; the plug-in uses "
         "0, so the right stick does not turn the camera up and down"},
        {"fRightStickVerticalSensitivity = 1,5\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"1,5\": the plug-in reads only the number "
         "at its start, 1, and ignores \",5\"; write a decimal point: 1.5\n"},
        {"fRightStickVerticalSensitivity = -1\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"-1\" is negative: the right stick turns "
         "the camera the other way (inverted); keep it if that is what you want"},
        // Full stick reads 128: while aiming 128 x 63 / 1280 = 6.3 radians a frame (361
        // degrees), following 128 x 0.5 x (70 x 0.0125) x 63 / 1280 = 2.75625 (158 degrees).
        {vertical + "fRightStickHorizontalSensitivity = 63\n",
         "line 2: fRightStickHorizontalSensitivity = \"63\" turns the camera by more than a "
         "full turn in one frame at full stick: 361 degrees while aiming, 158 degrees in the "
         "follow and vehicle cameras (at a field of view of 70 degrees); useful values lie "
         "between about 0.3 and 3"},
        // At a field of view of 170 the follow and vehicle cameras turn furthest: 128 x 0.5 x
        // (170 x 0.0125) x 60 / 1280 = 6.375 radians (365 degrees), aiming 6.0 (344).
        {"fFOV = 170\n" + vertical + "fRightStickHorizontalSensitivity = 60\n",
         "line 3: fRightStickHorizontalSensitivity = \"60\" turns the camera by more than a "
         "full turn in one frame at full stick: 344 degrees while aiming, 365 degrees in the "
         "follow and vehicle cameras (at a field of view of 170 degrees); useful values lie "
         "between about 0.3 and 3"},
        // With bFpsIndependentStick on the stick turns per second: thirty of those frames,
        // 189 radians while aiming (10829 degrees) and 82.6875 following (4738).
        {vertical + "fRightStickHorizontalSensitivity = 63\nbFpsIndependentStick = 1\n",
         "line 2: fRightStickHorizontalSensitivity = \"63\" turns the camera by more than a "
         "full turn in a thirtieth of a second at full stick: 10829 degrees a second while "
         "aiming, 4738 degrees a second in the follow and vehicle cameras (at a field of view "
         "of 70 degrees); useful values lie between about 0.3 and 3"},
        // With bDynamicFOV on those cameras widen the field of view to at most 100, whatever
        // fFOV gives: 128 x 0.5 x (100 x 0.0125) x 63 / 1280 = 3.9375 radians (226 degrees).
        {"fFOV = 170\nbDynamicFOV = 1\n" + vertical + "fRightStickHorizontalSensitivity = 63\n",
         "line 4: fRightStickHorizontalSensitivity = \"63\" turns the camera by more than a "
         "full turn in one frame at full stick: 361 degrees while aiming, 226 degrees in the "
         "follow and vehicle cameras (at a field of view of 100 degrees); useful values lie "
         "between about 0.3 and 3"},
    };
    // As in the table before, each case must give a warnings status and exactly its one warning.
    for (const Case& c : cases) {
        const Inspection inspection = Inspect(c.text);
        EXPECT_EQ(inspection.status, InspectWarnings) << c.text;
        std::string expected = c.expected;
        // Every expected text here is a non-empty literal, so back() always has a character to
        // look at. A trailing line feed is dropped because Warnings drops line ends.
        if (expected.back() == '\n') expected.pop_back();
        EXPECT_EQ(Warnings(inspection.output), std::vector<std::string>{expected}) << c.text;
    }

    // A missing sensitivity matters only for a pad's right stick: a note, no warning; both
    // missing give one note.
    struct Missing {
        // Each note below starts with a line feed, so it must stand at the start of a line of the
        // report.
        std::string text;
        const char* note;
    };
    // With one sensitivity missing, the note names that one and the direction it controls. The
    // third text holds neither sensitivity, so it checks that both are named in a single note
    // rather than in two.
    const Missing missingSticks[] = {
        {horizontal,
         "\nnote: fRightStickVerticalSensitivity is not in the file, so it is 0 and a gamepad's "
         "right stick does not turn the camera up and down: this matters only if you play with a "
         "pad (through GInput); the mouse is not affected\n"},
        {vertical,
         "\nnote: fRightStickHorizontalSensitivity is not in the file, so it is 0 and a "
         "gamepad's right stick does not turn the camera left and right: this matters only if "
         "you play with a pad (through GInput); the mouse is not affected\n"},
        {"bEnable = 1\r\n",
         "\nnote: fRightStickVerticalSensitivity and fRightStickHorizontalSensitivity are not in "
         "the file, so both are 0 and a gamepad's right stick does not turn the camera: this "
         "matters only if you play with a pad (through GInput); the mouse is not affected\n"},
    };
    // A missing sensitivity is only noted, so each of these texts must stay clean.
    for (const Missing& m : missingSticks) {
        const Inspection inspection = Inspect(m.text);
        EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
        EXPECT_NE(inspection.output.find(m.note), std::string::npos) << inspection.output;
        // The second search starts one byte after the first "\nnote: " and must find nothing. The
        // check before has already required the expected note, so together the two checks allow
        // exactly one note.
        EXPECT_EQ(inspection.output.find("\nnote: ", inspection.output.find("\nnote: ") + 1),
                  std::string::npos)
            << "more than one note:\n" << inspection.output;
    }

    // A sensitivity just short of a full turn while aiming (62.8 / 10 = 6.28 radians), and a
    // deliberate 0 (mouse only), are no reason to warn; the 0 is noted on its row.
    const Inspection justShort = Inspect(vertical + "fRightStickHorizontalSensitivity = 62.8\n");
    // At 62.8, full stick turns the aiming camera 6.28 radians a frame, just under a full turn of
    // about 6.2832. The follow camera at 70 degrees turns 128 x 0.5 x 0.875 x 62.8 / 1280 = 2.7475
    // radians, so no warning is given.
    EXPECT_EQ(justShort.status, InspectClean) << justShort.output;
    // At fFOV 170 a sensitivity of 60 turns the follow camera 365 degrees, but not with
    // bDynamicFOV on, which holds it to 100 degrees (215 degrees a frame).
    const Inspection dynamicWide = Inspect("fFOV = 170\nbDynamicFOV = 1\n" + vertical +
                                           "fRightStickHorizontalSensitivity = 60\n");
    // With the field of view held to 100, a sensitivity of 60 gives 128 x 0.5 x 1.25 x 60 / 1280 =
    // 3.75 radians in the follow camera, and 60 / 10 = 6.0 radians while aiming. Both stay under a
    // full turn, so the file is clean.
    EXPECT_EQ(dynamicWide.status, InspectClean) << dynamicWide.output;
    // Inverted, the stick turns as far.
    const Inspection inverted = Inspect(vertical + "fRightStickHorizontalSensitivity = -63\n");
    // A negative sensitivity keeps its sign in the full-turn warning checked below, and adds one
    // more warning, making two. CountWarnings counts them wherever they stand in the output.
    EXPECT_EQ(CountWarnings(inverted.output), 2) << inverted.output;
    EXPECT_NE(inverted.output.find("\"-63\" turns the camera by more than a full turn in one "
                                   "frame at full stick: 361 degrees while aiming"),
              std::string::npos)
        << inverted.output;
    // 0.0 reads as 0 and counts as choosing the mouse only, so the file stays clean. Its row keeps
    // a 13-character value column after the 35-character key column, followed by the line the
    // value came from and the remark in brackets.
    const Inspection mouseOnly = Inspect(vertical + "fRightStickHorizontalSensitivity = 0.0\n");
    EXPECT_EQ(mouseOnly.status, InspectClean) << mouseOnly.output;
    EXPECT_NE(mouseOnly.output.find("\nfRightStickHorizontalSensitivity   0            line 2  (0: "
                                    "the right stick does not turn the camera left and right "
                                    "(mouse only))\n"),
              std::string::npos)
        << mouseOnly.output;

    // Without an fFOV line the record shows the game's 70, and that is no reason to warn.
    const Inspection missing = Inspect(StickLines);
    // Only the stick lines are given, so fFOV is absent, and the status must still be clean.
    EXPECT_EQ(missing.status, InspectClean) << missing.output;
    // The leading line feed and the space after the key make the search match the start of the
    // fFOV row, not the key quoted inside some other text.
    const size_t row = missing.output.find("\nfFOV ");
    ASSERT_NE(row, std::string::npos) << missing.output;
    // The row runs from just after its line feed up to the next line feed.
    const std::string fovRow = missing.output.substr(row + 1, missing.output.find('\n', row + 1) - row - 1);
    // The spaces around 70 keep a value such as 170 or 700 from matching.
    EXPECT_NE(fovRow.find(" 70 "), std::string::npos) << fovRow;
    // The last 29 characters are a space, then 70 padded to 13 characters, then "not in file: 70"
    // (1 + 13 + 15 = 29). Both the value column and the origin column say 70.
    EXPECT_EQ(fovRow.substr(fovRow.size() - 29), " 70           not in file: 70") << fovRow;
    // 179.5 is above 0 and below 180, so it is kept with bDynamicFOV off and gives no warning.
    const Inspection narrow = Inspect("fFOV = 179.5\n" + StickLines);
    EXPECT_EQ(narrow.status, InspectClean) << narrow.output;
    // Kept with bDynamicFOV on: the record shows the value the file gives.
    const Inspection wide = Inspect("fFOV = 200\nbDynamicFOV = 1\n" + StickLines);
    // The key is padded to 35 columns, then 200 follows. The record shows the file's value here,
    // while the warning for the same text is the one the table above expects for 200 with
    // bDynamicFOV on.
    EXPECT_NE(wide.output.find("\nfFOV                               200 "), std::string::npos)
        << wide.output;
}

TEST(Inspector, PrintsEveryFieldWithItsValueAndOrigin) {
    const Inspection inspection = Inspect("# settings\nbEnable = 1\nfFOV = 72.5\nkeyWalk = VKA4\n"
                                          "ModelID4 = 131\n" + StickLines);
    // keyWalk "VKA4" gives no warning: skipping its first two characters leaves A4, a real key's
    // code, which its row names Left Alt.
    EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
    // The added line feed lets lineOf find the report's first row with the same pattern it uses
    // for every other row.
    const std::string out = "\n" + inspection.output;
    // Returns the row that starts with the key followed by a space, or an empty string if there is
    // none. The space keeps bEnable from matching the row of a longer key that begins with it.
    auto lineOf = [&](const std::string& key) {
        const size_t at = out.find("\n" + key + " ");
        // When the row is the last one and no line feed follows, npos minus the start still
        // exceeds what remains, so substr takes the rest of the report.
        return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    };
    // 39 characters: bEnable padded to 35, then "on" and two spaces of its 13-character value
    // column.
    EXPECT_EQ(lineOf("bEnable").substr(0, 39), "bEnable                            on  ");
    EXPECT_NE(lineOf("bEnable").find("line 2"), std::string::npos);
    EXPECT_NE(lineOf("fFOV").find("72.5"), std::string::npos);
    EXPECT_NE(lineOf("fFOV").find("line 3"), std::string::npos);
    EXPECT_NE(lineOf("keyWalk").find("walk key 0xA4 (Left Alt)"), std::string::npos);
    // The 21 model numbers on one line, each that is not 1 named.
    EXPECT_EQ(lineOf("ModelID0"), "ModelID0 to ModelID20              1            line 5, except "
                                  "ModelID4 = 131 (line 5)");
    // A missing key: what the plug-in uses instead.
    struct Missing {
        // row is everything after the key's padding: the value, its padding to 13, and the origin.
        const char* key;
        const char* row;
    };
    // Each of these keys is absent from the text, so its row shows the value the plug-in uses and
    // says so in the origin column.
    const Missing missing[] = {
        {"bTorsoFix", "off          not in file: off"},
        {"bStartupReport", "on           not in file: on"},
        {"bDynamicFOV", "off          not in file: off"},
    };
    for (const Missing& m : missing)
        EXPECT_EQ(lineOf(m.key), std::string(m.key) + std::string(35 - std::strlen(m.key), ' ') + m.row);
    // A file holding only bEnable, whose rows for every other key say what the plug-in uses
    // without them.
    const std::string empty = "\n" + Inspect("bEnable = 1\n").output;
    // An absent keyWalk shows as "" and means no walk key.
    EXPECT_NE(empty.find("\nkeyWalk                            \"\"           not in file: no walk key\n"),
              std::string::npos) << empty;
    EXPECT_NE(empty.find("\nfRightStickVerticalSensitivity     0            not in file: 0\n"),
              std::string::npos) << empty;
    EXPECT_NE(empty.find("\nModelID0 to ModelID20              1            not in file: 1\n"),
              std::string::npos) << empty;
    // The 21 model numbers share one row, so no row starts with ModelID1.
    EXPECT_EQ(empty.find("\nModelID1 "), std::string::npos) << empty;
}

// RunInspector takes argc and argv as main does, writes the report to its first stream and errors
// to its second, and returns the exit status that the tests compare with InspectClean,
// InspectWarnings or InspectUnreadable.
TEST(Inspector, CommandLineHelpAndUnreadableFiles) {
    // The ways players ask a Windows program for help.
    for (const char* asked : {"--help", "-h", "/?"}) {
        // For each spelling, help goes to the first stream, starting with the usage line and
        // including the exit statuses. Nothing goes to the error stream, and the status is clean.
        std::ostringstream out, err;
        const char* help[] = {"kelvora-ini", asked};
        EXPECT_EQ(RunInspector(2, help, out, err), InspectClean) << asked;
        EXPECT_EQ(out.str().rfind("usage: kelvora-ini [--help] [FILE or FOLDER]\n", 0), 0u) << asked;
        EXPECT_NE(out.str().find("Exit status"), std::string::npos);
        EXPECT_EQ(err.str(), "") << asked;
    }

    // A path that is no file says why.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelvora_folder_" + std::to_string(getpid()));
    // The folder name carries the process id, so two test runs at once do not share it. It gets a
    // scripts folder holding an ini with only bEnable in it.
    std::filesystem::create_directories(folder / "scripts");
    std::ofstream(folder / "scripts" / "iii_kelvora.ini") << "bEnable = 1\n";
    {
        std::ostringstream out, err;
        const char* arguments[] = {"kelvora-ini", "/no/such/iii_kelvora.ini"};
        // A path that does not exist gives the unreadable status and a one-line reason on the
        // error stream.
        EXPECT_EQ(RunInspector(2, arguments, out, err), InspectUnreadable);
        EXPECT_EQ(err.str(), "kelvora-ini: cannot open /no/such/iii_kelvora.ini: there is no such "
                             "file\n");
    }
    // A folder given is checked as a game folder: its scripts/iii_kelvora.ini, or its own.
    struct Case {
        std::string path;
        std::string inspecting;
    };
    // Without a trailing slash, the game folder is given and its scripts/iii_kelvora.ini is found.
    // Given scripts/ itself, its own iii_kelvora.ini is found. Either way the inspecting line
    // names the folder with one trailing slash. No iii_kelvora.asi lies near this ini, the
    // arrangement in which the fixture's tests expect a warning.
    const Case cases[] = {
        {folder.string(), "inspecting scripts/iii_kelvora.ini in " + folder.string() + "/; "},
        {(folder / "scripts").string() + "/",
         "inspecting iii_kelvora.ini in " + (folder / "scripts").string() + "/; "},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        const char* arguments[] = {"kelvora-ini", c.path.c_str()};
        EXPECT_EQ(RunInspector(2, arguments, out, err), InspectWarnings) << c.path;
        // rfind at position 0 only tests whether the output starts with the text. The report is
        // unwrapped first, as the temporary folder's path can push that line past 100 characters.
        EXPECT_EQ(Unwrapped(out.str()).rfind(c.inspecting, 0), 0u) << out.str();
        EXPECT_EQ(err.str(), "");
    }
    // Without a file, in a folder that holds none: nothing to inspect. (The folder is this
    // test's own, not the test program's, which may hold anything.)
    {
        // With scripts removed and no ini yet in the folder itself, neither place the inspector
        // looks holds a file. The ini written further down must come after this block, or it would
        // be found here.
        std::filesystem::remove_all(folder / "scripts");
        // ThisSystem keeps the real file calls; only programFolder is pointed at the test folder,
        // ending in the slash that the error message repeats.
        InspectorSystem system = ThisSystem();
        system.programFolder = folder.string() + "/";
        std::ostringstream out, err;
        const char* none[] = {"kelvora-ini"};
        // Given no file and finding none, the inspector reports unreadable and lists both places
        // it looked.
        EXPECT_EQ(RunInspector(1, none, out, err, system), InspectUnreadable);
        EXPECT_EQ(err.str(), "kelvora-ini: there is no iii_kelvora.ini in " + folder.string() +
                                 "/ (looked for scripts/iii_kelvora.ini and iii_kelvora.ini)\n");
    }

    // Two files: the usage, and nothing inspected.
    {
        std::ostringstream out, err;
        const char* two[] = {"kelvora-ini", "a.ini", "b.ini"};
        // Two files are refused with the usage on the error stream, and the report stream stays
        // empty.
        EXPECT_EQ(RunInspector(3, two, out, err), InspectUnreadable);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind("usage: kelvora-ini [--help] [FILE or FOLDER]\n", 0), 0u) << err.str();
    }

    const std::filesystem::path file = folder / "iii_kelvora.ini";
    // This ini lies directly in the test folder, not in scripts.
    std::ofstream(file) << "bEnable=No\n";
    const std::string path = file.string();
    const char* messy[] = {"kelvora-ini", path.c_str()};
    std::ostringstream report, err;
    EXPECT_EQ(RunInspector(2, messy, report, err), InspectWarnings);
    // The raw report is searched here, not unwrapped. With its "warning: " prefix this warning is
    // 95 characters, under the 100 at which lines wrap. The leading line feed requires it to start
    // a line.
    EXPECT_NE(report.str().find("\nwarning: line 1: bEnable = No reads as on: only 0, false, "
                                "FALSE, no and NO read as off: write 0\n"),
              std::string::npos)
        << report.str();
    // Removes the folder and the files written into it.
    std::filesystem::remove_all(folder);
}

// The plug-in reads the first MiB; the inspector names the line from which on the rest is
// ignored, the line that limit cuts included.
TEST(Inspector, WarnsThatAFileBeyondOneMebibyteIsCut) {
    // Each filler line is "#", 62 dashes and a line feed: 64 bytes. With the limit at 1048576
    // bytes, as the expected message states, the loop stops at 1048576 - 64 = 1048512 bytes, which
    // is 16383 lines, since 1048512 is a multiple of 64.
    std::string text;
    while (text.size() < SettingsFileByteLimit - 64) text += "#" + std::string(62, '-') + "\n";
    // 60 characters and a line feed, 61 bytes, bring the text to 1048573.
    text += std::string(60, '#') + "\n";  // line 16384, ends 3 bytes short of the limit
    text += "bEnable = 1\n";               // line 16385, cut by the limit
    // These 100 lines lie wholly beyond the limit. The single-warning check below shows that no
    // repeated-key warning is given for them.
    for (int i = 0; i < 100; ++i) text += "bTorsoFix = 1\n";
    const Inspection inspection = Inspect(text + StickLines);
    // The ignored bytes are counted from where the cut line starts, 1048576 - 3 = 1048573, to the
    // end of the file, StickLines included.
    const std::string expected =
        "warning: line 16385: the file is " + std::to_string(text.size() + StickLines.size()) +
        " bytes long, more than the plug-in reads (1 MiB, 1048576 bytes): this line and all "
        "after it, " + std::to_string(text.size() + StickLines.size() - (1048576 - 3)) +
        " bytes, are ignored (a line cut by the limit is dropped whole)\n";
    // Inspect has already joined wrapped lines, so this long warning can be found as one line.
    EXPECT_NE(inspection.output.find(expected), std::string::npos) << expected;
    // The limit warning must be the only one: neither the cut line nor anything after it,
    // including the stick lines, gives a warning of its own.
    EXPECT_EQ(CountWarnings(inspection.output), 1) << inspection.output;
    // bEnable stood only on the cut line, so the record shows it as absent and off. Cut to exactly
    // the limit, the text ends in the first three bytes of that line, and the report no longer
    // mentions 1 MiB.
    EXPECT_NE(inspection.output.find(
                  "\nbEnable                            off          not in file: off\n"),
              std::string::npos);

    // A file of exactly the limit: no such warning.
    EXPECT_EQ(Inspect(text.substr(0, SettingsFileByteLimit)).output.find("1 MiB"),
              std::string::npos);
}

// 100 MB of short lines, inspected in a child process whose address space is held to 256 MB:
// the inspector keeps only what the plug-in reads and counts the rest.
TEST(Inspector, AHundredMegabyteFileIsInspectedInBoundedMemory) {
    const std::string path = (std::filesystem::temp_directory_path() / "kelvora_huge.ini").string();
    // "a=1\n" is 4 bytes, so the block loop stops at exactly 16384 lines, 65536 bytes, and the
    // 1600 blocks make 104857600 bytes.
    constexpr uint64_t Blocks = 1600;
    std::string block;
    while (block.size() < 65536) block += "a=1\n";
    {
        std::ofstream file(path, std::ios::binary);
        file << "bEnable=1\n";
        for (uint64_t i = 0; i < Blocks; ++i) file << block;
    }
    // The first line, "bEnable=1\n", adds 10 bytes, so the file is 104857610 bytes long, the size
    // the report must name.
    const uint64_t fileBytes = 10 + Blocks * block.size();
    // The inspection runs in a forked child so that the address-space limit applies to it alone
    // and not to the rest of the test program.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // 256u << 20 is 268435456 bytes, set as both the soft and the hard limit, so the child
        // cannot raise it again.
        const rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        std::ostringstream out, err;
        const char* argv[] = {"kelvora-ini", path.c_str()};
        // RunInspector is called without a system, on the real file written above.
        const int status = RunInspector(2, argv, out, err);
        const bool named = Unwrapped(out.str()).find("the file is " + std::to_string(fileBytes) +
                                          " bytes long") != std::string::npos;
        // The child reports through its exit code, since a failed EXPECT inside it would not reach
        // the parent's results. _exit leaves at once, without the exit handlers and stream flushes
        // copied from the parent. The code is 0 only when the inspector warned and named the size,
        // and 3 otherwise.
        _exit(status == InspectWarnings && named ? 0 : 3);
    }
    int status = 0;
    // Waits for this child alone.
    waitpid(child, &status, 0);
    // The file is removed before the checks, so it goes whether they pass or fail.
    std::filesystem::remove(path);
    // A child ended by a signal fails here, and its raw status is shown. One that ended with the
    // wrong result exits with 3 and fails the next check.
    EXPECT_TRUE(WIFEXITED(status)) << "the inspector did not end by itself: status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// UTF-16 text as Notepad's "Unicode" saves it: little-endian with its byte-order mark (or
// big-endian, or without the mark).
std::string Utf16(const std::string& ascii, bool bigEndian = false, bool mark = true) {
    // Each ASCII character becomes two bytes with a zero high byte. "b" gives 'b' then 0
    // little-endian, or 0 then 'b' big-endian, after the two mark bytes in the matching order when
    // mark is set.
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// UTF-16 little-endian without a byte-order mark.
std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// Returns the text up to the first line feed. Without one, find gives npos and substr takes the
// whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The first line says whether the plug-in will be active, and if not, the likeliest reason.
TEST(Inspector, TheVerdictComesFirst) {
    struct Case {
        std::string text;
        const char* verdict;
    };
    const Case cases[] = {
        {"bEnable=1\n",
         "active: bEnable is on (line 1), so the camera plug-in installs its parts in game "
         "version 1.0"},
        {"fFOV = 70\n", "inactive: bEnable is not on (the key is missing)"},
        {"# settings\nfFOV = 70\nBENABLE=1\n",
         "inactive: bEnable is not on (line 3 reads `BENABLE`, keys are case-sensitive)"},
        {"bEnabel = 1\n", "inactive: bEnable is not on (line 1 reads `bEnabel`, which is not bEnable)"},
        {"bEnable = 0\n", "inactive: bEnable is not on (line 1 reads `bEnable = 0`)"},
        {"bEnable =\n", "inactive: bEnable is not on (line 1 gives bEnable no value)"},
        {"\xEF\xBB\xBF" "bEnable = 1\n",
         "inactive: bEnable is not on (line 1 reads `?bEnable`: the byte-order mark at the start "
         "of the file hides the key)"},
        {"bEnable\r = 1\n",
         "inactive: bEnable is not on (line 1 reads `bEnable?`, whose key holds a CR (carriage "
         "return))"},
        // A non-breaking space from a forum post, in Notepad's UTF-8 and ANSI.
        {"bEnable\xC2\xA0= 1\r\n",
         "inactive: bEnable is not on (line 1 reads `bEnable?`, whose key holds a non-breaking "
         "space after bEnable (write an ordinary space instead))"},
        {"bEnable\xA0=\xA0" "1\r\n",
         "inactive: bEnable is not on (line 1 reads `bEnable?`, whose key holds a non-breaking "
         "space after bEnable (write an ordinary space instead))"},
        {"fFOV = 70\n\x1A\nbEnable = 1\n",
         "inactive: bEnable is not on (bEnable stands only in the part of the file the plug-in "
         "ignores)"},
        {Utf16("bEnable = 1\r\n"),
         "inactive: bEnable is not on (the file is saved as UTF-16, which the plug-in cannot "
         "read)"},
        {"", "inactive: bEnable is not on (the file holds no settings)"},
        {"# only a comment\n", "inactive: bEnable is not on (the file holds no settings)"},
        // Given twice, the first line wins, and the verdict quotes it.
        {"fFOV = 70\nbEnable = 1\nbEnable = 0\n",
         "active: bEnable is on (line 2), so the camera plug-in installs its parts in game "
         "version 1.0"},
        {"fFOV = 70\nbEnable = 0\nbEnable = 1\n",
         "inactive: bEnable is not on (line 2 reads `bEnable = 0`)"},
    };
    // The whole first line must equal the verdict, so nothing may be printed before it.
    for (const Case& c : cases) EXPECT_EQ(FirstLine(Inspect(c.text).output), c.verdict) << c.text;
}

// What concerns the file as a whole is said once, and what follows from it is not said again.
TEST(Inspector, WarnsAboutTheFileAsAWhole) {
    // For each UTF-16 case this must be the only warning, though the text also holds BENABLE,
    // which would give a warning of its own if read as plain text.
    const std::string utf16 =
        "the file is saved as UTF-16 (Notepad calls it \"Unicode\"), which the plug-in cannot "
        "read: it finds none of its settings. Open the file in Notepad, choose File > Save As, "
        "set Encoding to \"ANSI\" and save";
    const std::string unicodeIni = "bEnable = 1\r\nBENABLE = 1\r\nfFOV = 70\r\n" + StickLines;
    std::string repeated = StickLines;
    for (int i = 0; i < 200000; ++i) repeated += "a=1\n";
    // warnings lists every warning in order; an empty list means a clean status.
    struct Case {
        std::string name, text;
        std::vector<std::string> warnings;  // all of them, in order
    };
    const Case cases[] = {
        {"UTF-16 little-endian", Utf16(unicodeIni), {utf16}},
        {"UTF-16 big-endian", Utf16(unicodeIni, true), {utf16}},
        {"UTF-16 without a mark", Utf16(unicodeIni, false, false), {utf16}},
        // A player's own comments in Russian: the letters' high bytes are not zero.
        {"UTF-16 without a mark, Cyrillic comments",
         Utf16Bytes(u"; \u0412\u043a\u043b\u044e\u0447\u0438\u0442\u044c \u043f\u043b\u0430\u0433\u0438\u043d\r\n"
                    u"bEnable = 1\r\n"
                    u"; \u041f\u043e\u043b\u0435 \u0437\u0440\u0435\u043d\u0438\u044f\r\n"
                    u"fFOV = 70\r\n"),
         {utf16}},
        {"CR-only line ends", "bEnable = 1\rfFOV = 70\r" + StickLines.substr(0, 34) + "\r",
         {"line 1: the lines of this file end in a CR only (old Mac line ends), so the plug-in "
          "reads the whole file as one line: only the first key counts, with all the rest as "
          "its value. Save the file with Windows line ends (CR LF)"}},
        {"Ctrl-Z before the end", StickLines + "bEnable=1\n\x1A\nbTorsoFix=1\n",
         {"line 4: a Ctrl-Z byte (0x1A) ends the file for the plug-in: it ignores the rest of "
          "this line and everything after it, 13 bytes"}},
        {"Ctrl-Z as the last byte", StickLines + "bEnable=1\n\x1A", {}},
        {"a repeated line", StickLines + "a=1\nb=1\na=1\na=1\n",
         {"line 3: \"a\" is not a key the plug-in reads (and 2 more lines like it: 5, 6)",
          "line 4: \"b\" is not a key the plug-in reads"}},
        // Up to five more lines are named; beyond that they are counted.
        {"a line on five lines", StickLines + "a=1\na=1\na=1\na=1\na=1\n",
         {"line 3: \"a\" is not a key the plug-in reads (and 4 more lines like it: 4, 5, 6, 7)"}},
        {"a line on six lines", StickLines + "a=1\na=1\na=1\na=1\na=1\na=1\n",
         {"line 3: \"a\" is not a key the plug-in reads (and 5 more lines like it: 4, 5, 6, 7, "
          "8)"}},
        {"a line on seven lines", StickLines + "a=1\na=1\na=1\na=1\na=1\na=1\na=1\n",
         {"line 3: \"a\" is not a key the plug-in reads (and 6 more lines like it)"}},
        {"a line repeated 200,000 times", repeated,
         {"line 3: \"a\" is not a key the plug-in reads (and 199,999 more lines like it)"}},
        {"an empty file", "",
         {"the file holds no settings (it is empty, or holds only comments): the plug-in would "
          "run with every feature off"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure inside this pass of the loop.
        SCOPED_TRACE(c.name);
        const Inspection inspection = Inspect(c.text);
        EXPECT_EQ(Warnings(inspection.output), c.warnings) << inspection.output;
        // The status follows from the list: clean exactly when no warning is expected.
        EXPECT_EQ(inspection.status, c.warnings.empty() ? InspectClean : InspectWarnings);
    }
}

// A byte-order mark costs a key only when the first line holds one; before a comment it is a
// note, and the file is clean.
TEST(Inspector, AByteOrderMarkBeforeACommentIsANote) {
    // The mark stands before a comment line, so only a note is given and the status stays clean.
    const Inspection inspection = Inspect("\xEF\xBB\xBF# settings\nbEnable = 1\n" + StickLines);
    EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
    EXPECT_NE(inspection.output.find(
                  "\nnote: line 1: the file starts with a byte-order mark (it was saved as "
                  "\"UTF-8 with BOM\"); no key is lost, as the first line holds none, but a key "
                  "on the first line would be: save the file as \"ANSI\" or \"UTF-8\" without "
                  "BOM\n"),
              std::string::npos)
        << inspection.output;
    // The warning the table above expects for a mark before a key must not appear.
    EXPECT_EQ(inspection.output.find("the plug-in never reads it"), std::string::npos);
}

// The folder kelvora-ini.exe lies in, as a player unpacked the zip into the game folder.
class InspectorBesideTheGame : public testing::Test {
protected:
    // Each test gets a folder named by the process id. The folder is first cleared of anything
    // left by an earlier run with the same id, then given an empty scripts folder, and serves as
    // the game folder.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kelvora_game_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "scripts");
        // ThisSystem supplies the real file calls; only the fields set after it change what the
        // inspector sees.
        system = ThisSystem();  // its file calls, on this test's own folder
        // The program's own folder is the test folder, so a run without a file looks in it and in
        // its scripts folder. The trailing slash is what the error messages repeat.
        system.programFolder = folder.string() + "/";
        // By default a run behaves as if started from a shell and does not wait.
        system.ownsConsole = false;
        // Counts each wait and keeps the report as it stood at that moment, so a test can check
        // that everything was printed before waiting.
        system.waitForEnter = [this] {
            ++waits;
            outputWhenWaiting = out.str();
        };
    }
    // Removes the folder and everything in it after each test.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes in binary, so CR LF in the text reaches the file unchanged. The name may include
    // scripts/, which SetUp has created.
    void Put(const std::string& name, const std::string& text = "") {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    // Puts the program name first, as argv[0]. out and err belong to the fixture and keep growing
    // across runs, so a test that runs more than once clears out before each run.
    int Run(std::vector<const char*> arguments = {}) {
        arguments.insert(arguments.begin(), "kelvora-ini");
        return RunInspector(int(arguments.size()), arguments.data(), out, err, system);
    }

    std::filesystem::path folder;
    InspectorSystem system;
    std::ostringstream out, err;
    // How often waitForEnter was called; a test resets it before each run.
    int waits = 0;
    // The report as it stood at the last wait.
    std::string outputWhenWaiting;
};

TEST_F(InspectorBesideTheGame, WithoutAFileItReadsTheIniBesideThePlugin) {
    // Each case places files in the game folder and lists the lines expected before the verdict,
    // the verdict itself, and every warning, in order.
    struct Case {
        const char* name;
        std::vector<const char*> files;  // under the game folder
        std::vector<std::string> lines;  // each printed before the verdict, in order
        std::string verdict;
        std::vector<std::string> warnings;  // all of them
    };
    // The text around the folder in every "inspecting" line, with the folder ending in a slash.
    const std::string in = " in " + folder.string() + "/; ";
    // The two endings of an "inspecting" or "also found" line: whether an iii_kelvora.asi lies in
    // the same folder as the ini shown.
    const std::string beside = "iii_kelvora.asi is in the same folder, so this is the file the "
                               "plug-in reads";
    const std::string notBeside = "there is no iii_kelvora.asi in that folder, and the plug-in "
                                  "reads only the iii_kelvora.ini beside itself";
    // The line for the usual layout, with both files in scripts.
    const std::string scriptsIni = "inspecting scripts/iii_kelvora.ini" + in + beside;
    const std::string active = "active: bEnable is on (line 1), so the camera plug-in installs "
                               "its parts in game version 1.0";
    // A file that no copy of the plug-in reads.
    const std::string readByNone =
        "there is no iii_kelvora.asi beside this file (looked in " + folder.string() + "/ and " +
        folder.string() + "/scripts/): the game reads only the iii_kelvora.ini beside "
        "iii_kelvora.asi, normally in the scripts folder of the game folder. Copy this file "
        "there, or check that one";
    // Together, the cases cover the plug-in in scripts, in the game folder, in neither or in both,
    // against an ini in one or both places. The ini shown is the one beside a plug-in if there is
    // one, and scripts/ otherwise.
    const Case cases[] = {
        {"as unpacked", {"scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini"}, {scriptsIni},
         active, {}},
        {"in the game folder without the plug-in", {"iii_kelvora.ini"},
         {"inspecting iii_kelvora.ini" + in + notBeside}, active, {readByNone}},
        {"the plug-in moved to the game folder",
         {"iii_kelvora.asi", "iii_kelvora.ini", "scripts/iii_kelvora.ini"},
         {"inspecting iii_kelvora.ini" + in + beside,
          "also found: scripts/iii_kelvora.ini; " + notBeside},
         active, {}},
        // The plug-in reads the ini beside itself, and there is none: in the game every
        // feature is off, whatever the file found says.
        {"the ini in the game folder, the plug-in in scripts",
         {"scripts/iii_kelvora.asi", "iii_kelvora.ini"},
         {"inspecting iii_kelvora.ini" + in + notBeside},
         "inactive: bEnable is not on (there is no iii_kelvora.ini beside the plug-in, "
         "iii_kelvora.asi in scripts/)\nwith this file beside the plug-in it would be " + active,
         {"this is not the file the plug-in reads: iii_kelvora.asi lies in scripts/ and reads "
          "only the iii_kelvora.ini beside itself, and there is none, so in the game every "
          "feature is off. Move iii_kelvora.ini into scripts/, beside iii_kelvora.asi"}},
        {"the ini in scripts, the plug-in in the game folder",
         {"iii_kelvora.asi", "scripts/iii_kelvora.ini"},
         {"inspecting scripts/iii_kelvora.ini" + in + notBeside},
         "inactive: bEnable is not on (there is no iii_kelvora.ini beside the plug-in, "
         "iii_kelvora.asi in the game folder)\nwith this file beside the plug-in it would be " +
             active,
         {"this is not the file the plug-in reads: iii_kelvora.asi lies in the game folder and "
          "reads only the iii_kelvora.ini beside itself, and there is none, so in the game every "
          "feature is off. Move scripts/iii_kelvora.ini into the game folder, beside "
          "iii_kelvora.asi"}},
        // The plug-in in neither folder: the ini in scripts\ is shown, the other named.
        {"both ini files, the plug-in in neither", {"iii_kelvora.ini", "scripts/iii_kelvora.ini"},
         {"inspecting scripts/iii_kelvora.ini" + in + notBeside,
          "also found: iii_kelvora.ini; " + notBeside},
         active, {readByNone}},
        {"two copies of the plug-in",
         {"iii_kelvora.asi", "scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini"},
         {scriptsIni},
         active,
         {"two copies of the plug-in are installed: " + folder.string() + "/iii_kelvora.asi and " +
          folder.string() + "/scripts/iii_kelvora.asi. The ASI loader may load both, and two "
          "copies can crash the game: delete one of them (each reads the iii_kelvora.ini beside "
          "itself)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty game folder, since Put only adds files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "scripts");
        // Every file listed, .asi included, gets the same content: an active bEnable with CR LF
        // and both sensitivities. The cases therefore differ only in where the files lie.
        for (const char* file : c.files) Put(file, "bEnable = 1\r\n" + StickLines);
        // out is emptied for each case. err keeps what earlier cases wrote and is printed only
        // when a status is wrong.
        out.str("");
        EXPECT_EQ(Run(), c.warnings.empty() ? InspectClean : InspectWarnings) << err.str();
        const std::string output = Unwrapped(out.str());
        // The verdict must fill whole lines, with line feeds on both sides. For a misplaced ini it
        // runs over two lines, the second saying what the file would give beside the plug-in.
        const size_t verdict = output.find("\n" + c.verdict + "\n");
        ASSERT_NE(verdict, std::string::npos) << output;
        // Each expected line is searched for from where the previous one was found and must come
        // before the verdict. A line not found gives npos, which fails the comparison and every
        // later search.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            at = output.find(line, at);
            EXPECT_LT(at, verdict) << "missing before the verdict: " << line << "\nin:\n" << output;
        }
        // Every warning must match, in order.
        EXPECT_EQ(Warnings(output), c.warnings) << output;
    }
}

TEST_F(InspectorBesideTheGame, AMissingFileSaysWhatThatMeansAndWhereTheFileBelongs) {
    const std::string meaning =
        "warning: there is no iii_kelvora.ini: the plug-in would run with every feature off. "
        "The file belongs in the folder of iii_kelvora.asi (normally scripts\\ in the game "
        "folder, where the zip puts both)\n";
    // With no ini in either place, the status is unreadable.
    EXPECT_EQ(Run(), InspectUnreadable);
    // programFolder already ends in a slash, so the message names the folder just as it was set.
    EXPECT_EQ(err.str(), "kelvora-ini: there is no iii_kelvora.ini in " + system.programFolder +
                             " (looked for scripts/iii_kelvora.ini and iii_kelvora.ini)\n");
    // Even when nothing was found, the report still opens with a verdict, naming the missing
    // settings file as the cause.
    EXPECT_EQ(FirstLine(out.str()), "inactive: bEnable is not on (there is no settings file)");
    EXPECT_NE(Unwrapped(out.str()).find(meaning), std::string::npos) << out.str();

    // out is emptied, but err keeps the message from the run before, so the check below searches
    // it rather than comparing it whole.
    out.str("");
    // A path to the usual place, where no file exists.
    const std::string named = (folder / "scripts" / "iii_kelvora.ini").string();
    EXPECT_EQ(Run({named.c_str()}), InspectUnreadable);
    EXPECT_NE(Unwrapped(out.str()).find(meaning), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("cannot open " + named + ": there is no such file"), std::string::npos);
}

// A console of its own closes with the program: it waits for Enter after everything is
// printed. From a shell (a console shared with it) it ends at once.
TEST_F(InspectorBesideTheGame, WaitsForEnterOnlyInAConsoleOfItsOwn) {
    // bEnable = No is warned about, so each run that finds this file has a warnings status.
    Put("scripts/iii_kelvora.ini", "bEnable = No\n");
    const std::string dropped = (folder / "scripts" / "iii_kelvora.ini").string();
    struct Case {
        const char* name;
        bool ownsConsole;
        std::vector<const char*> arguments;
        int status;
    };
    // The cases that own a console must wait once whatever happens, even when nothing is found.
    // Those that do not own one must never wait, whether or not a file is named.
    const Case cases[] = {
        {"double-click", true, {}, InspectWarnings},
        {"file dropped on it", true, {dropped.c_str()}, InspectWarnings},
        {"double-click, nothing found", true, {"/no/such/iii_kelvora.ini"}, InspectUnreadable},
        {"from cmd", false, {dropped.c_str()}, InspectWarnings},
        {"from PowerShell, no file", false, {}, InspectWarnings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.ownsConsole = c.ownsConsole;
        waits = 0;
        out.str("");
        EXPECT_EQ(Run(c.arguments), c.status);
        EXPECT_EQ(waits, c.ownsConsole ? 1 : 0);
        if (c.ownsConsole) {
            // The report at the moment of waiting must equal the final one, so nothing is printed
            // after the wait.
            EXPECT_EQ(outputWhenWaiting, out.str());
            const std::string prompt = "\nPress Enter to close this window.";
            // The report ends in the prompt itself, with no line feed after it.
            EXPECT_EQ(out.str().substr(out.str().size() - prompt.size()), prompt);
        } else {
            EXPECT_EQ(out.str().find("Press Enter"), std::string::npos);
        }
    }
}

// The player guide's key table says for each key what the plug-in uses when the file lacks
// it, in the inspector's words.
TEST(Inspector, TheGuidesKeyTableSaysWhatAMissingKeyGives) {
    // PLAYER_GUIDE names the player guide and is given by the build.
    const std::string guide = ReadFile(PLAYER_GUIDE);
    const size_t table = guide.find("Every key: type, what it does");
    ASSERT_NE(table, std::string::npos);
    for (const SettingKey& setting : SettingKeys) {
        // Every whole-number key is looked up in the one row the guide gives the model numbers.
        const std::string key =
            setting.kind == SettingKind::Int ? "ModelID0 ... ModelID20" : setting.key;
        // A row starts on a new line, with two spaces of indent, then the key followed by a space.
        const size_t row = guide.find("\n  " + key + " ", table);
        ASSERT_NE(row, std::string::npos) << key;
        // The first "not in file: " after the row's start is taken as that row's.
        const size_t said = guide.find("not in file: ", row);
        ASSERT_NE(said, std::string::npos) << key;
        // The text ends at a CR or an LF, so a guide with Windows line ends compares the same.
        // missingWords is what the record prints in its origin column for the absent key.
        EXPECT_EQ(guide.substr(said, guide.find_first_of("\r\n", said) - said), setting.missingWords)
            << key;
    }
}

// The guide's two lists of "Tuning while you play" name each setting where the plug-in
// uses it: at once, or only after a restart.
TEST(Inspector, TheGuideSaysWhichSettingsApplyWhileThePlayerTunes) {
    const std::string guide = ReadFile(PLAYER_GUIDE);
    // Returns the text from the line after the heading up to the first blank line. A heading that
    // is not found fails the test and gives an empty list.
    auto listAfter = [&](const std::string& heading) {
        const size_t at = guide.find(heading);
        EXPECT_NE(at, std::string::npos) << heading;
        if (at == std::string::npos) return std::string();
        const size_t start = guide.find('\n', at) + 1;
        return guide.substr(start, guide.find("\n\n", start) - start);
    };
    const std::string atOnce = listAfter("These settings apply at once:");
    // This heading runs over a line break in the guide, so the text searched for holds the line
    // feed.
    const std::string afterRestart = listAfter("so they keep their\nvalue until you restart");
    // Matches only whole words: the characters on both sides must not be letters or digits, so a
    // key that begins a longer name does not count. The cast to unsigned char keeps isalnum's
    // argument in range for bytes above 0x7F. Every ModelID key is looked for under "ModelID0 to
    // ModelID20".
    auto named = [](const std::string& list, const std::string& key) {
        const std::string word = key.rfind("ModelID", 0) == 0 ? "ModelID0 to ModelID20" : key;
        for (size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1)) {
            const size_t end = at + word.size();
            if ((at == 0 || !std::isalnum((unsigned char)list[at - 1])) &&
                (end == list.size() || !std::isalnum((unsigned char)list[end])))
                return true;
        }
        return false;
    };
    for (const SettingKey& key : SettingKeys) {
        SCOPED_TRACE(key.key);
        // A key used while running must be in the first list and not the second, and a key used at
        // start the reverse. The walk key, in neither list, must instead have its own sentence.
        EXPECT_EQ(named(atOnce, key.key), key.use == SettingUse::WhileRunning);
        EXPECT_EQ(named(afterRestart, key.key), key.use == SettingUse::AtStart);
        if (key.use == SettingUse::WalkKey)
            EXPECT_NE(guide.find("\nkeyWalk: a new walk key applies at once"), std::string::npos);
    }
}

// Letter keys are named with "key" after the letter, and a code above 0xFF, such as keyWalk 0x1FF,
// gets an empty name.
TEST(Inspector, NamesVirtualKeys) {
    EXPECT_EQ(VirtualKeyName(0x12), "Alt");
    EXPECT_EQ(VirtualKeyName(0x41), "A key");
    EXPECT_EQ(VirtualKeyName(0x65), "Numpad 5");
    EXPECT_EQ(VirtualKeyName(0x74), "F5");
    EXPECT_EQ(VirtualKeyName(0x1FF), "");
}

}  // namespace
