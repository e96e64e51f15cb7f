// The settings file read beside the built plug-in, seen through what the plug-in then does:
// which host sites it patches, the field of view its camera uses, the walk key it asks for.
#include "simulated_host/kelvora_host.h"

namespace {

using namespace sim;
using namespace sim::kelvora;


class SettingsFileEffectTest : public KelvoraTest {
protected:
    // A CALL into the plug-in: another mod's CALL, or the host's own, is no patch of ours.
    bool Patched(uint32_t site) {
        return At<uint8_t>(site) == 0xE8 && plugin->Contains(Rel32Target(site));
    }
};

TEST_F(SettingsFileEffectTest, EnableSwitchAsWrittenInTheFile) {
    struct Case {
        const char* ini;
        bool enabled;
    };
    const Case cases[] = {
        {"bEnable=1\nbEnable=0\n", true},  // the first occurrence wins
        {"bEnable = 0 ; disabled\n", false},
        {"bEnable =\n", false},
        {"bEnable\n", false},
        {"BENABLE=1\n", false},
        {"bEnable=False\n", true},
        {"bEnable=no\n", false},
        {"bEnable=NO\n", false},
        {"bEnable=No\n", true},
        {"  # bEnable=1\n; bEnable=1\n", false},
        {"[Settings]\nbEnable 1\n", true},
        {"bEnable=0\r\nbEnable=1\r\n", false},
        // Converted twice: the CR left before each LF is line-end noise.
        {"bEnable=0\r\r\nbEnable=1\r\r\n", false},
        {"bEnable = 1\r\r\n", true},
        {"\xEF\xBB\xBF" "bEnable=1\n", false},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::PrintToString(std::string(c.ini)));
        LoadPlugin(c.ini);
        EXPECT_EQ(Patched(CameraStepSite), c.enabled);
    }
}

// Only the file's first MiB is read, and a line that limit cuts is dropped whole: a bEnable=1
// line that ends at the limit switches the plug-in on; one cut by it or beyond it does not.
TEST_F(SettingsFileEffectTest, OnlyTheFirstMebibyteOfTheFileIsRead) {
    constexpr size_t Limit = 1 << 20;
    std::string filler;  // 64-byte comment lines, 64 bytes short of the limit
    while (filler.size() < Limit - 64) filler += "#" + std::string(62, '-') + "\n";
    struct Case {
        const char* name;
        std::string ini;
        bool enabled;
    };
    const Case cases[] = {
        {"ends at the limit", filler + std::string(53, '#') + "\nbEnable=1\n", true},
        {"cut by the limit", filler + std::string(54, '#') + "\nbEnable=1\n", false},
        {"beyond the limit", filler + filler + "bEnable=1\n", false},
        {"exactly the limit, no last LF", filler + std::string(54, '#') + "\nbEnable=1", true},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        LoadPlugin(c.ini);
        EXPECT_EQ(Patched(CameraStepSite), c.enabled);
    }
}

TEST_F(SettingsFileEffectTest, FieldOfViewReachesTheCamera) {
    struct Case {
        const char* line;
        float fov;
        const char* dynamic = "bDynamicFOV=0";
    };
    // Missing, not a number, not above 0, or 180 and more with bDynamicFOV off: the game's
    // 70. With it on (the camera looks level here) every fFOV from 100 on gives 100.
    const Case cases[] = {{"fFOV = 70 degrees", 70.0f}, {"fFOV = abc", 70.0f},
                          {"fFOV = 1,5", 1.0f},         {"fFOV = 85.5", 85.5f},
                          {"# no fFOV", 70.0f},         {"fFOV = 0", 70.0f},
                          {"fFOV = 180", 70.0f},        {"fFOV = 179.5", 179.5f},
                          {"fFOV = 200", 100.0f, "bDynamicFOV=1"},
                          {"fFOV = 180", 100.0f, "bDynamicFOV=1"},
                          {"fFOV = 0", 70.0f, "bDynamicFOV=1"},
                          {"fFOV = 85.5", 85.5f, "bDynamicFOV=1"}};
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << c.line << ", " << c.dynamic);
        LoadPlugin(Ini({"bEnable=1", "bProcess_FollowPed=1", c.line, c.dynamic}));
        HostCam().pitch = 0.0f;
        HostCamera().zoomStep = 2.0f;
        HostCam().position = {3.0f, 4.0f, 2.0f};
        static const Vector3 target{0.0f, 0.0f, 0.0f};
        EnterHostSite(OnFootCameraSite, Addr(&HostCam()), {Addr(&target), Bits(0.0f), 0, 0});
        EXPECT_EQ(HostCam().fov, c.fov);
    }
}

TEST_F(SettingsFileEffectTest, WalkKeyAsWrittenInTheFile) {
    struct Case {
        const char* line;
        int key;  // 0: no walk key installed
    };
    const Case cases[] = {{"keyWalk = 0x12", 0x12}, {"keyWalk = \"0x12\"", 0x12},
                          {"keyWalk = VKA4", 0xA4}, {"keyWalk = 0x", 0},
                          {"keyWalk = 12", 0},      {"keyWalk = 0x0", 0},
                          {"keyWalk =", 0}};
    for (const Case& c : cases) {
        const auto row = BeginRow(c.line);
        LoadPlugin(Ini({"bEnable=1", c.line}));
        ASSERT_EQ(Patched(WalkAxisASites[0]), c.key != 0);
        if (c.key == 0) continue;
        Seam().keyStateQueries.clear();
        EnterHostSite(WalkAxisASites[0], HostPad0Address, {});
        EXPECT_EQ(Seam().keyStateQueries, std::vector<int>{c.key});
    }
}

}  // namespace
