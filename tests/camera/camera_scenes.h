// The scene of each camera, as its tests and the tables run on all three share it. Each
// gives the same few steps: Load (the settings lines), PoseCamera (last frame's camera and
// angles), Update (one call through the host's site) and the camera's pitch range.
#pragma once

#include "tests/camera/camera_test_support.h"

namespace camtest {

class FollowCameraTest : public CameraTest {
public:
    static constexpr const char* name = "FollowCamera";

protected:
    static constexpr float LowestPitch = -0.87266469f, HighestPitch = 1.3962634f;

    // The scene: pivot (10, 20, 5.55) after the raise, last frame's camera at
    // (13, 24, 7.75), so the offset is (3, 4, 2) long sqrt(29); zoom step 2.0.
    void SetUp() override {
        CameraTest::SetUp();
        cam.heightOffset = 0.5f;
        PoseCamera();
        cam.pitchRate = 0.7f;
        cam.headingRate = 0.7f;
        cam.target = &world.character->entity;
        MarkUpdateBytes();
    }
    void Load(std::initializer_list<const char*> lines) { LoadCameraPlugin(lines); }
    void PoseCamera() {
        cam.position = {13.0f, 24.0f, 7.75f};
        cam.front = {0.0f, 1.0f, 0.0f};
        cam.pitch = 0.1f;
        cam.heading = 1.0f;
    }
    // The host passes its second cam record; the first is the one to update.
    SiteResult Update() {
        return EnterCameraSite(OnFootCameraSite, HostTarget, HostHeading, Addr(&camera.cams[1]));
    }
};

class AimCameraTest : public CameraTest {
public:
    static constexpr const char* name = "AimCamera";

protected:
    static constexpr float LowestPitch = -1.7453294f, HighestPitch = 1.5707964f;

    // The character stands at (10, 20, 5) facing +y, so the shoulder point is
    // (10.5, 21, 5.1); pitch 0.2 sinks the pivot to (10.5, 21, 5.4513307); last frame's
    // camera is at (13, 24, 7.5); zoom step 2.0. The aim flag is the aiming hook's: the
    // scene loads the camera probe, which sets it as that hook would.
    void SetUp() override {
        CameraTest::SetUp();
        pivotsSeen.clear();
        ignoredAtPivot.clear();
        HostMatrix& placement = world.character->entity.placement;
        placement.position = {10.0f, 20.0f, 5.0f};
        placement.forward = {0.0f, 1.0f, 0.0f};
        cam.heightOffset = 0.5f;
        PoseCamera();
        cam.target = &world.character->entity;
        world.character->aimValue = 9.0f;
        CameraAimValue::answer = [](HostCameraObject*) { return 0.4f; };
        CamPivotRoutine::answer = [this](HostCamRecord*, const Vector3* pivot) {
            pivotsSeen.push_back(*pivot);
            ignoredAtPivot.push_back(HostIgnoredEntity());
        };
    }
    void Load(std::initializer_list<const char*> lines) {
        LoadProbe(lines);
        SetAimFlags(1, 0);
    }
    void PoseCamera() {
        cam.position = {13.0f, 24.0f, 7.5f};
        cam.front = {0.0f, 1.0f, 0.0f};
        cam.pitch = 0.2f;
        cam.heading = 1.0f;
    }
    SiteResult Update() { return EnterCameraSite(OnFootCameraSite, HostTarget, HostHeading); }
    std::vector<Vector3> pivotsSeen;
    std::vector<HostEntity*> ignoredAtPivot;
};

inline const Vector3 ShoulderPivot{10.5f, 21.0f, 5.4513307f};

constexpr int16_t VehicleModel = 90;

class VehicleCameraTest : public CameraTest {
public:
    static constexpr const char* name = "VehicleCamera";

protected:
    static constexpr float LowestPitch = -0.34906584f, HighestPitch = 1.3962634f;

    // A vehicle of model 90 with the box (-1, -2.5, -0.5)..(1, 2.5, 1), controlled by the
    // player: the box grows to 2.7 x 9.6 x 2.2 (diagonal 10.212248), the pivot is raised to
    // (10, 20, 6.2) and lifted by 0.67386128; orbit 1.0 + 10.212248 - 0.1 + 0.25. Last
    // frame's camera at (5, 12, 8), pitch 0.1, heading 1.0.
    void SetUp() override {
        CameraTest::SetUp();
        HostVehicle& vehicle = *world.vehicle;
        vehicle.entity.typeAndStatus = 0x12;  // kind 2 in the low bits
        UseModel(VehicleModel);
        world.vehicleCol->boxMin = {-1.0f, -2.5f, -0.5f};
        world.vehicleCol->boxMax = {1.0f, 2.5f, 1.0f};
        vehicle.entity.placement.forward = {0.0f, 1.0f, 0.0f};
        HostPlayerRecord0().controlledVehicle = world.vehicle;
        camera.vehicleDistance = 1.0f;
        camera.cams[0].handControlUntil = 11500;
        At<int32_t>(HostTimeMsAddress) = 10000;
        cam.target = &vehicle.entity;
        cam.stateWord = 3;
        PoseCamera();
        MarkUpdateBytes();
        GetPlayerHeading::answer = [] { return 0.5f; };
    }
    void Load(std::initializer_list<const char*> lines) { LoadCameraPlugin(lines); }
    void PoseCamera() {
        cam.position = {5.0f, 12.0f, 8.0f};
        cam.front = {0.0f, 1.0f, 0.0f};
        cam.pitch = 0.1f;
        cam.heading = 1.0f;
    }
    void UseModel(int16_t model) {
        world.vehicle->entity.modelIndex = model;
        At<HostModelInfo*>(HostModelInfoTableAddress + 4 * model) = world.vehicleModel;
    }
    SiteResult Update(uint32_t site = VehicleCameraSites[0]) {
        return EnterCameraSite(site, HostTarget, HostHeading, Addr(&camera.cams[2]));
    }
};

// Without input the vehicle camera sits here.
inline const Vector3 RestingPosition{3.8916211f, 10.486764f, 8.0081933f};
inline const Vector3 RaisedPivot{10.0f, 20.0f, 6.2f};

// The three cameras, for typed tests that run one table on each; the tests take the scene's
// name.
using Cameras = testing::Types<FollowCameraTest, AimCameraTest, VehicleCameraTest>;
struct CameraName {
    template <class Scene>
    static std::string GetName(int) {
        return Scene::name;
    }
};

}  // namespace camtest
