// The route guide's start-up report, gps.log beside the built plug-in, for both host builds
// and a host it does not know.
#include <cstdio>
#include <regex>

#include "tests/report/report_test_support.h"
#include "tests/route_guide/gps_host.h"
#include "simulated_host/other_mod.h"

namespace {

using namespace sim;
using namespace sim::gps;
using namespace sim::report;

template <class Host>
class GuideReportTest : public GuideHostTest<Host> {
protected:
    std::vector<std::string> Report() {
        const std::optional<std::string> text = ReadFileBytes(this->plugin->reportPath());
        EXPECT_TRUE(text.has_value()) << "no report at " << this->plugin->reportPath();
        return ReportLines(text.value_or(""));
    }
    void HostFrame() { EnterHostSite(Host::RadarDrawSite, this->RadarDrawThis, {}); }
};
TYPED_TEST_SUITE(GuideReportTest, Builds, BuildName);

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

TYPED_TEST(GuideReportTest, NamesTheBuildAndEverySiteWithItsBytes) {
    using Host = TypeParam;
    // The host's own calls at the three call sites, and code bytes at the NOP site.
    PokeBytes(Host::NopSite, {0x8B, 0x44, 0x24, 0x04, 0x50});
    const std::vector<uint8_t> drawBefore = Rel32Bytes(0xE8, Host::RadarDrawSite, Host::RadarDrawStep::address);
    PokeBytes(Host::RadarDrawSite, {drawBefore[0], drawBefore[1], drawBefore[2], drawBefore[3], drawBefore[4]});
    this->plugin = LoadRouteGuide({GameFolder(), {}});
    const std::vector<std::string> lines = this->Report();
    ASSERT_EQ(lines.size(), 10u);
    const bool build11 = std::string(Host::name) == "Build11";
    EXPECT_EQ(lines[0], build11 ? "summary: active in game version 1.1, the game as patched; no "
                                  "warnings; no other mods loaded before it"
                                : "summary: active in game version 1.0, the game as first "
                                  "released; no warnings; no other mods loaded before it");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(
        "gps " KELVORA_VERSION R"( \(route guide plug-in\), simhost-\d+-\d+\\gps\.asi, in simhost\.exe, started 2026-12-13 10:20:24)")))
        << lines[1];
    EXPECT_EQ(lines[2].rfind("system: Windows ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], build11 ? "game version: 1.1, the game as patched (signature 49 50 53 49 "
                                  "at 0x60F428)"
                                : "game version: 1.0, the game as first released (signature 52 "
                                  "6F 63 6B at 0x60F428)");
    // The bytes come last, under their heading.
    EXPECT_EQ(lines[4], "ready");
    EXPECT_EQ(lines[5], "details: the places of the game the plug-in wrote (address  bytes "
                        "before -> after)");
    struct Expected {
        uint32_t site;
        std::vector<uint8_t> before;
        const char* name;
    };
    const Expected expected[] = {
        {Host::RadarDrawSite, drawBefore, "radar draw call"},
        {Host::RadarFrameSite, std::vector<uint8_t>(5, HostCodeFill), "radar frame call"},
        {Host::ResetSite, std::vector<uint8_t>(5, HostCodeFill), "reset call"},
        {Host::NopSite, {0x8B, 0x44, 0x24, 0x04, 0x50}, "NOP patch"},
    };
    for (size_t i = 0; i < 4; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "  0x%06X  %s -> %s  (%s)", unsigned(expected[i].site),
                      Hex(expected[i].before).c_str(), Hex(ReadBytes(expected[i].site, 5)).c_str(),
                      expected[i].name);
        EXPECT_EQ(lines[6 + i], line);
    }
}

TYPED_TEST(GuideReportTest, AFolderNameTheCodePageCannotSpellTakesTheReport) {
    const std::optional<UnspellableFolder> folder = UnspellableFolder::Make();
    if (!folder) GTEST_SKIP() << "the system code page can spell every folder name";
    this->plugin = LoadRouteGuide({folder->path, {}});
    const std::vector<std::string> lines = this->Report();
    ASSERT_FALSE(lines.empty());
    ASSERT_GT(lines.size(), 4u);
    EXPECT_NE(lines[1].find("\\????\\simhost-"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[4], "ready");
    this->plugin.reset();
}

TYPED_TEST(GuideReportTest, AnotherModsHookIsNamedBeforeLoadAndWhenTakenAfter) {
    using Host = TypeParam;
    OtherMod otherMod;
    otherMod.TakeSite(Host::ResetSite);
    this->Load();
    const std::vector<std::string> atStart = this->Report();
    ASSERT_GT(atStart.size(), 8u);
    const std::optional<SiteLine> reset = ParseSiteLine(atStart[8]);
    ASSERT_TRUE(reset.has_value()) << atStart[8];
    EXPECT_EQ(reset->address, Host::ResetSite);
    EXPECT_EQ(reset->rest, "  held by othermod.asi before: its hook is replaced  (reset call)");

    otherMod.TakeSite(Host::RadarFrameSite);
    const std::vector<uint8_t> taken = ReadBytes(Host::RadarFrameSite, 5);
    this->HostFrame();
    this->HostFrame();
    const std::vector<std::string> lines = this->Report();
    ASSERT_GT(lines.size(), atStart.size() + 1);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "first frame: 0x%06X was taken over after start-up: it now holds %s, held by "
                  "othermod.asi",
                  unsigned(Host::RadarFrameSite), Hex(taken).c_str());
    EXPECT_EQ(lines[atStart.size()], expected);
}

class GuideReportUnknownTest : public SimHostTest {};

TEST_F(GuideReportUnknownTest, AnUnknownOrUnreadableSignatureIsReportedWithTheMessage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> signature;
        bool hidden;
        const char* build;
    };
    const Case cases[] = {
        {"unknown bytes", {0x47, 0x54, 0x41, 0x33}, false,
         "game version: unknown (47 54 41 33 at 0x60F428; 1.0 has \"Rock\", 1.1 \"IPSI\")"},
        {"unreadable", {0x52, 0x6F, 0x63, 0x6B}, true,
         "game version: unknown (unreadable at 0x60F428; 1.0 has \"Rock\", 1.1 \"IPSI\")"},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        PokeBytes(Build10::SignatureAddress, {c.signature[0], c.signature[1], c.signature[2], c.signature[3]});
        std::unique_ptr<LoadedPlugin> plugin;
        {
            std::optional<HostPageProtection> hidden;
            if (c.hidden) hidden.emplace(std::vector<uint32_t>{Build10::SignatureAddress}, PAGE_NOACCESS);
            plugin = LoadRouteGuide();
        }
        const std::vector<std::string> lines =
            ReportLines(ReadFileBytes(plugin->reportPath()).value_or(""));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "summary: inactive: the game is not version 1.0 or 1.1 (or not GTA "
                            "3); no warnings; no other mods loaded before it");
        EXPECT_EQ(lines[3], c.build);
        // The message box keeps its words; the report says what they mean.
        EXPECT_EQ(lines[4], "refused: nothing installed; message shown: \"Unknown GTA 3 "
                            "version\": the route guide works only in versions 1.0 and 1.1 of "
                            "the game; the game runs without it");
        ASSERT_EQ(Seam().messageBoxes.size(), 1u);
        EXPECT_EQ(Seam().messageBoxes[0].text, "Unknown GTA 3 version");
    }
}

TYPED_TEST(GuideReportTest, AReportThatCannotBeWrittenChangesNothingElse) {
    const HostSnapshot clean = SnapshotHost();
    this->Load();
    const ByteMap withReport = ChangedBytes(clean);
    const auto row = this->BeginRow("the report cannot be created");
    Seam().failCreateFile = [](const FileOpen&) { return true; };
    const HostSnapshot start = SnapshotHost();
    this->Load();
    EXPECT_EQ(ChangedBytes(start), withReport);
    EXPECT_TRUE(Seam().messageBoxes.empty());
    EXPECT_FALSE(ReadFileBytes(this->plugin->reportPath()).has_value());
    this->HostFrame();
}

}  // namespace
