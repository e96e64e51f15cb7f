// With every option on, the camera plug-in writes exactly its sixty host sites, and nothing
// else; each group of CALLs reaches one routine of the plug-in, and no two groups share one.
#include <set>
#include <string>
#include <vector>

#include "simulated_host/guide_host.h"
#include "simulated_host/kelvora_host.h"

namespace {

using namespace sim;
using namespace sim::kelvora;

const std::string EveryOptionOn =
    "bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\n"
    "fRightStickVerticalSensitivity=1\nfRightStickHorizontalSensitivity=1\n"
    "bControlVehParts=1\nbForceAutoAim=1\nbTorsoFix=1\nbNoAutoFoc=1\nkeyWalk=0x12\n"
    "bIVOnFootCamera=1\nbIVVehicleCamera=1\nbDynamicFOV=1\nfFOV=70\n";

class AllSitesTest : public SimHostTest {};

TEST_F(AllSitesTest, EveryOptionOnWritesTheSixtySitesAndNothingElse) {
    // Host data that is not zero, so that writes of 0 show (the host's code is not).
    std::memset(Ptr<void>(HostControlsPageAddress), 0xCC, ControlsPageSize);
    PoseAsCameraBuild10();
    const HostSnapshot before = SnapshotHost();
    auto plugin = LoadCameraPlugin(EveryOptionOn);

    // Each group's sites reach one routine of the plug-in, no two groups the same one.
    std::vector<Patch> expected = PatchesOf(plugin->module());
    // The page's contents are checked by the controls page tests; here only its place.
    expected.push_back(
        {HostControlsPageAddress, ReadBytes(HostControlsPageAddress, ControlsPageSize)});
    EXPECT_EQ(expected.size(), 60u);

    const ByteMap changed = ChangedBytes(before);
    EXPECT_EQ(changed, ExpectedChanges(before, expected));

    // No write site overlaps another or the branch bytes the aiming hook rewrites each frame.
    std::set<uint32_t> covered;
    for (const Patch& patch : expected)
        for (uint32_t i = 0; i < patch.second.size(); ++i)
            EXPECT_TRUE(covered.insert(patch.first + i).second) << std::hex << patch.first + i;
    for (uint32_t branch : {MouseAimBranchA, MouseAimBranchB, AimingBranch})
        EXPECT_FALSE(covered.count(branch)) << std::hex << branch;
}

TEST_F(AllSitesTest, InstallersRunInReverseOrderOfRegistration) {
    PoseAsCameraBuild10();
    auto plugin = LoadCameraPlugin(EveryOptionOn);
    // Which installer each protection change served, in call order, repeats folded.
    std::vector<std::string> order;
    for (const ProtectCall& call : Seam().protectCalls) {
        const std::string installer = InstallerWriting(call.address);
        if (order.empty() || order.back() != installer) order.push_back(installer);
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "InstallAimGuardHook", "InstallTorsoFix", "InstallPlayerUpdateHook",
                         "InstallPadOverrides", "InstallControlsPage", "InstallCrosshair",
                         "InstallAimingHook", "InstallCameraHooks"}));
}

// Both plug-ins in one game of build 1.0: each writes its own sites, as the two lists give
// them, and no byte of the other's.
TEST_F(AllSitesTest, BothPlugInsSideBySideWriteTheirOwnSitesOnly) {
    using Guide = gps::Build10;
    PoseAsCameraBuild10();
    Guide::PoseAsBuild();
    std::memset(Ptr<void>(HostControlsPageAddress), 0xCC, ControlsPageSize);
    const HostSnapshot before = SnapshotHost();
    auto camera = LoadCameraPlugin(EveryOptionOn);
    auto guide = LoadRouteGuide();
    EXPECT_TRUE(Seam().messageBoxes.empty());

    std::vector<Patch> expected = PatchesOf(camera->module());
    expected.push_back(
        {HostControlsPageAddress, ReadBytes(HostControlsPageAddress, ControlsPageSize)});
    for (uint32_t site : {Guide::RadarDrawSite, Guide::RadarFrameSite, Guide::ResetSite}) {
        EXPECT_TRUE(guide->Contains(Rel32Target(site))) << std::hex << site;
        expected.push_back({site, Rel32Bytes(0xE8, site, Rel32Target(site))});
    }
    expected.push_back({Guide::NopSite, std::vector<uint8_t>(5, 0x90)});
    EXPECT_EQ(ChangedBytes(before), ExpectedChanges(before, expected));
}

}  // namespace
