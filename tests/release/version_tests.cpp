// The Windows files of the release carry a version resource with the project's version,
// as the file's Properties page shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/report/report_test_support.h"
#include "simulated_host/plugin_loader.h"

namespace {

// A shipped file's name in the distribution folder, and the FileDescription its resource must
// carry.
struct VersionCase {
    const char* file;
    const char* description;
};

class VersionResource : public testing::TestWithParam<VersionCase> {};

std::string StringValue(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        return "<none>";
    return std::string(value);
}

TEST_P(VersionResource, NamesTheFileAndTheProjectVersion) {
    const std::string path = sim::DistPath(GetParam().file);
    DWORD handle = 0;
    // A size of 0 means the file is missing or has no version resource; the assertion reports the
    // path.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Every VS_FIXEDFILEINFO carries this signature, so a mismatch means the root block is not
    // that structure.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major goes in the high word and minor in the low word of the MS half. Patch goes in the high
    // word of the LS half, with the low word 0. Example: version 1.4.2 gives 0x00010004 and
    // 0x00020000.
    EXPECT_EQ(fixed->dwFileVersionMS,
              (DWORD(KELVORA_VERSION_MAJOR) << 16) | DWORD(KELVORA_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(KELVORA_VERSION_PATCH) << 16);
    // Only the high halves are compared: the product version must name the same major and minor.
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    // The string forms must equal the version text exactly, not just parse to the same numbers.
    EXPECT_EQ(StringValue(info, "FileVersion"), KELVORA_VERSION);
    EXPECT_EQ(StringValue(info, "ProductVersion"), KELVORA_VERSION);
    EXPECT_EQ(StringValue(info, "OriginalFilename"), GetParam().file);
    EXPECT_EQ(StringValue(info, "FileDescription"), GetParam().description);
    EXPECT_EQ(StringValue(info, "ProductName"), "kelvora");
}

INSTANTIATE_TEST_SUITE_P(
    Release, VersionResource,
    testing::Values(VersionCase{"iii_kelvora.asi", "Camera and controls plug-in for GTA 3"},
                    VersionCase{"gps.asi", "Route guide plug-in for GTA 3"},
                    VersionCase{"kelvora-ini.exe", "Settings inspector for iii_kelvora.ini"}));

// The Windows build of the inspector runs and finds nothing to warn about in the shipped ini.
TEST(InspectorForWindows, AcceptsTheShippedIni) {
    // Both paths are quoted so spaces in the distribution path survive. command.data() gives the
    // writable buffer CreateProcessA needs for its command line.
    std::string command = "\"" + sim::DistPath("kelvora-ini.exe") + "\" \"" +
                          sim::DistPath("iii_kelvora.ini") + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    // After 60 s the process may still run, in which case the exit code reads as STILL_ACTIVE and
    // fails the check. If the query fails, status stays 99.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
}

// A game folder as a player unpacks the zip into it: kelvora-ini.exe beside scripts\ with
// the plug-in and the shipped ini.
class InspectorInAGameFolder : public testing::Test {
protected:
    // The folder name carries the process id, so test processes running side by side never share a
    // folder. Directory creation is unchecked, so a folder left from an earlier run is reused, and
    // the copies overwrite whatever is there.
    void SetUp() override {
        char temporary[MAX_PATH];
        GetTempPathA(MAX_PATH, temporary);
        folder = std::string(temporary) + "kelvora_game_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "scripts").c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(sim::DistPath("kelvora-ini.exe").c_str(), (folder + "kelvora-ini.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(sim::DistPath("iii_kelvora.ini").c_str(),
                              (folder + "scripts\\iii_kelvora.ini").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(sim::DistPath("iii_kelvora.asi").c_str(),
                              (folder + "scripts\\iii_kelvora.asi").c_str(), FALSE));
    }
    // Removes every file any of the tests may place, including the plug-in in the game folder.
    // RemoveDirectoryA succeeds only on empty folders, so the files go first, then scripts and the
    // Downloads folder of the third test, and the game folder last.
    void TearDown() override {
        for (const char* file : {"kelvora-ini.exe", "scripts\\iii_kelvora.ini",
                                 "scripts\\iii_kelvora.asi", "iii_kelvora.asi"})
            DeleteFileA((folder + file).c_str());
        RemoveDirectoryA((folder + "scripts").c_str());
        RemoveDirectoryA((folder + "Downloads").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // Started from elsewhere: the search is beside the program, not in the working folder.
    std::string Command() const { return "\"" + folder + "kelvora-ini.exe\""; }

    std::string folder;
};

// Started from a shell with its output in a pipe: it finds the ini beside it through the
// Windows calls, says so, and ends without waiting.
TEST_F(InspectorInAGameFolder, WithoutAFileItInspectsTheIniBesideItAndEndsAtOnce) {
    // The output is unwrapped before matching, so line breaks in the expected text are the
    // program's own.
    const sim::report::ProgramRun run = sim::report::RunProgram(Command());
    const std::string output = sim::report::Unwrapped(run.output);
    const unsigned long status = run.status;
    EXPECT_EQ(status, 0u) << output;
    // rfind from position 0 returns 0 only when the output starts with this text, so nothing may
    // come before it.
    EXPECT_EQ(output.rfind("inspecting scripts\\iii_kelvora.ini in " + folder + "; "
                           "iii_kelvora.asi is in the same folder, so this is the file the "
                           "plug-in reads\r\nactive: bEnable is on", 0),
              0u)
        << output;
    // With no prompt in the output, the program ended without waiting for a key.
    EXPECT_EQ(output.find("Press Enter"), std::string::npos);
}

// The plug-in reads only the ini beside itself: the inspector, run without a file, warns
// when the one it found is not that file, and when two copies of the plug-in lie there.
TEST_F(InspectorInAGameFolder, WarnsWhenThePluginReadsAnotherFileOrLiesThereTwice) {
    struct Case {
        const char* name;
        bool pluginInScripts, pluginInGameFolder;
        // The pieces must appear in this order but may have other text between them.
        std::vector<std::string> said;  // in this order
    };
    const Case cases[] = {
        {"only scripts\\iii_kelvora.ini, the plug-in in the game folder", false, true,
         {"inspecting scripts\\iii_kelvora.ini in " + folder + "; there is no "
          "iii_kelvora.asi in that folder, and the plug-in reads only the iii_kelvora.ini beside "
          "itself\r\ninactive: bEnable is not on (there is no iii_kelvora.ini beside the plug-in, "
          "iii_kelvora.asi in the game folder)\r\nwith this file beside the plug-in it would be "
          "active: bEnable is on",
          "\r\nwarning: this is not the file the plug-in reads: iii_kelvora.asi lies in the game "
          "folder and reads only the iii_kelvora.ini beside itself, and there is none, so in the "
          "game every feature is off. Move scripts\\iii_kelvora.ini into the game folder, beside "
          "iii_kelvora.asi\r\n"}},
        {"two copies", true, true,
         {"\r\nwarning: two copies of the plug-in are installed: " + folder +
          "iii_kelvora.asi and " + folder + "scripts\\iii_kelvora.asi. The ASI loader may load "
          "both"}},
    };
    const std::string plugin = sim::DistPath("iii_kelvora.asi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both plug-in copies go before each case, so a case starts from the ini alone whatever
        // the previous case left.
        DeleteFileA((folder + "scripts\\iii_kelvora.asi").c_str());
        DeleteFileA((folder + "iii_kelvora.asi").c_str());
        if (c.pluginInScripts) {
            ASSERT_TRUE(
                CopyFileA(plugin.c_str(), (folder + "scripts\\iii_kelvora.asi").c_str(), FALSE));
        }
        if (c.pluginInGameFolder) {
            ASSERT_TRUE(CopyFileA(plugin.c_str(), (folder + "iii_kelvora.asi").c_str(), FALSE));
        }
        const sim::report::ProgramRun run = sim::report::RunProgram(Command());
        const std::string output = sim::report::Unwrapped(run.output);
        // Status 1 is what a warning gives, against 0 for a clean run.
        EXPECT_EQ(run.status, 1u) << output;
        // at carries over, so each piece must appear after the one before. A miss leaves at at
        // npos, and every later piece then fails too.
        size_t at = 0;
        for (const std::string& said : c.said) {
            at = output.find(said, at);
            EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << said << "\nin:\n"
                                             << output;
        }
    }
}

// A path that cannot be read says why; the ways a Windows user asks for help give the usage.
TEST_F(InspectorInAGameFolder, SaysWhyAPathCannotBeReadAndGivesHelp) {
    const std::string ini = folder + "scripts\\iii_kelvora.ini";
    const std::string downloads = folder + "Downloads";
    // The folder is created empty, so it holds neither the game layout nor an ini.
    ASSERT_TRUE(CreateDirectoryA(downloads.c_str(), nullptr));
    struct Case {
        const char* name;
        std::string arguments;
        bool holdTheFile;  // open without sharing, as an editor or a backup program may
        unsigned long status;
        std::string said;
    };
    const Case cases[] = {
        {"a folder without the game or the file", "\"" + downloads + "\"", false, 2,
         "kelvora-ini: there is no iii_kelvora.ini in " + downloads + "\\ (looked for "
         "scripts\\iii_kelvora.ini and iii_kelvora.ini)\r\n"},
        {"a file another program holds", "\"" + ini + "\"", true, 2,
         "kelvora-ini: cannot open " + ini + ": access is denied (another program may hold the "
         "file open, or your account may not read it)\r\n"},
        {"/?", "/?", false, 0, "usage: kelvora-ini [--help] [FILE or FOLDER]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE held = INVALID_HANDLE_VALUE;
        // Share mode 0 denies other opens while the handle is held, so the inspector's own open is
        // refused with access denied.
        if (c.holdTheFile)
            held = CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Confirms the file is held exactly when the case asks for it, so a failed open cannot
        // pass for a case that needs it.
        ASSERT_EQ(c.holdTheFile, held != INVALID_HANDLE_VALUE);
        const sim::report::ProgramRun run = sim::report::RunProgram(Command() + " " + c.arguments);
        // Closed right after the run, so later cases and TearDown can open and delete the file.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(run.status, c.status) << run.output;
        // The expected text may appear anywhere in the raw output, which is not unwrapped here.
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

}  // namespace
