// kelvora-ini on a table of ini files: the record it prints and the warnings it gives.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera_plugin/startup/settings_description.h"
#include "tools/kelvora-ini/ini_report.h"

namespace {

struct Inspection {
    int status;
    std::string output;
};

Inspection Inspect(const std::string& text) {
    std::ostringstream out;
    const int status = InspectSettingsText(text, out);
    return {status, out.str()};
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int CountWarnings(const std::string& output) {
    int count = 0;
    for (size_t at = output.find("warning: "); at != std::string::npos;
         at = output.find("warning: ", at + 1))
        ++count;
    return count;
}

// Both right-stick sensitivities, appended to files that are about other lines (without
// them the inspector also warns that the stick does nothing).
const std::string StickLines =
    "fRightStickVerticalSensitivity = 1\nfRightStickHorizontalSensitivity = 1\n";

TEST(Inspector, TheShippedIniGivesNoWarning) {
    const Inspection inspection = Inspect(ReadFile(SHIPPED_INI));
    EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
    EXPECT_NE(inspection.output.find("no warnings"), std::string::npos);
    EXPECT_NE(inspection.output.find("walk key 0x12 (Alt)"), std::string::npos);
}

TEST(Inspector, WarnsAboutEachSurprisingLine) {
    struct Case {
        const char* text;
        std::vector<const char*> expected;  // each must appear in the one warning
    };
    const Case cases[] = {
        {"BENABLE=1\n", {"line 1: \"BENABLE\" is not a key", "did you mean \"bEnable\"?"}},
        {"bEnabel=1\n", {"did you mean \"bEnable\"?"}},
        {"fFov = 70\n", {"did you mean \"fFOV\"?"}},
        {"colour=red\n", {"\"colour\" is not a key the plug-in reads\n"}},
        {"bEnable=1\nbEnable=0\n", {"line 2: \"bEnable\" is given again; line 1 wins (value \"1\")"}},
        {"bEnable=No\n", {"line 1: bEnable = No reads as TRUE"}},
        {"bEnable=off\n", {"bEnable = off reads as TRUE"}},
        {"bEnable=False\n", {"bEnable = False reads as TRUE"}},
        {"bEnable=0.0\n", {"bEnable = 0.0 reads as TRUE"}},
        {"bEnable=\n", {"bEnable has no value and reads as false"}},
        {"fFOV = abc\n", {"line 1: fFOV = \"abc\" is not a number; the plug-in uses the "
                          "game's 70 degrees"}},
        {"ModelID3 = 99999999999\n", {"ModelID3 = \"99999999999\" is not a whole number",
                                      "uses 1"}},
        {"\xEF\xBB\xBF" "bEnable=1\n", {"byte-order mark", "\\xEF\\xBB\\xBFbEnable"}},
        {"keyWalk = 12\n", {"keyWalk \"12\" is too short", "no walk key will be installed"}},
        {"keyWalk = 0xZZ\n", {"no hexadecimal key code", "no walk key will be installed"}},
        {"keyWalk = 0x1FF\n", {"decodes to 0x1FF, which is not a key's code"}},
        {"[Settings]\nbEnable=1\n", {"line 1: \"[Settings]\": there are no sections"}},
        {"bStartupReport =\n", {"line 1: bStartupReport has no value and stays on"}},
        {"bStartupReport = off\n", {"line 1: bStartupReport = off reads as TRUE"}},
    };
    for (const Case& c : cases) {
        const Inspection inspection = Inspect(c.text + StickLines);
        EXPECT_EQ(inspection.status, InspectWarnings) << c.text;
        EXPECT_EQ(CountWarnings(inspection.output), 1) << inspection.output;
        for (const char* expected : c.expected)
            EXPECT_NE(inspection.output.find(expected), std::string::npos)
                << "missing \"" << expected << "\" in:\n" << inspection.output;
    }
}

TEST(Inspector, WarnsWhenTheFieldOfViewIsReplacedOrTheStickDoesNothing) {
    struct Case {
        std::string text;
        const char* expected;  // the one warning
    };
    const std::string vertical = "fRightStickVerticalSensitivity = 1\n";
    const std::string horizontal = "fRightStickHorizontalSensitivity = 1\n";
    const Case cases[] = {
        {"fFOV = 0\n" + StickLines,
         "line 1: fFOV = \"0\" is not above 0 degrees; the plug-in uses the game's 70 degrees"},
        {"fFOV = -10\nbDynamicFOV = 1\n" + StickLines,
         "line 1: fFOV = \"-10\" is not above 0 degrees; the plug-in uses the game's 70"},
        {"fFOV = 180\n" + StickLines,
         "line 1: fFOV = \"180\" is not below 180 degrees and bDynamicFOV is off; the plug-in "
         "uses the game's 70 degrees"},
        {"fFOV = 200\nbDynamicFOV = 1\n" + StickLines,
         "line 1: fFOV = \"200\" is not below 180 degrees: with bDynamicFOV on the follow and "
         "vehicle cameras use 100 degrees, the aiming camera the game's 70"},
        {"fFOV = wide\n" + StickLines,
         "line 1: fFOV = \"wide\" is not a number; the plug-in uses the game's 70 degrees"},
        {horizontal,
         "warning: fRightStickVerticalSensitivity is not given, so it is 0: the right stick "
         "does not turn the camera up and down\n"},
        {vertical,
         "warning: fRightStickHorizontalSensitivity is not given, so it is 0: the right stick "
         "does not turn the camera left and right\n"},
        {vertical + "fRightStickHorizontalSensitivity = 0.0\n",
         "line 2: fRightStickHorizontalSensitivity = \"0.0\" is 0: the right stick does not "
         "turn the camera left and right"},
        {"fRightStickVerticalSensitivity = fast\n" + horizontal,
         "line 1: fRightStickVerticalSensitivity = \"fast\" is not a number; the plug-in uses "
         "0, so the right stick does not turn the camera up and down"},
    };
    for (const Case& c : cases) {
        const Inspection inspection = Inspect(c.text);
        EXPECT_EQ(inspection.status, InspectWarnings) << c.text;
        EXPECT_EQ(CountWarnings(inspection.output), 1) << inspection.output;
        EXPECT_NE(inspection.output.find(c.expected), std::string::npos)
            << "missing \"" << c.expected << "\" in:\n" << inspection.output;
    }

    // Without an fFOV line the record shows the game's 70, and that is no reason to warn.
    const Inspection missing = Inspect(StickLines);
    EXPECT_EQ(missing.status, InspectClean) << missing.output;
    const size_t row = missing.output.find("\nfFOV ");
    ASSERT_NE(row, std::string::npos) << missing.output;
    const std::string fovRow = missing.output.substr(row + 1, missing.output.find('\n', row + 1) - row - 1);
    EXPECT_NE(fovRow.find(" 70 "), std::string::npos) << fovRow;
    EXPECT_NE(fovRow.find("default  (not given: the game's 70 degrees)"), std::string::npos)
        << fovRow;
    const Inspection narrow = Inspect("fFOV = 179.5\n" + StickLines);
    EXPECT_EQ(narrow.status, InspectClean) << narrow.output;
    // Kept with bDynamicFOV on: the record shows the value the file gives.
    const Inspection wide = Inspect("fFOV = 200\nbDynamicFOV = 1\n" + StickLines);
    EXPECT_NE(wide.output.find("\nfFOV                               200 "), std::string::npos)
        << wide.output;
}

TEST(Inspector, PrintsEveryFieldWithItsValueAndOrigin) {
    const Inspection inspection = Inspect("# settings\nbEnable = 1\nfFOV = 72.5\nkeyWalk = VKA4\n"
                                          "ModelID4 = 131\n" + StickLines);
    EXPECT_EQ(inspection.status, InspectClean) << inspection.output;
    const std::string out = "\n" + inspection.output;
    auto lineOf = [&](const std::string& key) {
        const size_t at = out.find("\n" + key + " ");
        return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(lineOf("bEnable").find("true"), std::string::npos);
    EXPECT_NE(lineOf("bEnable").find("line 2"), std::string::npos);
    EXPECT_NE(lineOf("fFOV").find("72.5"), std::string::npos);
    EXPECT_NE(lineOf("fFOV").find("line 3"), std::string::npos);
    EXPECT_NE(lineOf("keyWalk").find("walk key 0xA4 (Left Alt)"), std::string::npos);
    EXPECT_NE(lineOf("ModelID4").find("131"), std::string::npos);
    EXPECT_NE(lineOf("ModelID5").find("1 "), std::string::npos);
    EXPECT_NE(lineOf("ModelID5").find("default"), std::string::npos);
    EXPECT_NE(lineOf("bTorsoFix").find("false"), std::string::npos);
    EXPECT_NE(lineOf("bTorsoFix").find("default"), std::string::npos);
}

TEST(Inspector, CommandLineHelpAndUnreadableFiles) {
    std::ostringstream out, err;
    const char* help[] = {"kelvora-ini", "--help"};
    EXPECT_EQ(RunInspector(2, help, out, err), InspectClean);
    EXPECT_NE(out.str().find("usage: kelvora-ini"), std::string::npos);
    EXPECT_NE(out.str().find("Exit status"), std::string::npos);

    const char* missing[] = {"kelvora-ini", "/no/such/iii_kelvora.ini"};
    EXPECT_EQ(RunInspector(2, missing, out, err), InspectUnreadable);
    const std::string directory = std::filesystem::temp_directory_path().string();
    const char* folder[] = {"kelvora-ini", directory.c_str()};
    EXPECT_EQ(RunInspector(2, folder, out, err), InspectUnreadable);
    const char* none[] = {"kelvora-ini"};
    EXPECT_EQ(RunInspector(1, none, out, err), InspectUnreadable);

    const std::string file = (std::filesystem::temp_directory_path() / "kelvora_inspect.ini").string();
    std::ofstream(file) << "bEnable=No\n";
    const char* messy[] = {"kelvora-ini", file.c_str()};
    std::ostringstream report;
    EXPECT_EQ(RunInspector(2, messy, report, err), InspectWarnings);
    EXPECT_NE(report.str().find("reads as TRUE"), std::string::npos);
}

// The plug-in reads the first MiB; the inspector names the line from which on the rest is
// ignored, the line that limit cuts included.
TEST(Inspector, WarnsThatAFileBeyondOneMebibyteIsCut) {
    std::string text;
    while (text.size() < SettingsFileByteLimit - 64) text += "#" + std::string(62, '-') + "\n";
    text += std::string(60, '#') + "\n";  // line 16384, ends 3 bytes short of the limit
    text += "bEnable = 1\n";               // line 16385, cut by the limit
    for (int i = 0; i < 100; ++i) text += "bTorsoFix = 1\n";
    const Inspection inspection = Inspect(text + StickLines);
    const std::string expected =
        "warning: line 16385: the file is " + std::to_string(text.size() + StickLines.size()) +
        " bytes long, more than the plug-in reads (1 MiB, 1048576 bytes): this line and all "
        "after it, " + std::to_string(text.size() + StickLines.size() - (1048576 - 3)) +
        " bytes, are ignored (a line cut by the limit is dropped whole)\n";
    EXPECT_NE(inspection.output.find(expected), std::string::npos) << expected;
    EXPECT_EQ(CountWarnings(inspection.output), 3) << inspection.output;  // and both sticks
    EXPECT_EQ(inspection.output.rfind("bEnable                            false        default", 0),
              0u);

    // A file of exactly the limit: no such warning.
    EXPECT_EQ(Inspect(text.substr(0, SettingsFileByteLimit)).output.find("1 MiB"),
              std::string::npos);
}

// 100 MB of short lines, inspected in a child process whose address space is held to 256 MB:
// the inspector keeps only what the plug-in reads and counts the rest.
TEST(Inspector, AHundredMegabyteFileIsInspectedInBoundedMemory) {
    const std::string path = (std::filesystem::temp_directory_path() / "kelvora_huge.ini").string();
    constexpr uint64_t Blocks = 1600;
    std::string block;
    while (block.size() < 65536) block += "a=1\n";
    {
        std::ofstream file(path, std::ios::binary);
        file << "bEnable=1\n";
        for (uint64_t i = 0; i < Blocks; ++i) file << block;
    }
    const uint64_t fileBytes = 10 + Blocks * block.size();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        std::ostringstream out, err;
        const char* argv[] = {"kelvora-ini", path.c_str()};
        const int status = RunInspector(2, argv, out, err);
        const bool named = out.str().find("the file is " + std::to_string(fileBytes) +
                                          " bytes long") != std::string::npos;
        _exit(status == InspectWarnings && named ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove(path);
    EXPECT_TRUE(WIFEXITED(status)) << "the inspector did not end by itself: status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Inspector, NamesVirtualKeys) {
    EXPECT_EQ(VirtualKeyName(0x12), "Alt");
    EXPECT_EQ(VirtualKeyName(0x41), "A key");
    EXPECT_EQ(VirtualKeyName(0x65), "Numpad 5");
    EXPECT_EQ(VirtualKeyName(0x74), "F5");
    EXPECT_EQ(VirtualKeyName(0x1FF), "");
}

}  // namespace
