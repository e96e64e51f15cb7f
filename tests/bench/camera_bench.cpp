// The three cameras, one update per frame, entered at the routine the host's patched call
// reaches, with every host double answering at once. Each scene is checked by one update:
// the lines of sight its camera tests and a finite camera position.
#include <cmath>
#include <memory>
#include <string>

#include "simulated_host/fake_ginput/fake_ginput.h"
#include "simulated_host/kelvora_host.h"
#include "tests/bench/frame_bench.h"

namespace {

using namespace sim;
using namespace sim::kelvora;

constexpr uint32_t TargetPointAddress = 0x9F6000;
constexpr DWORD LiveSettingsSecond = 1000;
constexpr uint32_t PartFrameAddress = 0x9F6200;

using CameraEntry = void(__thiscall*)(void*, const Vector3*, float, float, float);

std::shared_ptr<LoadedPlugin> Load(const std::string& path, const std::string& ini) {
    return std::make_shared<LoadedPlugin>(path, ini);
}

HostWorld PoseHost() {
    PoseAsCameraBuild10();
    PlaceAllHostDoubles();
    HostWorld world = BuildHostWorld();
    HostCameraObject& camera = HostCamera();
    camera.zoomStep = 2.0f;
    camera.mouseSensitivityX = 0.0025f;
    camera.mouseSensitivityY = 0.0025f;
    HostCamRecord& cam = HostCam();
    cam.position = {13.0f, 24.0f, 7.75f};
    cam.front = {0.0f, 1.0f, 0.0f};
    cam.pitch = 0.1f;
    cam.heading = 1.0f;
    world.character->entity.placement.forward = {0.0f, 1.0f, 0.0f};
    At<Vector3>(TargetPointAddress) = {10.0f, 20.0f, 5.0f};
    // The mouse moves in every frame.
    At<float>(HostMouseDeltaXAddress) = 3.0f;
    At<float>(HostMouseDeltaYAddress) = -1.0f;
    return world;
}

// The frame, after one update that must test sightLines lines of sight and leave the camera
// somewhere finite.
std::function<void()> Frame(const char* name, std::shared_ptr<LoadedPlugin> plugin,
                            uint32_t site, size_t sightLines) {
    const auto entry = reinterpret_cast<CameraEntry>(uintptr_t(Rel32Target(site)));
    std::function<void()> frame = [plugin, entry] {
        entry(&HostCam(), Ptr<Vector3>(TargetPointAddress), 0.25f, 0.0f, 0.0f);
    };
    LineOfSight::calls.clear();
    frame();
    const Vector3 p = HostCam().position;
    if (LineOfSight::calls.size() != sightLines || !std::isfinite(p.x + p.y + p.z))
        bench::Fail(std::string(name) + " scene: " + std::to_string(LineOfSight::calls.size()) +
                    " lines of sight, not " + std::to_string(sightLines) +
                    ", or no finite camera position");
    return frame;
}

const char* const FollowIni =
    "bEnable=1\nbProcess_FollowPed=1\nfFOV=70\nbIVOnFootCamera=1\nbDynamicFOV=1\n";

bench::Registration followCamera(bench::FollowCameraFrame, [] {
    const HostWorld world = PoseHost();
    HostCam().target = &world.character->entity;
    auto plugin = Load(DistPath("iii_kelvora.asi"), FollowIni);
    return Frame("follow camera", plugin, OnFootCameraSite, 2);
});

// With bLiveSettings on, a second of real time passes before every frame: each makes one
// look at the file, which has not changed.
bench::Registration followCameraWithLook(bench::FollowCameraWithLook, [] {
    const HostWorld world = PoseHost();
    HostCam().target = &world.character->entity;
    auto plugin = Load(DistPath("iii_kelvora.asi"), std::string(FollowIni) + "bLiveSettings=1\n");
    std::function<void()> frame = Frame("follow camera with a look", plugin, OnFootCameraSite, 2);
    Seam().fileAttributeQueries.clear();
    Seam().tickCount += LiveSettingsSecond;
    frame();
    if (Seam().fileAttributeQueries.size() != 1)
        bench::Fail("follow camera with a look: " +
                    std::to_string(Seam().fileAttributeQueries.size()) + " looks, not 1");
    return [frame] {
        Seam().tickCount += LiveSettingsSecond;
        frame();
    };
});

// A save before every second frame: one frame's look finds the file changed, the next takes
// it up (the file as saved, read and described for the report, the fields set): two frames.
bench::Registration followCameraLookAndReload(
    bench::FollowCameraLookAndReload,
    [] {
        const HostWorld world = PoseHost();
        HostCam().target = &world.character->entity;
        const std::string ini = std::string(FollowIni) + "bLiveSettings=1\n";
        auto plugin = Load(DistPath("iii_kelvora.asi"), ini);
        std::function<void()> frame = Frame("follow camera, reload", plugin, OnFootCameraSite, 2);
        const std::function<void()> twoFrames = [frame] {
            Seam().fileTimeShift += 10'000'000;
            Seam().tickCount += LiveSettingsSecond;
            frame();
            Seam().tickCount += LiveSettingsSecond;
            frame();
        };
        const size_t opens = Seam().fileOpens.size();
        twoFrames();
        if (Seam().fileOpens.size() <= opens)
            bench::Fail("follow camera, reload: the saved file was not read");
        return twoFrames;
    },
    0, true);

// A pad's right stick held over through the stand-in GInput, the host's clock stepping 17 ms a
// frame (60 frames a second): the follow camera turns by the stick in every frame, per frame
// or, with bFpsIndependentStick, per second. GInput goes with the frame.
std::function<void()> FollowCameraWithStick(const char* name, bool perSecond) {
    struct PadInUse {
        std::shared_ptr<LoadedPlugin> plugin;
        ~PadInUse() {
            plugin.reset();
            while (HMODULE module = GetModuleHandleA("GInputIII.asi")) FreeLibrary(module);
        }
    };
    const HostWorld world = PoseHost();
    HostCam().target = &world.character->entity;
    const HMODULE ginput = LoadLibraryA(SimulatedHostPath("GInputIII.asi").c_str());
    const auto control = reinterpret_cast<FakeGInputControlBlockFn>(
        reinterpret_cast<void*>(GetProcAddress(ginput, "FakeGInputControlBlock")));
    if (control == nullptr) bench::Fail(std::string(name) + ": no stand-in GInput");
    control()->padActive = 1;
    PadRightStickX::answer = [](HostPad*) { return 64; };
    PadRightStickY::answer = [](HostPad*) { return -32; };
    auto pad = std::make_shared<PadInUse>();
    pad->plugin = Load(DistPath("iii_kelvora.asi"),
                       std::string(FollowIni) + "fRightStickVerticalSensitivity=1\n"
                       "fRightStickHorizontalSensitivity=1\nbFpsIndependentStick=" +
                           (perSecond ? "1\n" : "0\n"));
    const std::function<void()> frame = Frame(name, pad->plugin, OnFootCameraSite, 2);
    const float heading = HostCam().heading;
    frame();
    if (HostCam().heading == heading) bench::Fail(std::string(name) + ": the stick does not turn");
    return [pad, frame] {
        At<int32_t>(HostTimeMsAddress) += 17;
        frame();
    };
}

bench::Registration followCameraStickPerFrame(bench::FollowCameraStickPerFrame, [] {
    return FollowCameraWithStick(bench::FollowCameraStickPerFrame, false);
});
bench::Registration followCameraStickPerSecond(bench::FollowCameraStickPerSecond, [] {
    return FollowCameraWithStick(bench::FollowCameraStickPerSecond, true);
});

bench::Registration aimCamera("aim camera update", [] {
    const HostWorld world = PoseHost();
    HostCam().target = &world.character->entity;
    auto probe = Load(SimulatedHostPath("camera_probe.dll"),
                      "bEnable=1\nbProcess_FollowPed=1\nfFOV=70\n");
    probe->Export<void (*)()>("CameraProbeAttach")();
    probe->Export<void (*)(uint8_t, uint8_t)>("CameraProbeSetAimFlags")(1, 0);
    return Frame("aim camera", probe, OnFootCameraSite, 3);
});

bench::Registration vehicleCamera("vehicle camera update", [] {
    const HostWorld world = PoseHost();
    HostVehicle& vehicle = *world.vehicle;
    vehicle.entity.typeAndStatus = 2;
    vehicle.entity.modelIndex = 97;  // the firetruck: its cannon is aimed too
    vehicle.entity.movement = 0.5f;
    vehicle.entity.placement.forward = {0.0f, 1.0f, 0.0f};
    vehicle.partFrame = Ptr<uint8_t>(PartFrameAddress);
    At<HostModelInfo*>(HostModelInfoTableAddress + 4 * 97) = world.vehicleModel;
    world.vehicleCol->boxMin = {-1.0f, -2.5f, -0.5f};
    world.vehicleCol->boxMax = {1.0f, 2.5f, 1.0f};
    HostPlayerRecord0().controlledVehicle = world.vehicle;
    HostCam().target = &vehicle.entity;
    HostCam().stateWord = 3;
    At<int32_t>(HostTimeMsAddress) = 20000;  // past the hand-control stamp: it trails
    auto plugin = Load(DistPath("iii_kelvora.asi"),
                       "bEnable=1\nbProcess_FollowVeh=1\nfFOV=70\nbControlVehParts=1\n"
                       "bIVVehicleCamera=1\nbDynamicFOV=1\n");
    std::function<void()> frame = Frame("vehicle camera", plugin, VehicleCameraSites[0], 1);
    if (vehicle.partHeading == 0.0f) bench::Fail("vehicle camera scene: the cannon is not aimed");
    return frame;
});

}  // namespace
