// The camera plug-in's start-up report, iii_kelvora.log beside the built plug-in: what it
// says about the game build, the settings, GInput and every site written, what the first
// frame adds, and that a report that cannot be written changes nothing else.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>

#include "tests/report/report_test_support.h"
#include "simulated_host/kelvora_host.h"
#include "simulated_host/other_mod.h"

namespace {

using namespace sim;
using namespace sim::kelvora;
using namespace sim::report;


const std::string FullIni =
    "bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nfRightStickVerticalSensitivity=1\n"
    "fRightStickHorizontalSensitivity=1\nbTorsoFix=1\nkeyWalk=0x12\nfFOV=72.5\nModelID4 = 131\n";

class CameraReportTest : public KelvoraTest {
protected:
    void SetUp() override {
        KelvoraTest::SetUp();
        FillHostCodeWithPattern();
        PoseAsCameraBuild10();
        PlaceAllHostDoubles();
        world = BuildHostWorld();
    }

    std::string ReportText() {
        const std::optional<std::string> text = ReadFileBytes(plugin->reportPath());
        EXPECT_TRUE(text.has_value()) << "no report at " << plugin->reportPath();
        return text.value_or("");
    }
    std::vector<std::string> Report() { return ReportLines(ReportText()); }

    // One frame of the host: its camera processing reaches the aiming hook.
    void HostFrame() { EnterHostSite(CameraStepSite, HostCameraAddress, {}); }
};

bool OpenedForWriting(const FileOpen& open) {
    return (open.access & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0;
}

// The files the plug-in opened to write (the settings file it only reads).
std::vector<FileOpen> WriteOpens() {
    std::vector<FileOpen> opens;
    for (const FileOpen& open : Seam().fileOpens)
        if (OpenedForWriting(open)) opens.push_back(open);
    return opens;
}

// The line matching pattern, or a failure naming what was looked for.
std::string LineMatching(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex wanted(pattern);
    for (const std::string& line : lines)
        if (std::regex_match(line, wanted)) return line;
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    ADD_FAILURE() << "no line matches /" << pattern << "/ in:\n" << all;
    return {};
}

// What a load wrote into the host, with each CALL or JMP into the plug-in given by its offset
// into the plug-in's image: Wine may map the plug-in at another address at each load.
std::map<uint32_t, std::string> WrittenCode(const ByteMap& changed, HMODULE plugin) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(plugin);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        reinterpret_cast<const uint8_t*>(plugin) + dos->e_lfanew);
    const uint32_t base = uint32_t(uintptr_t(plugin)), size = nt->OptionalHeader.SizeOfImage;
    std::map<uint32_t, std::string> code;
    for (auto at = changed.begin(); at != changed.end(); ++at) {
        const uint32_t address = at->first;
        if (at->second == 0xE8 || at->second == 0xE9) {
            const std::vector<uint8_t> bytes = ReadBytes(address, 5);
            uint32_t displacement;
            std::memcpy(&displacement, &bytes[1], 4);
            const uint32_t target = address + 5 + displacement;
            if (target - base < size) {
                char text[32];
                std::snprintf(text, sizeof text, "%02X -> plug-in+0x%X", at->second, target - base);
                code[address] = text;
                while (std::next(at) != changed.end() && std::next(at)->first < address + 5) ++at;
                continue;
            }
        }
        code[address] = std::to_string(at->second);
    }
    return code;
}

TEST_F(CameraReportTest, CleanStartListsTheBuildTheSettingsAndEverySiteWritten) {
    const HostSnapshot before = SnapshotHost();
    Seam().localTime = SYSTEMTIME{2027, 2, 3, 3, 4, 5, 6, 789};
    plugin = LoadCameraPlugin(FullIni, {GameFolder(), {}});
    const std::vector<std::string> lines = Report();
    ASSERT_GT(lines.size(), 60u);

    // First what a helper asks for: the outcome, the warnings, the other mods.
    EXPECT_EQ(lines[0], "summary: active in game version 1.0; no warnings; no other mods loaded "
                        "before it");
    // Named, versioned and dated; paths inside the game's folder are shown relative to it.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(
        "iii_kelvora " KELVORA_VERSION R"( \(camera and controls plug-in\), simhost-\d+-\d+\\iii_kelvora\.asi, in simhost\.exe, started 2027-02-03 04:05:06)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(
        R"(system: Windows \d+\.\d+ build \d+( \(in Wine [^)]+\))?; game folder not under Program Files)")))
        << lines[2];
    EXPECT_EQ(lines[3], "game version: 1.0, the game as first released (signature EC 48 55 B8 at "
                        "0x5C1E75)");
    LineMatching(lines, R"(settings: simhost-\d+-\d+\\iii_kelvora\.ini)");

    // Every setting with the value used and its source; the model numbers on one line.
    LineMatching(lines, R"(  bEnable +on +line 1)");
    LineMatching(lines, R"(  bControlVehParts +off +not in file: off)");
    LineMatching(lines, R"(  keyWalk +"0x12" +line 7  \(walk key 0x12 \(Alt\)\))");
    LineMatching(lines, R"(  fFOV +72\.5 +line 8)");
    LineMatching(lines, R"(  ModelID0 to ModelID20 +1 +line 9, except ModelID4 = 131 \(line 9\))");
    LineMatching(lines, R"(  bStartupReport +on +not in file: on)");
    LineMatching(lines, "settings warnings: none");
    LineMatching(lines, "GInput: not loaded before this plug-in: no pad input through GInput");

    // The installers in the order they ran, each site under its own installer.
    std::vector<std::string> groups;
    for (const std::string& line : lines)
        if (line.rfind("  ", 0) == 0 && line[2] != ' ' && line.find(": installed") != std::string::npos)
            groups.push_back(line.substr(2, line.find(':') - 2));
    const std::vector<std::string> runOrder = {
        "lock kept while aiming", "torso fix", "aiming pose after the player update",
        "fire input overrides", "right-stick overrides", "walk key", "controls page",
        "crosshair", "aiming hook", "on-foot camera", "vehicle camera"};
    EXPECT_EQ(groups, runOrder);
    // What a player needs comes first, in a screenful; the bytes of every site after it,
    // under a heading, each under its own installer.
    const auto ready = std::find(lines.begin(), lines.end(), "ready");
    ASSERT_NE(ready, lines.end());
    ASSERT_NE(ready + 1, lines.end());
    EXPECT_EQ(*(ready + 1), "details: the places of the game each installer wrote (address  "
                            "bytes before -> after)");
    EXPECT_LE(ready - lines.begin(), 40);
    EXPECT_TRUE(SiteLines({lines.begin(), ready}).empty());
    const auto aiming = std::find(ready, lines.end(), "  aiming hook:");
    ASSERT_NE(aiming, lines.end());
    EXPECT_EQ((aiming + 1)->substr(0, 14), "    0x46D500  ");
    EXPECT_LE(lines.size(), 90u);

    // Sixty sites, each with the bytes it held before and holds now, covering every byte the
    // plug-in changed.
    const std::vector<SiteLine> sites = SiteLines(lines);
    EXPECT_EQ(sites.size(), 60u);
    std::vector<bool> covered(HostRangeEnd - HostRangeBegin, false);
    for (const SiteLine& site : sites) {
        const uint32_t shown = std::min<uint32_t>(site.size, 8);
        EXPECT_EQ(site.before, std::vector<uint8_t>(before.bytes.begin() + (site.address - HostRangeBegin),
                                                    before.bytes.begin() + (site.address - HostRangeBegin) + shown))
            << site.line;
        EXPECT_EQ(site.after, ReadBytes(site.address, shown)) << site.line;
        EXPECT_EQ(site.rest, "") << site.line;
        for (uint32_t i = 0; i < site.size; ++i) covered[site.address + i - HostRangeBegin] = true;
    }
    for (const auto& [address, value] : ChangedBytes(before))
        EXPECT_TRUE(covered[address - HostRangeBegin])
            << "changed byte at 0x" << std::hex << address << " not in the report";
}

TEST_F(CameraReportTest, PathsOutsideTheGameFolderAreShownInFull) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Every printable ASCII character a folder name may hold stays as it is, the tilde of
    // Windows' short names (PROGRA~1) among them.
    const std::string shortName = std::string(temp) + "mods~1 (old) [x86] 100%\\";
    for (const std::string& parent : {std::string(), shortName}) {
        const auto row = BeginRow(parent.empty() ? "the temporary folder" : parent);
        if (!parent.empty()) {
            ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr)) << parent;
        }
        plugin = LoadCameraPlugin(FullIni, {parent, {}});
        const std::vector<std::string> lines = Report();
        ASSERT_FALSE(lines.empty());
        ASSERT_GT(lines.size(), 1u);
        EXPECT_NE(lines[1].find(", " + plugin->path() + ", in simhost.exe"), std::string::npos)
            << lines[1];
        plugin.reset();
        if (!parent.empty()) RemoveDirectoryA(parent.c_str());
    }
}

// A mod whose file name begins with the plug-in's own is another mod, not another copy.
TEST_F(CameraReportTest, AModNamedLikeThePluginIsNoOtherCopy) {
    OtherMod namedLikeUs("iii_kelvora_hud.asi");  // in the game folder
    namedLikeUs.TakeSite(OnFootCameraSite);
    plugin = LoadCameraPlugin(FullIni, {GameFolder(), {}});
    const std::vector<std::string> lines = Report();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "summary: active in game version 1.0; no warnings; other mods loaded "
                        "before it: iii_kelvora_hud.asi");
    EXPECT_EQ(lines[3].rfind("game version: ", 0), 0u) << lines[3];
    for (const std::string& line : lines) EXPECT_EQ(line.find("copy"), std::string::npos) << line;
    bool found = false;
    for (const SiteLine& site : SiteLines(lines)) {
        if (site.address != OnFootCameraSite) continue;
        found = true;
        EXPECT_EQ(site.rest, "  held by iii_kelvora_hud.asi before: its hook is replaced");
    }
    EXPECT_TRUE(found);
    plugin.reset();
}

TEST_F(CameraReportTest, WithoutASettingsFileTheReportSaysDefaultsAndChangesNothing) {
    const HostSnapshot before = SnapshotHost();
    plugin = LoadCameraPlugin(std::nullopt, {GameFolder(), {}});
    const std::vector<std::string> lines = Report();
    LineMatching(lines, R"(settings: not found: defaults \(looked for simhost-\d+-\d+\\iii_kelvora\.ini\))");
    LineMatching(lines, R"(  bEnable +off +not in file: off)");
    LineMatching(lines, R"(  fFOV +70 +not in file: 70)");
    LineMatching(lines, R"(  ModelID0 to ModelID20 +1 +not in file: 1)");
    // What a missing file means, and where it belongs.
    LineMatching(lines, R"(warning: there is no iii_kelvora\.ini: the plug-in would run with every )"
                        R"(feature off\. The file belongs in the folder of iii_kelvora\.asi .*)");
    LineMatching(lines, "installers: none ran: bEnable is not on");
    EXPECT_EQ(lines[0], "summary: inactive: bEnable is not on (there is no settings file); 1 "
                        "warning; no other mods loaded before it");
    EXPECT_EQ(lines.back(), "inactive: bEnable is not on (there is no settings file), so nothing in "
                            "the game was changed");
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(SiteLines(lines).empty());
}

TEST_F(CameraReportTest, NamesTheBuildThatWasFoundOrWhatTheProbeRead) {
    struct Case {
        const char* name;
        std::function<void()> host;
        std::vector<std::string> expected;  // lines, in order, after the system's
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"no signature", [] { PokeBytes(Build10SignatureAt, {0, 0, 0, 0}); PokeBytes(Build11SignatureAt, {0x24, 0x25, 0x26, 0x27}); },
         {"game version: unknown: none of the known signatures; the probe read",
          "  0x5C1E75 (1.0): 00 00 00 00", "  0x5C2135 (1.1): 24 25 26 27"},
         "summary: inactive: the game's version is unknown (none of the known signatures), and "
         "the plug-in works only in version 1.0; no warnings; no other mods loaded before it"},
        {"1.1", [] { PokeBytes(Build10SignatureAt, {0, 0, 0, 0}); PokeBytes(Build11SignatureAt, {0xEC, 0x48, 0x55, 0xB8}); },
         {"game version: 1.1, the game as patched (signature EC 48 55 B8 at 0x5C2135)"},
         "summary: inactive: this is game version 1.1, the game as patched, and the plug-in works "
         "only in version 1.0; no warnings; no other mods loaded before it"},
        {"another game", [] { PokeBytes(Build10SignatureAt, {0, 0, 0, 0}); PokeBytes(Build11SignatureAt, {0, 0, 0, 0}); PokeBytes(BuildProbeAddresses[3], {0xEC, 0x48, 0x55, 0xB8}); },
         {"game version: not GTA 3 but another game (signature EC 48 55 B8 at 0x667BF5)"},
         "summary: inactive: this is not GTA 3 but another game, and the plug-in works only in "
         "GTA 3 version 1.0; no warnings; no other mods loaded before it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seam().messageBoxes.clear();
        c.host();
        plugin.reset();
        plugin = LoadCameraPlugin(FullIni);
        const std::vector<std::string> lines = Report();
        ASSERT_GT(lines.size(), c.expected.size());
        EXPECT_EQ(lines[0], c.summary);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(lines[3 + i], c.expected[i]);
        LineMatching(lines, "installers: none ran: the game is not version 1.0");
        EXPECT_EQ(lines.back(), "refused: the game is not version 1.0, so nothing was changed; a "
                                "message box told the player");
        ASSERT_EQ(Seam().messageBoxes.size(), 1u);
        EXPECT_EQ(Seam().messageBoxes[0].caption, "kelvora");
        EXPECT_EQ(Seam().messageBoxes[0].text.rfind("The camera plug-in iii_kelvora.asi works "
                                                    "only with version 1.0 of GTA 3", 0), 0u);
        PoseAsCameraBuild10();
    }
}

TEST_F(CameraReportTest, AnUnreadableProbeAddressIsReportedAsSuch) {
    PokeBytes(Build10SignatureAt, {0, 0, 0, 0});
    HostPageProtection hidden({Build10SignatureAt, BuildProbeAddresses[2]}, PAGE_NOACCESS);
    LoadPlugin(FullIni);
    const std::vector<std::string> lines = Report();
    LineMatching(lines, R"(  0x5C1E75 \(1\.0\): unreadable)");
    LineMatching(lines, R"(  0x5C6FD5 \(1\.1 \(its second executable\)\): unreadable)");
    LineMatching(lines, R"(  0x667BF5 \(not GTA 3: another game's executable\): 00 00 00 00)");
}

// How another mod takes a site: a CALL or a JMP into its own code, on a site of five bytes
// or, NOPs after it, on a longer one.
struct OtherModHold {
    const char* name;
    uint32_t site;
    uint8_t opcode;
    uint32_t length;
    bool trampoline = false;  // a CALL into memory the mod allocated, which no module holds
};
const OtherModHold OtherModHolds[] = {
    {"CALL", OnFootCameraSite, OtherMod::Call, 5},
    {"JMP", OnFootCameraSite, OtherMod::Jump, 5},
    {"CALL and two NOPs on a seven-byte site", CameraNopSites[1], OtherMod::Call, 7},
    {"CALL into a trampoline", OnFootCameraSite, OtherMod::Call, 5, true},
};

// Takes the site as the hold says; returns who holds it as the report names it.
std::string TakeSite(const OtherMod& otherMod, const OtherModHold& hold) {
    if (!hold.trampoline) {
        otherMod.TakeSite(hold.site, hold.opcode, hold.length);
        return "othermod.asi";
    }
    // Hooking libraries leave such code in a page of their own, outside every module.
    static void* const trampoline =
        VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    const uint32_t target = Addr(trampoline) + 0x40;
    const std::vector<uint8_t> call = Rel32Bytes(hold.opcode, hold.site, target);
    std::memcpy(Ptr<uint8_t>(hold.site), call.data(), call.size());
    char name[64];
    std::snprintf(name, sizeof name, "code outside any module (0x%08X)", unsigned(target));
    return name;
}

TEST_F(CameraReportTest, ASiteHeldByAnotherModBeforeLoadNamesThatMod) {
    for (const OtherModHold& hold : OtherModHolds) {
        const auto row = BeginRow(hold.name);
        OtherMod otherMod;
        const std::string holder = TakeSite(otherMod, hold);
        // A site holding the game's own CALL is no other mod's.
        PokeBytes(CameraStepSite, {0xE8, 0x4B, 0xAD, 0xFF, 0xFF});  // CALL 0x468250
        plugin = LoadCameraPlugin(FullIni);
        bool found = false;
        for (const SiteLine& site : SiteLines(Report())) {
            if (site.address == hold.site) {
                found = true;
                EXPECT_EQ(site.before[0], hold.opcode);
                EXPECT_EQ(site.rest, "  held by " + holder + " before: its hook is replaced")
                    << site.line;
            } else {
                EXPECT_EQ(site.rest, "") << site.line;
            }
        }
        EXPECT_TRUE(found);
        plugin.reset();
    }
}

TEST_F(CameraReportTest, ASiteTakenOverAfterStartUpIsNamedOnceAtTheFirstFrame) {
    for (const OtherModHold& hold : OtherModHolds) {
        const auto row = BeginRow(hold.name);
        plugin = LoadCameraPlugin(FullIni);
        const size_t linesAtStart = Report().size();
        OtherMod otherMod;
        const std::string holder = TakeSite(otherMod, hold);
        const std::vector<uint8_t> taken = ReadBytes(hold.site, hold.length);

        HostFrame();
        std::vector<std::string> lines = Report();
        ASSERT_GT(lines.size(), linesAtStart + 1);
        std::string bytes;
        for (uint8_t byte : taken) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%s%02X", bytes.empty() ? "" : " ", byte);
            bytes += hex;
        }
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "first frame: 0x%06X was taken over after start-up: it now holds %s, held "
                      "by %s",
                      unsigned(hold.site), bytes.c_str(), holder.c_str());
        EXPECT_EQ(lines[linesAtStart], expected);
        EXPECT_EQ(lines[linesAtStart + 1],
                  "first frame: other ASI and DLL files loaded from the game folder:");

        // Later frames do no file work at all.
        const size_t opens = Seam().fileOpens.size(), writes = Seam().fileWrites;
        for (int frame = 0; frame < 3; ++frame) HostFrame();
        EXPECT_EQ(Report().size(), lines.size());
        EXPECT_EQ(Seam().fileOpens.size(), opens);
        EXPECT_EQ(Seam().fileWrites, writes);
        plugin.reset();
    }
}

TEST_F(CameraReportTest, TheFirstFrameSaysWhenEverySiteIsStillThePluginsOwn) {
    LoadPlugin(FullIni);
    const size_t linesAtStart = Report().size();
    // The host's HUD drawing may be the first plug-in entry a frame reaches.
    EnterHostSite(0x505EA9, 0, {});
    const std::vector<std::string> lines = Report();
    ASSERT_GT(lines.size(), linesAtStart + 1);
    EXPECT_EQ(lines[linesAtStart], "first frame: all 60 sites still hold what the plug-in wrote");
}

// A site that can no longer be read is named as such, and is not among those that "still
// hold" what the plug-in wrote.
TEST_F(CameraReportTest, ASiteThatCanNoLongerBeReadIsNamedAndNotCountedAsHeld) {
    LoadPlugin(FullIni);
    const size_t linesAtStart = Report().size();
    {
        HostPageProtection hidden({ControlsPageSite}, PAGE_NOACCESS);
        HostFrame();
    }
    const std::vector<std::string> lines = Report();
    ASSERT_GT(lines.size(), linesAtStart + 1);
    EXPECT_EQ(lines[linesAtStart], "first frame: 0x614E3C can no longer be read");
    for (const std::string& line : lines) EXPECT_EQ(line.find("still hold"), std::string::npos) << line;
}

// A file's size as the report gives it: "12,345".
std::string GroupedFileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    std::string digits = std::to_string(data.nFileSizeLow);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

TEST_F(CameraReportTest, TheFirstFrameListsTheModulesLoadedFromTheGameFolderWithTheirSizes) {
    OtherMod otherMod;  // othermod.asi, in the game folder
    // More mods in scripts\ and in the game folder, ASI files and DLLs (wrappers that the
    // game loads by their system names), and one loaded from outside the game folder.
    const std::string scripts = GameFolder() + "scripts\\";
    CreateDirectoryA(scripts.c_str(), nullptr);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string copies[] = {scripts + "widescreen.asi", GameFolder() + "wrapper.dll",
                                  scripts + "hooks.dll", std::string(temp) + "elsewhere.asi"};
    std::vector<HMODULE> loaded;
    for (const std::string& copy : copies) {
        ASSERT_TRUE(CopyFileA(SimulatedHostPath("othermod.asi").c_str(), copy.c_str(), FALSE)) << copy;
        loaded.push_back(LoadLibraryA(copy.c_str()));
        ASSERT_NE(loaded.back(), nullptr) << copy;
    }

    plugin = LoadCameraPlugin(FullIni, {GameFolder(), {}});
    const size_t linesAtStart = Report().size();
    HostFrame();
    const std::vector<std::string> lines = Report();
    for (HMODULE module : loaded) FreeLibrary(module);
    for (const std::string& copy : copies) DeleteFileA(copy.c_str());
    RemoveDirectoryA(scripts.c_str());

    ASSERT_GT(lines.size(), linesAtStart + 3);
    EXPECT_EQ(lines[linesAtStart], "first frame: all 60 sites still hold what the plug-in wrote");
    EXPECT_EQ(lines[linesAtStart + 1],
              "first frame: other ASI and DLL files loaded from the game folder:");
    const std::vector<std::string> listed(lines.begin() + long(linesAtStart) + 2, lines.end());
    auto isListed = [&](const std::string& line) {
        return std::find(listed.begin(), listed.end(), line) != listed.end();
    };
    const std::string size = GroupedFileSize(SimulatedHostPath("othermod.asi"));
    EXPECT_TRUE(isListed("  othermod.asi (" + size + " bytes)"));
    EXPECT_TRUE(isListed("  scripts\\widescreen.asi (" + size + " bytes)"));
    EXPECT_TRUE(isListed("  wrapper.dll (" + size + " bytes)"));
    EXPECT_TRUE(isListed("  scripts\\hooks.dll (" + size + " bytes)"));
    for (const std::string& line : listed) {
        EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
        EXPECT_EQ(line.find("elsewhere"), std::string::npos) << line;
        EXPECT_EQ(line.find("iii_kelvora"), std::string::npos) << line;
    }
}

TEST_F(CameraReportTest, ASecondCopyOfThePluginSaysOnceWhereTheFirstIs) {
    {
        const auto row = BeginRow("the second copy's report");
        // Loaded first, as a player's older install in the game folder would be.
        const std::unique_ptr<LoadedPlugin> first = LoadCameraPlugin(FullIni, {GameFolder(), {}});
        plugin = LoadCameraPlugin(FullIni);
        const std::vector<std::string> lines = Report();
        ASSERT_GT(lines.size(), 3u);
        const std::string firstPath = first->path().substr(GameFolder().size());
        // The first copy lies in a folder of its own, neither the game's nor scripts\.
        EXPECT_EQ(lines[0], "summary: active in game version 1.0; 1 warning; no other mods "
                            "loaded before it");
        // Both named as released and neither in scripts\: the one loaded first goes.
        EXPECT_EQ(lines[3], "warning: another copy of this plug-in is loaded: " + firstPath +
                                ". Two copies patch the same places of the game: delete " +
                                firstPath + " and keep " + plugin->path());
        // Its sites in one line, not one "held by" remark each.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("held by iii_kelvora"), std::string::npos) << line;
        const std::string list = LineMatching(
            lines, R"(53 sites held by the other copy before, now this copy's: 0x[0-9A-F]{6}(, 0x[0-9A-F]{6}){52})");
        EXPECT_NE(list.find("0x459A7C"), std::string::npos);
        EXPECT_LE(lines.size(), 92u);
        plugin.reset();
    }
    {
        const auto row = BeginRow("an inactive first copy in the game folder itself");
        const std::unique_ptr<LoadedPlugin> first =
            LoadCameraPlugin(std::string("bEnable=0\n"), {GameFolder(), {}, true});
        plugin = LoadCameraPlugin(FullIni);
        const std::vector<std::string> lines = Report();
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[3], "warning: another copy of this plug-in is loaded: iii_kelvora.asi. Two "
                            "copies patch the same places of the game: delete iii_kelvora.asi and "
                            "keep " + plugin->path());
        plugin.reset();
    }
    const auto row = BeginRow("the first copy's first frame");
    const std::unique_ptr<LoadedPlugin> first = LoadCameraPlugin(FullIni);
    const size_t firstLines = ReportLines(ReadFileBytes(first->reportPath()).value_or("")).size();
    plugin = LoadCameraPlugin(std::string("bEnable=1\nbProcess_FollowVeh=1\n"));
    // The first copy still draws the crosshair; at that first frame of its own it names the
    // copy that took the vehicle camera, the right stick and the aiming hook over, in one line.
    EnterHostSite(CrosshairSite, 0, {});
    const std::vector<std::string> firstReport =
        ReportLines(ReadFileBytes(first->reportPath()).value_or(""));
    ASSERT_GT(firstReport.size(), firstLines);
    EXPECT_TRUE(std::regex_match(
        firstReport[firstLines],
        std::regex(R"(first frame: another copy of this plug-in, .*\\iii_kelvora\.asi, took over 12 sites after start-up: 0x[0-9A-F]{6}(, 0x[0-9A-F]{6}){11})")))
        << firstReport[firstLines];
    plugin.reset();
}

// What Explorer and Notepad make of a player's files: a copy of the plug-in under another
// name (told by its version resource), and a settings file saved as iii_kelvora.ini.txt.
TEST_F(CameraReportTest, NamesACopyUnderAnotherNameAndASettingsFileSavedAsText) {
    {
        const auto row = BeginRow("\"iii_kelvora - Copy.asi\" loaded after the plug-in");
        const std::unique_ptr<LoadedPlugin> first = LoadCameraPlugin(FullIni, {GameFolder(), {}});
        plugin = LoadCameraPlugin(FullIni, {GameFolder(), {}, false, "iii_kelvora - Copy.asi"});
        const std::vector<std::string> lines = Report();
        ASSERT_GT(lines.size(), 3u);
        const std::string firstPath = first->path().substr(GameFolder().size());
        const std::string copyPath = plugin->path().substr(GameFolder().size());
        EXPECT_EQ(lines[0], "summary: active in game version 1.0; 1 warning; no other mods "
                            "loaded before it");
        // The copy named as released stays, whichever was loaded first.
        EXPECT_EQ(lines[3], "warning: another copy of this plug-in is loaded: " + firstPath +
                                ". Two copies patch the same places of the game: delete " +
                                copyPath + " and keep " + firstPath);
        plugin.reset();
    }
    struct Case {
        const char* name;
        std::optional<std::string> ini;
        const char* summary;
        const char* beside;  // what the warning adds about the file the plug-in reads
    };
    const Case cases[] = {
        {"beside iii_kelvora.ini", FullIni,
         "summary: active in game version 1.0; 1 warning; no other mods loaded before it",
         "; {folder}iii_kelvora.ini lies beside it too: make sure your settings are in that "
         "one, and delete the other"},
        {"instead of iii_kelvora.ini", std::nullopt,
         "summary: inactive: bEnable is not on (there is no settings file); 2 warnings; no "
         "other mods loaded before it",
         ""},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        plugin = LoadCameraPlugin(c.ini, {GameFolder(), [](const std::string& folder) {
                                              std::ofstream(folder + "iii_kelvora.ini.txt")
                                                  << "bEnable = 1\n";
                                          }});
        const std::vector<std::string> lines = Report();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.summary);
        const std::string folder = plugin->directory().substr(GameFolder().size());
        std::string beside = c.beside;
        if (const size_t at = beside.find("{folder}"); at != std::string::npos)
            beside.replace(at, 8, folder);
        const std::string expected =
            "warning: " + folder + "iii_kelvora.ini.txt is not read by the plug-in, which reads "
            "only " + folder + "iii_kelvora.ini: Notepad added \".txt\" to the name, and "
            "Explorer hides the last part of a name. Rename the file to " + folder +
            "iii_kelvora.ini (in Explorer: View > Show > File name extensions, then F2)" + beside;
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << "missing: " << expected;
        plugin.reset();
    }
}

TEST_F(CameraReportTest, AFolderNameTheCodePageCannotSpellFindsTheIniAndTakesTheReport) {
    const std::optional<UnspellableFolder> folder = UnspellableFolder::Make();
    if (!folder) GTEST_SKIP() << "the system code page can spell every folder name";
    plugin = LoadCameraPlugin(FullIni, {folder->path, {}});
    EXPECT_EQ(ReadBytes(CameraStepSite, 1), std::vector<uint8_t>{0xE8});  // active
    const std::vector<std::string> lines = Report();
    ASSERT_FALSE(lines.empty());
    ASSERT_GT(lines.size(), 1u);
    EXPECT_NE(lines[1].find("\\????\\simhost-"), std::string::npos) << lines[1];
    LineMatching(lines, R"(settings: .*\\\?\?\?\?\\simhost-\d+-\d+\\iii_kelvora\.ini)");
    LineMatching(lines, "ready");
    plugin.reset();
}

TEST_F(CameraReportTest, ASiteWhoseProtectionCannotBeChangedIsReportedWrittenOrNot) {
    // A CALL is written in two parts, the opcode byte and the displacement, each under its
    // own protection change.
    struct Case {
        const char* name;
        uint32_t pageProtection;
        uint32_t refusedFrom, refusedTo;  // the changes refused: those starting in this range
        const char* expectedRest;
        bool written;
    };
    const Case cases[] = {
        {"read-only code page", PAGE_EXECUTE_READ, OnFootCameraSite, OnFootCameraSite + 5,
         ": the page's protection could not be changed", false},
        {"page writable already", PAGE_EXECUTE_READWRITE, OnFootCameraSite, OnFootCameraSite + 5,
         " (protection not changed; the page was writable already)", true},
        {"writable page, refused for the displacement only", PAGE_EXECUTE_READWRITE,
         OnFootCameraSite + 1, OnFootCameraSite + 5,
         " (protection changed for the opcode byte, not for the displacement, whose page was "
         "writable already)",
         true},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Seam().failProtect = [&c](uint32_t address, uint32_t) {
            return address >= c.refusedFrom && address < c.refusedTo;
        };
        const std::vector<uint8_t> before = ReadBytes(OnFootCameraSite, 5);
        {
            HostPageProtection page({OnFootCameraSite}, c.pageProtection);
            plugin = LoadCameraPlugin(FullIni);
        }
        bool found = false;
        for (const SiteLine& site : SiteLines(Report())) {
            if (site.address != OnFootCameraSite) continue;
            found = true;
            EXPECT_EQ(site.before, before);
            EXPECT_EQ(site.rest, c.expectedRest) << site.line;
            if (c.written) {
                // The whole CALL into the plug-in, displacement included.
                EXPECT_EQ(site.after, ReadBytes(OnFootCameraSite, 5));
                EXPECT_EQ(site.after[0], 0xE8);
                EXPECT_TRUE(plugin->Contains(Rel32Target(OnFootCameraSite)));
            } else {
                EXPECT_TRUE(site.after.empty()) << site.line;
                EXPECT_EQ(ReadBytes(OnFootCameraSite, 5), before);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(CameraReportTest, AReportThatCannotBeWrittenChangesNothingElse) {
    // What a start with a report writes into the game.
    const HostSnapshot clean = SnapshotHost();
    LoadPlugin(FullIni);
    const std::map<uint32_t, std::string> withReport = WrittenCode(ChangedBytes(clean), plugin->module());
    plugin.reset();

    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> obstruct;  // in the plug-in's folder
    };
    const std::vector<Case> cases = {
        {"the file cannot be created",
         [](const std::string&) { Seam().failCreateFile = OpenedForWriting; }},
        {"the disk is full", [](const std::string&) { Seam().failWriteFile = true; }},
        {"a folder has the report's name",
         [](const std::string& folder) {
             CreateDirectoryA((folder + "iii_kelvora.log").c_str(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        const HostSnapshot start = SnapshotHost();
        plugin = LoadCameraPlugin(FullIni, {"", c.obstruct});
        EXPECT_EQ(WrittenCode(ChangedBytes(start), plugin->module()), withReport);
        EXPECT_TRUE(Seam().messageBoxes.empty());
        const std::optional<std::string> report = ReadFileBytes(plugin->reportPath());
        EXPECT_TRUE(!report || report->empty()) << *report;
        HostFrame();  // nothing to add to, and nothing goes wrong
        plugin.reset();
    }
}

TEST_F(CameraReportTest, APathLongerThanWindowsGivesWritesNoReportAndShowsNothing) {
    Seam().cutModulePaths = true;
    LoadPlugin(FullIni);
    EXPECT_EQ(plugin->attachResult(), TRUE);
    EXPECT_TRUE(WriteOpens().empty()) << WriteOpens()[0].path;
    EXPECT_TRUE(Seam().messageBoxes.empty());
    Seam().cutModulePaths = false;
    EXPECT_FALSE(ReadFileBytes(plugin->reportPath()).has_value());
}

TEST_F(CameraReportTest, BStartupReportOffWritesNoReportAndNoFirstFrameLine) {
    const HostSnapshot clean = SnapshotHost();
    LoadPlugin(FullIni);
    const std::map<uint32_t, std::string> withReport = WrittenCode(ChangedBytes(clean), plugin->module());
    plugin.reset();
    FillHostCodeWithPattern();
    PoseAsCameraBuild10();
    PlaceAllHostDoubles();
    ResetSeam();

    const HostSnapshot start = SnapshotHost();
    LoadPlugin("bStartupReport = 0\n" + FullIni);
    EXPECT_FALSE(ReadFileBytes(plugin->reportPath()).has_value());
    EXPECT_EQ(WrittenCode(ChangedBytes(start), plugin->module()), withReport);
    HostFrame();
    EXPECT_FALSE(ReadFileBytes(plugin->reportPath()).has_value());
    EXPECT_TRUE(WriteOpens().empty());
    EXPECT_EQ(Seam().fileWrites, 0);
}

// Runs the built settings inspector on a file and returns the lines it printed, those it
// wrapped joined again.
std::vector<std::string> InspectorOutput(const std::string& iniPath) {
    const std::string output =
        Unwrapped(RunProgram("\"" + DistPath("kelvora-ini.exe") + "\" \"" + iniPath + "\"").output);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST_F(CameraReportTest, TheInspectorAndTheReportGiveTheSameWarnings) {
    const std::string messy =
        "\xEF\xBB\xBF" "bEnable=1\nBENABLE=1\nbProcess_FollowPed = off\nfFOV = wide\n"
        "keyWalk = 12\nbEnable=0\n[Settings]\nModelID3 = 99999999999\n";
    // Beyond the 1 MiB the plug-in reads: the warning names the file's whole length.
    std::string huge = "bEnable=1\n";
    while (huge.size() < (size_t(1) << 20) + 5000) huge += "# a comment line that fills the file\n";
    // Saved by Notepad as "Unicode".
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("bEnable = 1\r\nfFOV = 70\r\n")) utf16 += std::string{c, '\0'};
    // Converted twice, with values players write; and a byte-order mark before a comment.
    const std::string crcrlf =
        "\xEF\xBB\xBF# settings\r\r\nbEnable = 1\r\r\nbDynamicFOV = 0x0\r\r\nfFOV = 72,5\r\r\n"
        "keyWalk = 112\r\r\nfRightStickVerticalSensitivity = 0\r\r\n"
        "fRightStickHorizontalSensitivity = 100\r\r\nx = 1\r\r\nx = 1\r\r\n";
    // Copied from a forum post, with its typography, saved by Notepad as UTF-8 and as ANSI
    // (Windows-1252): each character outside plain ASCII is named in the same ASCII words.
    auto forumCopy = [](const char* open, const char* close, const char* degree,
                        const char* space) {
        return "bEnable = 1\r\nbDynamicFOV = 0 // off\r\nbTorsoFix = " + std::string(open) + "0" +
               close + "\r\nfFOV = 75" + degree + "\r\nbNoAutoFoc" + space +
               "= 1\r\nkeyWalk = SHIFT\r\nModelID3 = 99999999999\r\n";
    };
    const std::vector<std::string> forumWarnings = {
        "warning: line 2: bDynamicFOV = 0 // off reads as on: the text after 0 is part of the "
        "value: put the comment on a line of its own, or after ; or #",
        "warning: line 3: bTorsoFix = ?0? reads as on: it holds curly quotes around 0 (remove "
        "them)",
        "warning: line 4: fFOV = \"75?\": the plug-in reads only the number at its start, 75, and "
        "ignores \"?\": the degree sign after 75 (remove it)",
        "warning: line 5: the key \"bNoAutoFoc?\" holds a non-breaking space after bNoAutoFoc "
        "(write an ordinary space instead), so it is not bNoAutoFoc: the plug-in ignores the line",
        "warning: line 6: keyWalk \"SHIFT\" is a key's name, but the plug-in reads a hexadecimal "
        "key code after the first two characters, so it gives no walk key: for Shift write 0x10",
        "warning: line 7: ModelID3 = \"99999999999\" is too large for a whole number (at most "
        "2147483647); the plug-in uses 1",
    };
    struct Case {
        const char* name;
        std::string text;
        size_t warnings;  // how many
        std::vector<std::string> reportWarnings = {};  // when given, all of them
    };
    const Case cases[] = {
        {"messy", messy, 7}, {"huge", huge, 1}, {"UTF-16", utf16, 1},
        {"CR CR LF", crcrlf, 5}, {"empty", "", 1},
        {"forum copy, UTF-8", forumCopy("\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\xB0", "\xC2\xA0"), 6,
         forumWarnings},
        {"forum copy, ANSI", forumCopy("\x93", "\x94", "\xB0", "\xA0"), 6, forumWarnings},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        LoadPlugin(c.text);
        const std::vector<std::string> report = Report();
        const std::string iniPath = plugin->directory() + "iii_kelvora.ini";
        const std::vector<std::string> inspector = InspectorOutput(iniPath);
        // The inspector also warns of a file that leaves the plug-in inactive: the report says
        // so in its summary.
        std::vector<std::string> inspectorWarnings = LinesStartingWith(inspector, "warning: ");
        std::erase_if(inspectorWarnings, [](const std::string& line) {
            return line.rfind("warning: with this file the camera plug-in stays inactive", 0) == 0;
        });
        EXPECT_EQ(LinesStartingWith(report, "warning: "), inspectorWarnings);
        EXPECT_EQ(LinesStartingWith(report, "note: "), LinesStartingWith(inspector, "note: "));
        EXPECT_EQ(LinesStartingWith(report, "warning: ").size(), c.warnings);
        if (!c.reportWarnings.empty()) {
            EXPECT_EQ(LinesStartingWith(report, "warning: "), c.reportWarnings);
            EXPECT_EQ(LinesStartingWith(report, "note: "),
                      std::vector<std::string>{
                          "note: fRightStickVerticalSensitivity and "
                          "fRightStickHorizontalSensitivity are not in the file, so both are 0 "
                          "and a gamepad's right stick does not turn the camera: this matters "
                          "only if you play with a pad (through GInput); the mouse is not "
                          "affected"});
        }
        // A missing stick sensitivity is one note, never a warning.
        for (const std::string& line : LinesStartingWith(report, "warning: "))
            EXPECT_EQ(line.find("Sensitivity is not"), std::string::npos) << line;
        // The inspector's verdict, and the report's last line when it says why the plug-in
        // stayed inactive.
        ASSERT_GE(inspector.size(), 2u);
        const std::string verdict = inspector[1];
        if (verdict.rfind("inactive: ", 0) == 0)
            EXPECT_EQ(report.back(), verdict + ", so nothing in the game was changed");
        else
            LineMatching(report, "ready");
    }
    // The settings rows say the same too, the model numbers aside (one line in the report).
    const auto row = BeginRow("settings rows of the CR CR LF file");
    LoadPlugin(crcrlf);
    const std::vector<std::string> inspector = InspectorOutput(plugin->directory() + "iii_kelvora.ini");
    const std::vector<std::string> report = Report();
    for (const std::string& row : inspector) {
        if (row.rfind("b", 0) != 0 && row.rfind("f", 0) != 0 && row.rfind("keyWalk", 0) != 0)
            continue;
        EXPECT_NE(std::find(report.begin(), report.end(), "  " + row), report.end()) << row;
    }
}

}  // namespace
