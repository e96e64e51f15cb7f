// The inspector on game folders and settings files as players make them: Notepad's
// iii_kelvora.ini.txt, Explorer's "- Copy" of the plug-in, a copy of the ini on the desktop,
// a forum snippet, typing slips; and the game's version read from gta3.exe. Each row says
// which warnings fire, by their ids, and the words that matter to the player.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera_plugin/settings/settings_description.h"
#include "common/program_files.h"
#include "tests/native/ini_check_support.h"
#include "tools/kelvora-ini/ini_report.h"

namespace {

namespace fs = std::filesystem;

// A small 32-bit Windows executable with two sections: one over the camera plug-in's probe
// addresses (0x5C1E75 and 0x5C2135, image base 0x400000), one over the route guide's
// (0x60F428). The dwords given are written at those addresses.
std::string Executable(uint32_t cameraProbe, uint32_t cameraValue, uint32_t guideValue) {
    std::string exe(0x3400, '\0');
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&exe[at], &value, 4); };
    auto put16 = [&](size_t at, uint16_t value) { std::memcpy(&exe[at], &value, 2); };
    exe[0] = 'M', exe[1] = 'Z';
    put32(0x3C, 0x40);
    put32(0x40, 0x4550);      // "PE\0\0"
    put16(0x44, 0x14C);       // i386
    put16(0x46, 2);           // sections
    put16(0x54, 0xE0);        // optional header size
    put16(0x58, 0x10B);       // PE32
    put32(0x58 + 28, 0x400000);
    const size_t sections = 0x58 + 0xE0;
    auto section = [&](int i, uint32_t rva, uint32_t size, uint32_t file) {
        const size_t at = sections + 40 * size_t(i);
        std::memcpy(&exe[at], i == 0 ? ".text" : ".data", 5);
        put32(at + 8, size);
        put32(at + 12, rva);
        put32(at + 16, size);
        put32(at + 20, file);
    };
    section(0, 0x1C1000, 0x2000, 0x400);
    section(1, 0x20F000, 0x1000, 0x2400);
    if (cameraProbe != 0) put32(0x400 + (cameraProbe - 0x400000 - 0x1C1000), cameraValue);
    put32(0x2400 + 0x428, guideValue);
    return exe;
}

// The executable with a damaged first section: it starts at 0x1000 and says its bytes lie
// nearly 4 GiB into the file, so far that the camera plug-in's probe falls just past 4 GiB,
// where a 32-bit sum comes round to the file offset at which the probe's bytes do lie.
std::string PastFourGiB(std::string exe) {
    const size_t section = 0x58 + 0xE0;
    const uint32_t start = 0x1000, size = 0xFFFFFFF0;
    const uint32_t probeRva = 0x5C1E75 - 0x400000, probeBytes = 0x400 + (probeRva - 0x1C1000);
    const uint32_t fileOffset = probeBytes - (probeRva - start);  // modulo 2^32
    std::memcpy(&exe[section + 12], &start, 4);
    std::memcpy(&exe[section + 16], &size, 4);
    std::memcpy(&exe[section + 20], &fileOffset, 4);
    return exe;
}

constexpr uint32_t CameraSignature = 0xB85548EC;
constexpr uint32_t Rock = 0x6B636F52, Ipsi = 0x49535049;

const std::string Sticks =
    "fRightStickVerticalSensitivity = 1\r\nfRightStickHorizontalSensitivity = 1\r\n";
const std::string Enabled = "bEnable = 1\r\n" + Sticks;

class Pitfalls : public testing::Test {
public:  // the rows of a table build their folders with these
    void SetUp() override {
        game = fs::temp_directory_path() / ("kelvora_pitfalls_" + std::to_string(getpid()));
        fs::remove_all(game);
        fs::create_directories(game / "scripts");
        system = ThisSystem();
        system.programFolder = game.string() + "/";
        system.ownsConsole = false;
        system.described = [this](const SettingsDescription& description) {
            ids.clear();
            for (const SettingsWarning& warning : description.warnings) ids.push_back(warning.id);
            for (const SettingsWarning& note : description.notes) ids.push_back(note.id);
        };
    }
    void TearDown() override { fs::remove_all(game); }

    void Put(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The installed layout: the plug-in and its ini in scripts\.
    void Installed(const std::string& ini = Enabled) {
        Put(game / "scripts" / "iii_kelvora.asi", PluginFileBytes());
        Put(game / "scripts" / "iii_kelvora.ini", ini);
    }
    int Run(std::vector<std::string> arguments = {}) {
        std::vector<const char*> argv = {"kelvora-ini"};
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        out.str("");
        err.str("");
        ids.clear();
        return RunInspector(int(argv.size()), argv.data(), out, err, system);
    }
    // The output with its wrapped lines joined again.
    std::string Output() const { return Unwrapped(out.str()); }
    void ExpectSaid(const std::string& words) {
        EXPECT_NE(Output().find(words), std::string::npos) << "missing: " << words << "\nin:\n"
                                                           << out.str();
    }
    void ExpectNoLineOver100() {
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 100u) << line;
    }

    fs::path game;
    InspectorSystem system;
    std::ostringstream out, err;
    std::vector<WarningId> ids;
};

TEST_F(Pitfalls, FilesAndFoldersAsPlayersMakeThem) {
    struct Case {
        const char* name;
        std::function<void(Pitfalls&)> make;
        std::vector<std::string> arguments;  // none: a double-click in the game folder
        int status;
        std::vector<WarningId> fired;  // every warning and note, in order
        std::vector<std::string> said;
    };
    const std::string desktop = (fs::temp_directory_path() /
                                 ("kelvora_desktop_" + std::to_string(getpid())) / "")
                                    .string();
    const Case cases[] = {
        {"Notepad's iii_kelvora.ini.txt, the plug-in in scripts",
         [](Pitfalls& t) {
             t.Put(t.game / "scripts" / "iii_kelvora.asi", PluginFileBytes());
             t.Put(t.game / "scripts" / "iii_kelvora.ini.txt", Enabled);
         },
         {}, InspectWarnings, {WarningId::IniSavedWithTxt},
         {"; there is no iii_kelvora.ini in either folder, so this look-alike is checked in its "
          "place, though no plug-in reads it\n",
          "inactive: bEnable is not on (the plug-in reads iii_kelvora.ini, and this file is "
          "named iii_kelvora.ini.txt)\nwith the file renamed it would be active",
          "warning: scripts/iii_kelvora.ini.txt is not read by the plug-in, which reads only "
          "scripts/iii_kelvora.ini: Notepad added \".txt\" to the name, and Explorer hides the "
          "last part of a name. Rename the file to scripts/iii_kelvora.ini (in Explorer: View > "
          "Show > File name extensions, then F2)\n"}},
        {"iii_kelvora.ini.ini beside the real one",
         [](Pitfalls& t) {
             t.Installed();
             t.Put(t.game / "scripts" / "iii_kelvora.ini.ini", Enabled);
         },
         {}, InspectWarnings, {WarningId::IniSavedWithTxt},
         {"\".ini\" stands twice in the name", "; scripts/iii_kelvora.ini lies beside it too: "
                                               "make sure your settings are in that one, and "
                                               "delete the other\n"}},
        {"Explorer's \"iii_kelvora - Copy.asi\"",
         [](Pitfalls& t) {
             t.Installed();
             t.Put(t.game / "scripts" / "iii_kelvora - Copy.asi", PluginFileBytes());
         },
         {}, InspectWarnings, {WarningId::CopyUnderAnotherName},
         {"warning: scripts/iii_kelvora - Copy.asi is a second copy of the camera plug-in under "
          "another name: the ASI loader loads both, and two copies patch the same places of the "
          "game. Delete scripts/iii_kelvora - Copy.asi and keep scripts/iii_kelvora.asi\n"}},
        {"a copy \"iii_kelvora (1).asi\" in the game folder",
         [](Pitfalls& t) {
             t.Installed();
             t.Put(t.game / "iii_kelvora (1).asi", PluginFileBytes());
         },
         {}, InspectWarnings, {WarningId::CopyUnderAnotherName},
         {"Delete iii_kelvora (1).asi and keep scripts/iii_kelvora.asi\n"}},
        // Renamed, but the one copy: it reads the iii_kelvora.ini beside it.
        {"the one copy renamed",
         [](Pitfalls& t) {
             t.Put(t.game / "scripts" / "camera.asi", PluginFileBytes());
             t.Put(t.game / "scripts" / "iii_kelvora.ini", Enabled);
         },
         {}, InspectClean, {}, {"no warnings\n"}},
        // Another mod's ASI file is no copy, whatever its name.
        {"another mod named like the plug-in",
         [](Pitfalls& t) {
             t.Installed();
             t.Put(t.game / "scripts" / "iii_kelvora_hud.asi", "MZ another mod");
         },
         {}, InspectClean, {}, {"no warnings\n"}},
        {"a copy of the ini on the desktop",
         [desktop](Pitfalls& t) {
             t.Installed();
             t.Put(fs::path(desktop) / "iii_kelvora.ini", Enabled);
         },
         {desktop + "iii_kelvora.ini"}, InspectWarnings, {WarningId::NoPluginBesideFile},
         {"warning: there is no iii_kelvora.asi beside this file (looked in " + desktop +
          "): the game reads only the iii_kelvora.ini beside iii_kelvora.asi, normally in the "
          "scripts folder of the game folder. Copy this file there, or check that one\n"}},
        {"a forum snippet without bEnable",
         [](Pitfalls& t) { t.Installed("fFOV = 75\r\nbDynamicFOV = 1\r\n" + Sticks); }, {},
         InspectWarnings, {WarningId::PluginInactive},
         {"warning: with this file the camera plug-in stays inactive (the key is missing): it "
          "changes nothing in the game until the file has a line bEnable = 1\n"}},
        {"fFOV = 9O",
         [](Pitfalls& t) { t.Installed(Enabled + "fFOV = 9O\r\n"); }, {}, InspectWarnings,
         {WarningId::LetterInNumber},
         {"warning: line 4: fFOV = \"9O\" holds the letter O where the digit 0 belongs, so the "
          "plug-in reads only 9: write 90\n"}},
        {"fRightStickVerticalSensitivity = l.5",
         [](Pitfalls& t) {
             t.Installed("bEnable = 1\r\nfRightStickVerticalSensitivity = l.5\r\n"
                         "fRightStickHorizontalSensitivity = 1\r\n");
         },
         {}, InspectWarnings, {WarningId::LetterInNumber},
         {"warning: line 2: fRightStickVerticalSensitivity = \"l.5\" holds the letter l where "
          "the digit 1 belongs, so it is no number and the plug-in uses 0, so the right stick "
          "does not turn the camera up and down: write 1.5\n"}},
        {"fFOV = 9", [](Pitfalls& t) { t.Installed(Enabled + "fFOV = 9\r\n"); }, {}, InspectClean,
         {WarningId::FieldOfViewUnusual},
         {"note: line 4: fFOV = \"9\" is a very narrow field of view: most players use 60 to 90 "
          "degrees, and below 40 or above 120 the picture shows a small piece of the scene, as "
          "through a telescope; the plug-in uses it as it is\n"}},
        {"fFOV = 170", [](Pitfalls& t) { t.Installed(Enabled + "fFOV = 170\r\n"); }, {},
         InspectClean, {WarningId::FieldOfViewUnusual},
         {"is a very wide field of view", "is stretched at its edges, as through a peephole"}},
        {"a file cut off in the middle",
         [](Pitfalls& t) { t.Installed("bEnable = 1\r\nbProcess_FollowPed = 1\r\nfRightStickVert"); },
         {}, InspectWarnings, {WarningId::UnfinishedLastLine, WarningId::SensitivitiesMissing},
         {"warning: line 3: the file ends in the middle of this line (\"fRightStickVert\")"}},
        {"a key given twice",
         [](Pitfalls& t) { t.Installed(Enabled + "fFOV = 75\r\nfFOV = 90\r\n"); }, {},
         InspectWarnings, {WarningId::KeyGivenAgain},
         {"warning: line 5: \"fFOV\" is given again; line 4 wins (value \"75\"), so this line "
          "does nothing: delete it, or delete line 4 if this line holds the value you want\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(game);
        fs::remove_all(desktop);
        fs::create_directories(game / "scripts");
        c.make(*this);
        EXPECT_EQ(Run(c.arguments), c.status) << out.str() << err.str();
        EXPECT_EQ(ids, c.fired) << out.str();
        for (const std::string& words : c.said) ExpectSaid(words);
        ExpectNoLineOver100();
    }
    fs::remove_all(desktop);
}

// The game's version, read from gta3.exe in the game folder: by the same four bytes each
// plug-in probes, found through the executable's section table.
TEST_F(Pitfalls, TheGameCheckReadsTheVersionFromTheExecutable) {
    struct Case {
        const char* name;
        std::string exe;
        std::string line;
    };
    const Case cases[] = {
        {"1.0", Executable(0x5C1E75, CameraSignature, Rock),
         "game: gta3.exe is version 1.0, the game as first released, which both plug-ins "
         "support"},
        {"1.1", Executable(0x5C2135, CameraSignature, Ipsi),
         "game: gta3.exe is version 1.1, the game as patched: iii_kelvora.asi supports only 1.0 "
         "and stays inactive in it, gps.asi supports it"},
        // Packed on disk: no signature where the plug-ins look. Never "unsupported".
        {"packed", Executable(0, 0, 0),
         "game: cannot tell which version gta3.exe is: none of the plug-ins' signatures is in "
         "the file as it lies on disk (an edition that keeps its code packed unpacks it only "
         "when it runs). Once the game has started, iii_kelvora.log and gps.log in scripts/ name "
         "the version"},
        {"not an executable", "just text", "game: cannot tell which version gta3.exe is"},
        // A damaged section table: the first section's bytes said to lie 4 GiB on, which a
        // 32-bit sum would wrap onto the very bytes of the camera plug-in's probe.
        {"section past 4 GiB", PastFourGiB(Executable(0x5C1E75, CameraSignature, 0)),
         "game: cannot tell which version gta3.exe is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installed();
        Put(game / "gta3.exe", c.exe);
        Run();
        EXPECT_EQ(Output().rfind(c.line, 0), 0u) << out.str();
        ExpectNoLineOver100();
    }
    // Without gta3.exe: no line about the game.
    fs::remove(game / "gta3.exe");
    Run();
    EXPECT_EQ(Output().find("game: "), std::string::npos) << out.str();
}

// Before installing, the game folder dropped on the inspector: the version, and that kelvora
// is not installed there yet, which is no fault.
TEST_F(Pitfalls, AGameFolderWithoutThePlugInGetsItsVersionAndNoFault) {
    fs::remove_all(game / "scripts");
    Put(game / "gta3.exe", Executable(0x5C1E75, CameraSignature, Rock));
    const std::string root = game.string() + "/";
    EXPECT_EQ(Run({game.string()}), InspectClean) << out.str() << err.str();
    EXPECT_EQ(Output(), "game: gta3.exe is version 1.0, the game as first released, which both "
                        "plug-ins support\nnot installed: there is no iii_kelvora.asi or "
                        "iii_kelvora.ini in " + root + " or its scripts/ folder yet; unzip "
                        "kelvora into " + root + " to install it (section 2 of "
                        "kelvora-guide.txt)\n");
    EXPECT_EQ(err.str(), "");
}

// The shipped file, installed as the zip installs it, checks in a screenful.
TEST_F(Pitfalls, TheShippedFileChecksInAtMost25Lines) {
    std::ifstream shipped(SHIPPED_INI, std::ios::binary);
    Installed(std::string(std::istreambuf_iterator<char>(shipped), {}));
    Put(game / "scripts" / "gps.asi", "MZ");
    Put(game / "gta3.exe", Executable(0x5C1E75, CameraSignature, Rock));
    EXPECT_EQ(Run(), InspectClean) << out.str();
    const std::string text = out.str();
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 25) << text;
    ExpectNoLineOver100();
}

// Where Windows sends what the game saves: the game folder under Program Files, on any drive,
// in either letter case, and nothing that only looks like it.
TEST(ProgramFiles, OnlyTheTwoFoldersOnAnyDriveCount) {
    struct Case {
        const wchar_t* path;
        bool under;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Rockstar Games\\GTAIII\\gta3.exe", true},
        {L"D:\\program files (x86)\\GTA3\\gta3.exe", true},
        {L"c:/Program Files/GTA3/gta3.exe", true},
        {L"C:\\Games\\GTA3\\gta3.exe", false},
        {L"C:\\Program Files Backup\\GTA3\\gta3.exe", false},
        {L"C:\\Games\\Program Files\\GTA3\\gta3.exe", false},
        {L"C:\\Program Files", false},
        {L"\\\\server\\Program Files\\GTA3\\gta3.exe", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        const std::wstring wide = c.path;
        SCOPED_TRACE(std::string(wide.begin(), wide.end()));
        EXPECT_EQ(UnderProgramFiles(c.path), c.under);
    }
}

}  // namespace
