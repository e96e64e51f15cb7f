// The catalogue of warnings: each one fires on a file (or a folder) written for it, and the
// inspector's --help and the player guide name every one by its summary. A new warning
// gets its row here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "camera_plugin/settings/settings_description.h"
#include "tests/native/ini_check_support.h"
#include "tools/kelvora-ini/ini_report.h"

namespace {

// Warnings are gathered before notes, so a description with one of each gives the warning's id
// first; the rows below only look for one id among them, and the plain-file test needs the whole
// list empty.
std::vector<WarningId> IdsOf(const SettingsDescription& description) {
    std::vector<WarningId> ids;
    for (const SettingsWarning& warning : description.warnings) ids.push_back(warning.id);
    for (const SettingsWarning& note : description.notes) ids.push_back(note.id);
    return ids;
}

// Only the text reaches DescribeSettings here, with no folder around it, so the rows for warnings
// about files and folders go through IdsBesideTheGame instead.
std::vector<WarningId> IdsOfText(const std::string& text) { return IdsOf(DescribeSettings(text)); }

// The inspector double-clicked in a game folder holding these files (the settings file with
// the text given, every other file a copy of the plug-in).
std::vector<WarningId> IdsBesideTheGame(std::initializer_list<const char*> files,
                                        const std::string& settings = "bEnable = 1\n") {
    // The folder is named by the process id so that test processes running at once do not share
    // it, and it is wiped first so files left by an earlier run cannot add warnings.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kelvora_catalogue_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "scripts");
    // A name holding ".asi" gets the plug-in's bytes and any other name gets the settings text, so
    // "iii_kelvora.ini.txt" is written as settings; names are relative to the folder, and only its
    // scripts subfolder has been created.
    for (const char* file : files)
        std::ofstream(folder / file, std::ios::binary)
            << (std::string(file).find(".asi") != std::string::npos ? PluginFileBytes() : settings);
    InspectorSystem system = ThisSystem();
    system.programFolder = folder.string() + "/";
    system.ownsConsole = false;
    // The lambda does nothing when the inspector calls it, so the run goes on to return instead of
    // stopping there.
    system.waitForEnter = [] {};
    std::vector<WarningId> ids;
    // The callback overwrites ids with each description it receives, so ids ends as the last one;
    // if the inspector never describes a file, ids stays empty and the row's check fails.
    system.described = [&ids](const SettingsDescription& description) { ids = IdsOf(description); };
    std::ostringstream out, err;
    const char* arguments[] = {"kelvora-ini"};
    // The exit status is not checked: the row depends only on the ids, and the folder is removed
    // afterwards so the next call starts from nothing.
    RunInspector(1, arguments, out, err, system);
    std::filesystem::remove_all(folder);
    return ids;
}

// A little-endian UTF-16 text: the bytes FF FE, then each character followed by a zero byte, so
// "b=" becomes FF FE 62 00 3D 00; this holds only for ASCII input.
std::string Utf16(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

const std::string Sticks =
    "fRightStickVerticalSensitivity = 1\nfRightStickHorizontalSensitivity = 1\n";

TEST(WarningCatalogue, EachWarningFiresOnAFileWrittenForIt) {
    struct Row {
        WarningId id;
        std::function<std::vector<WarningId>()> found;
    };
    // Each call returns a lambda holding its own copy of the text, so the row keeps the text alive
    // until it runs.
    auto file = [](std::string text) { return [text] { return IdsOfText(text); }; };
    // The filler is added until the text is longer than SettingsFileByteLimit, so the bTorsoFix
    // line appended after it lies wholly past the limit.
    std::string beyondLimit = "bEnable = 1\n";
    while (beyondLimit.size() <= SettingsFileByteLimit) beyondLimit += "# a long file\n";
    const Row rows[] = {
        {WarningId::NoFile, [] { return IdsOf(DescribeMissingSettings()); }},
        {WarningId::EmptyFile, file("# nothing but comments\n")},
        {WarningId::Utf16File, file(Utf16("bEnable = 1\r\n"))},
        {WarningId::CrOnlyLineEnds, file("bEnable = 1\rfFOV = 70\r")},
        {WarningId::CtrlZEndsFile, file("bEnable = 1\n\x1A\nbTorsoFix = 1\n")},
        {WarningId::BeyondByteLimit, file(beyondLimit + "bTorsoFix = 1\n")},
        {WarningId::NulInLine, file(std::string("bEnable = 1 # \0\n", 16))},
        {WarningId::UnfinishedLastLine, file("bEnable = 1\nfRightStickHorizontalSensi")},
        {WarningId::UnknownKey, file("colour = red\n")},
        {WarningId::KeyGivenAgain, file("bEnable = 1\nbEnable = 0\n")},
        {WarningId::ByteOrderMarkHidesKey, file("\xEF\xBB\xBF" "bEnable = 1\n")},
        {WarningId::ByteOrderMarkBeforeComment, file("\xEF\xBB\xBF# settings\nbEnable = 1\n")},
        {WarningId::KeyHidesKnownKey, file("bEnable\xC2\xA0= 1\n")},
        {WarningId::LineWithoutKey, file(" = = \n")},
        {WarningId::Section, file("[Settings]\n")},
        {WarningId::SwitchWithoutValue, file("bTorsoFix =\n")},
        {WarningId::OffReadsAsOn, file("bTorsoFix = off\n")},
        {WarningId::OnWrittenLoosely, file("bTorsoFix = 1 // on\n")},
        {WarningId::NotAPlainSwitchValue, file("bTorsoFix = maybe\n")},
        {WarningId::ControlByteInValue, file("fFOV = 7\r0\n")},
        {WarningId::NotANumber, file("fFOV = wide\n")},
        {WarningId::NumberTooLarge, file("fFOV = 1e99\n")},
        {WarningId::NumberTooFarBelowZero, file("fFOV = -1e99\n")},
        {WarningId::LetterInNumber, file("fFOV = 9O\n")},
        {WarningId::PartOfNumberRead, file("fFOV = 72,5\n")},
        {WarningId::NotAWholeNumber, file("ModelID3 = abc\n")},
        {WarningId::WholeNumberTooLarge, file("ModelID3 = 99999999999\n")},
        {WarningId::WholeNumberTooFarBelowZero, file("ModelID3 = -99999999999\n")},
        {WarningId::PartOfWholeNumberRead, file("ModelID3 = 97.5\n")},
        {WarningId::FieldOfViewTooSmall, file("fFOV = 1e-50\n")},
        {WarningId::FieldOfViewNotAboveZero, file("fFOV = 0\n")},
        {WarningId::FieldOfViewNotBelow180, file("fFOV = 180\n")},
        {WarningId::FieldOfViewWideWithDynamic, file("fFOV = 200\nbDynamicFOV = 1\n")},
        {WarningId::FieldOfViewUnusual, file("fFOV = 150\n")},
        {WarningId::SensitivityTooSmall, file("fRightStickVerticalSensitivity = 1e-50\n")},
        {WarningId::SensitivityNegative, file("fRightStickVerticalSensitivity = -1\n")},
        {WarningId::SensitivityFullTurn, file("fRightStickVerticalSensitivity = 100\n")},
        {WarningId::SensitivityFullTurnPerSecond,
         file("fRightStickVerticalSensitivity = 100\nbFpsIndependentStick = 1\n")},
        {WarningId::SensitivityMissing, file("fRightStickVerticalSensitivity = 1\n")},
        {WarningId::SensitivitiesMissing, file("bEnable = 1\n")},
        {WarningId::WalkKeyIsAName, file("keyWalk = SHIFT\n")},
        {WarningId::WalkKeyInDecimal, file("keyWalk = 112\n")},
        {WarningId::WalkKeyTooShort, file("keyWalk = 12\n")},
        {WarningId::WalkKeyReadsAsZero, file("keyWalk = 0x0\n")},
        {WarningId::WalkKeyWithoutCode, file("keyWalk = 0xZZ\n")},
        {WarningId::WalkKeyAboveFF, file("keyWalk = 0x1FF\n")},
        {WarningId::WalkKeyNoSuchKey, file("keyWalk = 0xFF\n")},
        {WarningId::PluginInactive,
         [] {
             // The settings text has no bEnable line, which is what leaves the plug-in inactive.
             return IdsBesideTheGame({"scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini"},
                                     "fFOV = 75\n");
         }},
        {WarningId::NoPluginBesideFile, [] { return IdsBesideTheGame({"iii_kelvora.ini"}); }},
        {WarningId::IniSavedWithTxt,
         [] { return IdsBesideTheGame({"scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini.txt"}); }},
        {WarningId::CopyUnderAnotherName,
         [] {
             return IdsBesideTheGame({"scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini",
                                      "scripts/iii_kelvora - Copy.asi"});
         }},
        {WarningId::NotTheFileThePluginReads,
         [] { return IdsBesideTheGame({"iii_kelvora.ini", "scripts/iii_kelvora.asi"}); }},
        {WarningId::TwoCopiesInstalled,
         [] {
             return IdsBesideTheGame(
                 {"iii_kelvora.asi", "scripts/iii_kelvora.asi", "scripts/iii_kelvora.ini"});
         }},
    };
    // Indexed by the id's value, on the premise that ids run from 0 to WarningCount - 1; a second
    // row for one id only marks it again, while an id with no row is reported by the loop at the
    // end.
    std::vector<bool> covered(WarningCount, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(WarningSummary(row.id));
        covered[int(row.id)] = true;
        const std::vector<WarningId> found = row.found();
        // Other warnings may fire on the same file; the row passes as long as its own id is among
        // them.
        EXPECT_NE(std::find(found.begin(), found.end(), row.id), found.end());
    }
    for (int id = 0; id < WarningCount; ++id)
        EXPECT_TRUE(covered[id]) << "no row for \"" << WarningSummary(WarningId(id)) << "\"";
}

// A plain file fires none of them.
TEST(WarningCatalogue, APlainFileFiresNone) {
    // keyWalk = 0x12 has four characters, enough to pass the length rule that keyWalk = 12 breaks,
    // and both stick sensitivities are given so neither missing-sensitivity warning fires.
    EXPECT_TRUE(IdsOfText("bEnable = 1\nfFOV = 75\nkeyWalk = 0x12\n" + Sticks).empty());
}

// Every summary is one line a console shows whole, in the inspector's --help and, word for
// word and in the catalogue's order, as the player guide's list, which has nothing else.
TEST(WarningCatalogue, TheHelpAndTheGuideNameEverySummary) {
    std::ostringstream help, err;
    const char* arguments[] = {"kelvora-ini", "--help"};
    RunInspector(2, arguments, help, err);
    std::ifstream guideFile(PLAYER_GUIDE, std::ios::binary);
    std::string guide{std::istreambuf_iterator<char>(guideFile), {}};
    // Carriage returns are removed so that the "\n  - " searches below work whether the guide is
    // saved with CRLF or LF line ends.
    guide.erase(std::remove(guide.begin(), guide.end(), '\r'), guide.end());
    std::vector<std::string> summaries;
    for (int id = 0; id < WarningCount; ++id) {
        const std::string summary = WarningSummary(WarningId(id));
        SCOPED_TRACE(summary);
        // The "  - " before each summary takes 4 characters, so every listed line stays within 92.
        EXPECT_LE(summary.size() + 4, 92u);
        EXPECT_NE(help.str().find("\n  - " + summary + "\n"), std::string::npos);
        summaries.push_back(summary);
    }
    // The guide's list: the run of "  - " lines that holds the first summary.
    std::vector<std::string> listed;
    // The position lands on the newline before the first summary's line, which is the form each
    // step below expects.
    size_t at = guide.find("\n  - " + summaries.front() + "\n");
    ASSERT_NE(at, std::string::npos) << "the guide's list of warnings is missing";
    // This walks back one line at a time while the line before also starts with "  - ", so that
    // "at" reaches the first line of the list even if other entries stand before the first
    // summary.
    for (size_t before; at > 0 && (before = guide.rfind('\n', at - 1)) != std::string::npos &&
                        guide.compare(before, 5, "\n  - ") == 0;)
        at = before;
    // Each line of the run is taken without its "\n  - " prefix, up to the next newline; the first
    // line not starting that way ends the list.
    while (guide.compare(at, 5, "\n  - ") == 0) {
        const size_t end = guide.find('\n', at + 1);
        listed.push_back(guide.substr(at + 5, end - at - 5));
        at = end;
    }
    // Equality requires the guide to list exactly the summaries, in catalogue order, with no entry
    // added or left out.
    EXPECT_EQ(listed, summaries);
}

}  // namespace
