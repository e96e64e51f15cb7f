// What the aiming and controls installers write into the host at process attach, for the
// edge configurations and with every option on: each site exactly, and no other host byte.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/aiming/aiming_scene.h"

namespace aiming_test {
namespace {

// Every boolean option but the torso fix off, the walk key and the torso fix as given.
std::vector<const char*> OnlyEnabled(const char* keyWalk, const char* torsoFix = "bTorsoFix=0") {
    return {"bProcess_FollowPed=0",
            "bProcess_FollowVeh=0",
            "bControlVehParts=0",
            "bForceAutoAim=0",
            torsoFix,
            "bNoAutoFoc=0",
            "bIVOnFootCamera=0",
            "bIVVehicleCamera=0",
            "bDynamicFOV=0",
            keyWalk};
}

// The installers of this part of the plug-in, as the list of sites names them.
const std::vector<std::string> AimingAndControlsInstallers = {
    "InstallAimingHook",   "InstallCrosshair", "InstallControlsPage",    "InstallPadOverrides",
    "InstallPlayerUpdateHook", "InstallTorsoFix", "InstallAimGuardHook"};

class InstallTest : public AimingTest {
protected:
    // A CALL or JMP at site aimed into the plug-in, as the patch the host now holds.
    Patch Rel32Patch(uint8_t opcode, uint32_t site) {
        EXPECT_EQ(At<uint8_t>(site), opcode) << std::hex << site;
        const uint32_t target = Rel32Target(site);
        EXPECT_TRUE(InsidePlugin(target)) << std::hex << site;
        return {site, Rel32Bytes(opcode, site, target)};
    }
    void ExpectOnlyChanges(const HostSnapshot& before, const std::vector<Patch>& patches) {
        EXPECT_EQ(ChangedBytes(before), ExpectedChanges(before, patches));
    }
};

TEST_F(InstallTest, EnabledWithEveryOtherOptionOffOnlyTheAimingHookIsWritten) {
    const HostSnapshot before = SnapshotHost();
    Load(OnlyEnabled("keyWalk="));
    ExpectOnlyChanges(before, {Rel32Patch(0xE8, CameraStepSite)});
    EXPECT_EQ(installProtects.size(), 4u);
    Pass();
    EXPECT_EQ(CameraStep::calls.size(), 1u);  // the host's step still runs
}

TEST_F(InstallTest, AWalkKeyAloneAddsTheTwentyTwoWalkCalls) {
    const HostSnapshot before = SnapshotHost();
    Load(OnlyEnabled("keyWalk=0x12"));
    std::vector<Patch> patches = {Rel32Patch(0xE8, CameraStepSite)};
    for (uint32_t site : JoinSites({SiteList(WalkAxisASites), SiteList(WalkAxisBSites)}))
        patches.push_back(Rel32Patch(0xE8, site));
    ExpectOnlyChanges(before, patches);
    EXPECT_EQ(patches.size(), 23u);
}

TEST_F(InstallTest, TorsoFixIsWrittenWithoutFollowPed) {
    const HostSnapshot before = SnapshotHost();
    Load(OnlyEnabled("keyWalk=", "bTorsoFix=1"));
    ExpectOnlyChanges(before, {Rel32Patch(0xE8, CameraStepSite), Rel32Patch(0xE9, TorsoRoutine)});
}

TEST_F(InstallTest, EveryOptionOnWritesEachAimingAndControlsSiteAndNothingElseOfItsOwn) {
    // Host bytes the installers set to 0 are non-zero before, so that their writes show.
    std::memset(Ptr<void>(HostControlsPageAddress), 0xCC, ControlsPageSize);
    const HostSnapshot before = SnapshotHost();
    Load({"bProcess_FollowPed=1", "bProcess_FollowVeh=1", "bControlVehParts=1", "bForceAutoAim=1",
          "bTorsoFix=1", "bNoAutoFoc=1", "bIVOnFootCamera=1", "bIVVehicleCamera=1", "bDynamicFOV=1",
          "keyWalk=0x12"});

    std::vector<Patch> patches = PatchesOf(plugin->module(), AimingAndControlsInstallers);
    EXPECT_EQ(patches.size(), 41u);
    patches.push_back({HostControlsPageAddress, ExpectedControlsPage()});

    // Our sites hold exactly the patches; any other change is a camera hook's.
    const ByteMap ours = ExpectedChanges(before, patches);
    const ByteMap changed = ChangedBytes(before);
    for (const auto& [address, value] : ours) {
        const auto found = changed.find(address);
        ASSERT_NE(found, changed.end()) << std::hex << address;
        EXPECT_EQ(found->second, value) << std::hex << address;
    }
    for (const auto& [address, value] : changed)
        if (!ours.count(address)) {
            EXPECT_EQ(InstallerWriting(address), "InstallCameraHooks") << std::hex << address;
        }

    // The branch bytes rewritten per pass are not written at start-up.
    for (uint32_t branch : {MouseAimBranchA, MouseAimBranchB, AimingBranch})
        EXPECT_EQ(changed.count(branch), 0u) << std::hex << branch;
}

}  // namespace
}  // namespace aiming_test
