// Aiming on foot, per frame: the aiming hook's pass (with its six protection changes), the
// crosshair draw and twenty of the host's pad queries answered by the overrides.
#include <windows.h>

#include <memory>
#include <vector>

#include "tests/bench/frame_bench.h"
#include "simulated_host/kelvora_host.h"

namespace {

using namespace sim;
using namespace sim::kelvora;

// Fire, then right stick x and y, then six walk axis a and two walk axis b queries.
std::vector<uint32_t> PadQuerySites() {
    std::vector<uint32_t> sites;
    for (const std::vector<uint32_t>& group :
         {SiteList(FireHeldSites), SiteList(FirePressedSites), SiteList(RightStickXSites),
          SiteList(RightStickYSites)})
        sites.insert(sites.end(), group.begin(), group.end());
    sites.insert(sites.end(), WalkAxisASites, WalkAxisASites + 6);
    sites.insert(sites.end(), WalkAxisBSites, WalkAxisBSites + 2);
    return sites;
}

// The player on foot aiming a gun (weapon type 4) with the mouse, the crosshair on screen;
// one pass is made to check that it aims.
std::shared_ptr<LoadedPlugin> AimingScene() {
    PoseAsCameraBuild10();
    PlaceAllHostDoubles();
    HostWorld world = BuildHostWorld();
    std::shared_ptr<LoadedPlugin> plugin = LoadCameraPlugin(
        std::string("bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nkeyWalk=0x12\n"));
    world.character->currentWeaponSlot = 3;
    world.character->weapons[3].type = 4;
    HostCam().mode = 4;
    HostPad0().walkAPlus = 255;
    At<int32_t>(HostViewWidthAddress) = 640;
    At<int32_t>(HostViewHeightAddress) = 480;
    At<float>(HostHudScaleAddress) = 1.0f;
    PadAimHeld::answer = [](HostPad*) { return 1; };
    GetPad::answer = [](int32_t) { return &HostPad0(); };
    EnterHostSite(CameraStepSite, HostCameraAddress, {});
    if (At<uint8_t>(AimingBranch) != 0x75) bench::Fail("aiming scene: the pass does not aim");
    return plugin;
}

bench::Registration aimingPass(
    "aiming pass",
    [] {
        return std::function<void()>([plugin = AimingScene(), pass = CopyHostSite(CameraStepSite)] {
            EnterHostSite(pass, HostCameraAddress, {});
        });
    },
    bench::AimingPassProtectionChanges);

bench::Registration aimingFrame(
    "aiming + crosshair + 20 pads",
    [] {
        std::shared_ptr<LoadedPlugin> plugin = AimingScene();
        std::vector<CopiedSite> padQueries;
        for (uint32_t site : PadQuerySites()) padQueries.push_back(CopyHostSite(site));
        if (padQueries.size() != 20) bench::Fail("aiming scene: not 20 pad queries");
        EnterHostSite(CrosshairSite, 0, {});
        if (SubmitVertices2D::calls.size() != 1)
            bench::Fail("aiming scene: the crosshair is not drawn");
        return std::function<void()>([plugin, padQueries, pass = CopyHostSite(CameraStepSite),
                                      crosshair = CopyHostSite(CrosshairSite)] {
            EnterHostSite(pass, HostCameraAddress, {});
            EnterHostSite(crosshair, 0, {});
            for (CopiedSite query : padQueries) EnterHostSite(query, HostPad0Address, {});
        });
    },
    bench::AimingPassProtectionChanges);

// What the six protection changes of a pass cost by themselves, for comparison.
bench::Registration protectionChanges(
    "six protection changes alone",
    [] {
        return std::function<void()>([] {
            for (uint32_t address : {MouseAimBranchA, MouseAimBranchB, AimingBranch}) {
                DWORD old = 0;
                VirtualProtect(Ptr<void>(address), 1, PAGE_EXECUTE_READWRITE, &old);
                VirtualProtect(Ptr<void>(address), 1, old, &old);
            }
        });
    },
    0, true);

}  // namespace
