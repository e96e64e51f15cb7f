// The vehicle camera, entered through the host's three vehicle camera calls. Expected
// numbers are worked by hand from the vehicle camera's steps for its scene
// (camera_scenes.h).
#include <cmath>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

TEST_F(VehicleCameraTest, OrbitsBehindThePivotSizedByTheVehiclesBox) {
    Load({"fFOV=70"});
    Mouse(10.0f, -4.0f);
    std::vector<Vector3> pivotsSeen;
    std::vector<HostEntity*> ignoredAtPivot;
    CamPivotRoutine::answer = [&](HostCamRecord*, const Vector3* pivot) {
        pivotsSeen.push_back(*pivot);
        ignoredAtPivot.push_back(HostIgnoredEntity());
    };
    for (uint32_t site : VehicleCameraSites) {
        PoseCamera();
        MarkUpdateBytes();
        sightCalls.clear();
        CallLog().clear();
        Update(site);

        EXPECT_EQ(ReadBytes(Addr(&cam), 2), (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(cam.clearedC, 0);
        EXPECT_EQ(cam.fov, 70.0f);
        EXPECT_NEAR(cam.vehicleDistance, 11.112248, 2e-5);
        EXPECT_EQ(cam.vehicleNearDistance, 3.5f);  // 0.6 x 10.212248 held at 3.5
        // The look point is the camera with its height mirrored about the pivot; 0x7C and
        // 0x8C take all three components.
        ExpectFrame(cam, {.pitch = 0.135f,
                          .heading = 0.9453125f,
                          .pivot = RaisedPivot,
                          .position = {3.4080513f, 10.872663f, 8.4031097f},
                          .lookPoint = {3.4080513f, 10.872663f, 3.9968903f},
                          .orbitDistance = 11.472391f,
                          .distance = 11.472391f,
                          .front = {0.57459239f, 0.7955915f, -0.19203579f},
                          .up = {0.11243495f, 0.15567956f, 0.98138792f}});

        ASSERT_EQ(sightCalls.size(), 1u);
        const std::array<bool, 7> flags{1, 0, 0, 1, 1, 1, 1};
        EXPECT_EQ(sightCalls[0].flags, flags);
        ExpectNear(sightCalls[0].start, RaisedPivot, 1e-6, "sight start");
        ExpectNear(sightCalls[0].end, cam.position, 0, "sight end");
        EXPECT_EQ(sightCalls[0].presetHitEntity, nullptr);
        EXPECT_EQ(sightCalls[0].ignoredEntity, &world.vehicle->entity);
        EXPECT_EQ(HostIgnoredEntity(), nullptr);
        ExpectNear(pivotsSeen.back(), RaisedPivot, 1e-6, "pivot routine");
        EXPECT_EQ(ignoredAtPivot.back(), &world.vehicle->entity);
        EXPECT_EQ(std::get<0>(CamPivotRoutine::calls.back()), &cam);
        EXPECT_EQ(std::get<0>(SetNearClip::calls.back()), Ptr<void>(RenderCameraHandle));
        EXPECT_EQ(std::get<1>(SetNearClip::calls.back()), 0.05f);
        EXPECT_EQ(CallLog(), (std::vector<uint32_t>{SetNearClip::address,
                                                    CamPivotRoutine::address,
                                                    LineOfSight::address, NormaliseVector::address,
                                                    NormaliseVector::address,
                                                    NormaliseVector::address}));
    }
}

TEST_F(VehicleCameraTest, WithoutAControllingPlayerTheBoxIsNotEnlarged) {
    struct Case {
        bool hostKnowsTheDriver;  // HostGetPlayerVehicle answers the vehicle
    };
    for (const Case c : {Case{false}, Case{true}}) {
        const auto row = BeginRow(c.hostKnowsTheDriver ? "the host knows the driver"
                                                       : "no driver at all");
        Load({"fFOV=70"});
        HostPlayerRecord0().controlledVehicle = nullptr;
        HostVehicle* driven = c.hostKnowsTheDriver ? world.vehicle : nullptr;
        GetPlayerVehicle::answer = [driven] { return driven; };
        PoseCamera();
        Update();
        // Box 2 x 5 x 1.5: diagonal 5.5901699, pivot (10, 20, 5.5), same lift.
        EXPECT_NEAR(cam.vehicleDistance, 6.4901699, 2e-5);
        EXPECT_NEAR(cam.vehicleNearDistance, 3.354102, 2e-5);
        ExpectNear(cam.pivot, {10.0f, 20.0f, 5.5f}, 1e-6, "pivot");
        ExpectNear(cam.position, {6.3764641f, 14.356677f, 6.8467555f}, 2e-5, "position");
        ExpectNear(cam.lookPoint, {6.3764641f, 14.356677f, 4.1532445f}, 2e-5, "look point");
    }
}

TEST_F(VehicleCameraTest, TargetsThatAreNoUsableVehicleLeaveTheCameraAlone) {
    struct Case {
        const char* what;
        uint8_t kind;
        HostEntity* target;
        HostModelInfo* modelInfo;
        HostColModel* colModel;
        int16_t model;
    };
    const Case cases[] = {
        {"a character", 0x13, &world.vehicle->entity, world.vehicleModel, world.vehicleCol, 90},
        {"no target", 0x12, nullptr, world.vehicleModel, world.vehicleCol, 90},
        {"no model info", 0x12, &world.vehicle->entity, nullptr, world.vehicleCol, 90},
        {"no collision model", 0x12, &world.vehicle->entity, world.vehicleModel, nullptr, 90},
        {"a negative model", 0x12, &world.vehicle->entity, world.vehicleModel, world.vehicleCol,
         -2},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.what);
        Load({"fFOV=70"});
        cam.stateWord = 0;  // would raise the place-behind request
        world.vehicle->entity.typeAndStatus = c.kind;
        world.vehicle->entity.modelIndex = c.model;
        At<HostModelInfo*>(HostModelInfoTableAddress + 4 * VehicleModel) = c.modelInfo;
        world.vehicleModel->colModel = c.colModel;
        cam.target = c.target;
        MarkUpdateBytes();
        At<Vector3>(TargetPointAddress) = HostTarget;
        const HostSnapshot before = SnapshotHost();
        CallLog().clear();
        Update();
        ByteMap expected;
        expected[Addr(&cam)] = 0;
        expected[Addr(&cam) + 1] = 0;
        expected[Addr(&cam) + 4] = 0;
        EXPECT_EQ(ChangedBytes(before), expected);
        EXPECT_TRUE(CallLog().empty());
    }
}

// The requests are honoured in the order adopt (0x6A), place behind (0x4E, raised by the
// camera itself while the state word is not 3), place in front (0x4F): with two or three
// raised at once the last one's angles stand.
TEST_F(VehicleCameraTest, UntilTheStateWordReadsThreeTheOrbitIsHeldBehindTheVehicle) {
    // Adopt, behind, in front, the target heading; the heading, pitch and reset flag left; the
    // state word.
    ExpectPlacementRequests(
        {
            {0, 0, 0, 0.25f, 0.25f, 0.0f, 1, 0},        // place behind: the target's heading
            {0, 0, 0, 0.25f, 1.0f, 0.1f, 0, 3},
            {1, 0, 0, 0.25f, -2.0f, 0.1f, 0, 3},        // adopt the host's heading
            {0, 0, 1, 0.25f, 3.39159274f, 0.0f, 0, 3},  // place in front: heading + pi
            {0, 0, 1, 0.25f, 3.39159274f, 0.0f, 1, 7},
            // + pi in double: 4.1415925, where the float sum gives 4.14159298.
            {0, 0, 1, 1.0f, 4.1415925f, 0.0f, 0, 3},
            {1, 1, 0, 0.25f, 0.25f, 0.0f, 1, 3},        // the adopted -2 gives way to behind
            {1, 0, 0, 0.25f, 0.25f, 0.0f, 1, 0},        // likewise to the behind it raises
            {1, 0, 1, 0.25f, 3.39159274f, 0.0f, 0, 3},
            {0, 1, 1, 0.25f, 3.39159274f, 0.0f, 1, 3},
            {1, 1, 1, 0.25f, 3.39159274f, 0.0f, 1, 3},
        },
        VehicleCameraSites[0], Addr(&camera.cams[2]), [this] { Load({"fFOV=70"}); },
        RestingPosition, 3e-5);  // this frame's angles
}

TEST_F(VehicleCameraTest, WithAPadAMovingVehicleDragsTheOrbitBehindIt) {
    struct Case {
        const char* autoFocus;
        float movement;
        uint8_t lock07, behind, inFront;  // hold back only the trailing without a pad
        bool trails;
        float heading, pitch;
    };
    // Trailing from the pivot's offset to last frame's camera (5, 8, 1.1261387) gives
    // heading 1.012197 and pitch 0.1109548; a placement request then sets both anew.
    const Case cases[] = {
        {"bNoAutoFoc=0", 0.11f, 0, 0, 0, true, 1.012197f, 0.1109548f},
        {"bNoAutoFoc=0", 0.1f, 0, 0, 0, false, 1.0f, 0.1f},
        {"bNoAutoFoc=1", 0.11f, 0, 0, 0, false, 1.0f, 0.1f},
        {"bNoAutoFoc=0", 0.11f, 1, 0, 0, true, 1.012197f, 0.1109548f},
        {"bNoAutoFoc=0", 0.11f, 0, 1, 0, true, 0.25f, 0.0f},
        {"bNoAutoFoc=0", 0.11f, 0, 0, 1, true, 3.39159274f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << c.autoFocus << ", movement " << c.movement << ", cam byte 0x07 "
                                  << int(c.lock07) << ", behind " << int(c.behind)
                                  << ", in front " << int(c.inFront));
        LoadFakeGInput().padActive = 1;
        Load({"fFOV=70", c.autoFocus});
        world.vehicle->entity.movement = c.movement;
        cam.inputLock[0] = c.lock07;
        camera.placeBehindRequest = c.behind;
        camera.placeInFrontRequest = c.inFront;
        Update();
        EXPECT_NEAR(cam.heading, c.heading, 2e-6);
        EXPECT_NEAR(cam.pitch, c.pitch, 2e-6);
        ASSERT_EQ(AngleOfVector::calls.size(), c.trails ? 2u : 0u);
        if (c.trails) {
            EXPECT_EQ(AngleOfVector::calls[0], std::make_tuple(5.0f, 8.0f));
            EXPECT_NEAR(std::get<0>(AngleOfVector::calls[1]), 10.107842, 2e-5);
            EXPECT_NEAR(std::get<1>(AngleOfVector::calls[1]), 1.1261387, 2e-6);
        }
    }
}

TEST_F(VehicleCameraTest, WithoutAPadTrailingWaitsForTheHandControlStamp) {
    // A row names what it changes from a vehicle moving at 0.5, controlled by the player,
    // 1 ms after the stamp, no lock, no request.
    struct Case {
        const char* name;
        int32_t now = 11501, stamp = 11500;
        uint8_t lock07 = 0, behind = 0, inFront = 0;
        float movement = 0.5f;
        bool controlled = true;
        bool trails;
    };
    const Case cases[] = {
        {.name = "within 1500 ms of the last camera input", .now = 10000, .trails = false},
        {.name = "at the stamp", .now = 11500, .trails = false},
        {.name = "past the stamp", .trails = true},
        {.name = "cam byte 0x07", .lock07 = 1, .trails = false},
        {.name = "place-behind request", .behind = 1, .trails = false},
        {.name = "place-in-front request", .inFront = 1, .trails = false},
        {.name = "moving at 0.1: only above it", .movement = 0.1f, .trails = false},
        {.name = "moving at 0.11", .movement = 0.11f, .trails = true},
        {.name = "no controlled vehicle", .controlled = false, .trails = false},
        {.name = "signed: the clock behind the stamp",
         .now = -2147483647,
         .stamp = 2147483647,
         .trails = false},
        {.name = "signed: the clock past a negative stamp", .now = 5, .stamp = -5, .trails = true},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        At<int32_t>(HostTimeMsAddress) = c.now;
        camera.cams[0].handControlUntil = c.stamp;
        cam.inputLock[0] = c.lock07;
        camera.placeBehindRequest = c.behind;
        camera.placeInFrontRequest = c.inFront;
        world.vehicle->entity.movement = c.movement;
        HostPlayerRecord0().controlledVehicle = c.controlled ? world.vehicle : nullptr;
        Update();
        EXPECT_EQ(AngleOfVector::calls.size(), c.trails ? 2u : 0u);
        if (c.trails) {
            EXPECT_NEAR(cam.heading, 1.012197, 2e-6);
        }
    }
}

TEST_F(VehicleCameraTest, ListedModelsIgnoreTheStickButNotTheMouse) {
    struct Case {
        const char* list;
        int16_t model;
        bool controlled;
        bool stick;
    };
    const Case cases[] = {
        {"ModelID5=90", 90, true, false},
        {"ModelID20=90", 90, true, false},
        {"ModelID5=90", 91, true, true},
        {"ModelID5=90", 90, false, true},  // no controlled vehicle: the stick is allowed
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << c.list << ", model " << c.model
                                                     << (c.controlled ? ", controlled" : ""));
        UsePadStick(64, -32);
        Load({"fFOV=70", c.list, "fRightStickVerticalSensitivity=1",
              "fRightStickHorizontalSensitivity=1"});
        UseModel(c.model);
        HostPlayerRecord0().controlledVehicle = c.controlled ? world.vehicle : nullptr;
        Mouse(0.0f, -4.0f);
        Update();
        // Mouse: + 0.035; stick: pitch + 32 x 0.5 x 0.875 / 1280, heading - 64 x 0.5 x
        // 0.875 / 1280.
        EXPECT_NEAR(cam.pitch, c.stick ? 0.1459375 : 0.135, 1e-6);
        EXPECT_NEAR(cam.heading, c.stick ? 0.978125 : 1.0, 1e-6);
        EXPECT_EQ(PadRightStickY::calls.empty(), !c.stick);
    }
}

TEST_F(VehicleCameraTest, PitchStaysBetweenMinus20And80Degrees) {
    Load({"fFOV=70"});
    ExpectPitchLimits({{-1000.0f, 1.3962634f, {8.9339654f, 18.339749f, 18.063491f}},
                       {1000.0f, -0.34906584f, {4.2311814f, 11.015597f, 2.9877439f}}},
                      [this] {
                          PoseCamera();
                          Update();
                      });
}

// A NaN mouse reading makes one frame NaN; the next frame, with finite input, writes
// everything finite again, the aimed part of the fire truck included (it adds the front
// the NaN frame left, which keeps the one before).
TEST_F(VehicleCameraTest, AFrameOfNaNInputLeavesNothingNonFiniteBehind) {
    UseModel(97);
    LoadCameraPlugin({"fFOV=70", "bDynamicFOV=1", "bControlVehParts=1"});
    ExpectRecoveryFromANaNFrame([this] { Update(); });
    EXPECT_TRUE(std::isfinite(world.vehicle->partHeading)) << world.vehicle->partHeading;
    EXPECT_TRUE(std::isfinite(world.vehicle->partElevation)) << world.vehicle->partElevation;
}

TEST_F(VehicleCameraTest, DynamicFieldOfViewWithoutShorteningTheOrbit) {
    LoadCameraPlugin({"fFOV=70", "bDynamicFOV=1"});
    cam.pitch = -0.3f;
    Update();
    EXPECT_NEAR(cam.fov, 84.77601, 2e-5);
    EXPECT_NEAR(cam.orbitDistance, 11.181655, 3e-5);
}

TEST_F(VehicleCameraTest, ResetRequestStopsThePitchRateAndStampsTheHostClock) {
    for (uint8_t stampFlag : {0, 1}) {
        const auto row = BeginRow(testing::Message() << "host byte 0x55 " << int(stampFlag));
        Load({"fFOV=70"});
        cam.resetRequest = 1;
        cam.pitchRate = 0.7f;
        cam.resetRaised = 0;   // 0x03 and 0x0B: the on-foot cameras' reset bytes
        cam.resetCleared = 1;
        camera.resetStampFlag = stampFlag;
        camera.resetStamp = 77;
        Update();
        EXPECT_EQ(cam.pitchRate, 0.0f);
        EXPECT_EQ(camera.resetStamp, stampFlag ? 10000 : 77);
        EXPECT_EQ(cam.resetRequest, 0);
        EXPECT_EQ(cam.resetRaised, 0);
        EXPECT_EQ(cam.resetCleared, 1);
    }
}

TEST_F(VehicleCameraTest, ShoulderPivotLiesToTheVehiclesLeft) {
    LoadCameraPlugin({"fFOV=70", "bIVVehicleCamera=1"});
    world.vehicle->entity.placement.position = {30.0f, 40.0f, 2.0f};
    Update();
    ExpectNear(cam.pivot, {29.68f, 40.0f, 3.2f}, 2e-6, "pivot");
    ExpectNear(cam.position, {23.571621f, 30.486764f, 5.0081933f}, 3e-5, "position");

    HostPlayerRecord0().controlledVehicle = nullptr;  // and the host knows no driver
    Update();
    EXPECT_NEAR(cam.pivot.x, 10.0f, 1e-6);  // the host's target point
}

// Without input the camera is first placed 11.449171 from the pivot, at RestingPosition.
// What the update takes from that place before the wall (the look point, the camera with
// its height mirrored about the pivot; the distance 0x74; the two box distances, the pivot)
// stays whatever the wall does.
TEST_F(VehicleCameraTest, OneLineOfSightPullsTheCameraInBeyondPointFour) {
    struct Case {
        float wall, distance;
    };
    for (const Case c : {Case{0.35f, 0.35f}, Case{0.5f, 0.2f}, Case{5.0f, 4.7f}}) {
        const auto row = BeginRow(testing::Message() << "wall at " << c.wall);
        Load({"fFOV=70"});
        wallsAlong = {c.wall};
        Update();
        EXPECT_NEAR(Distance(cam.position, RaisedPivot), c.distance, 2e-5);
        EXPECT_NEAR(cam.orbitDistance, 11.449171, 3e-5);
        EXPECT_NEAR(cam.distanceA, c.distance, 2e-5);
        EXPECT_EQ(SetNearClip::calls.size(), 1u);  // the near clip is left alone here
        ExpectNear(cam.lookPoint, {3.8916212f, 10.486764f, 4.3918067f}, 2e-5, "look point");
        ExpectNear(cam.pivot, RaisedPivot, 1e-6, "pivot");
        EXPECT_NEAR(cam.vehicleDistance, 11.112248, 2e-5);
        EXPECT_EQ(cam.vehicleNearDistance, 3.5f);
        EXPECT_EQ(cam.fov, 70.0f);
    }
}

// The host's target point (0, 20, 5) gives the pivot (0, 20, 6.2); a hit along +x exactly
// 0.4 from it leaves the camera on the hit.
TEST_F(VehicleCameraTest, AHitExactlyPointFourFromThePivotLeavesTheCameraOnTheHit) {
    Load({"fFOV=70"});
    hitsFromStart = {Vector3{0.4f, 0.0f, 0.0f}};
    EnterCameraSite(VehicleCameraSites[0], {0.0f, 20.0f, 5.0f}, HostHeading);
    EXPECT_EQ(cam.pivot.x, 0.0f);
    EXPECT_EQ(cam.position.x, 0.4f);
    EXPECT_EQ(cam.position.y, 20.0f);
    EXPECT_EQ(cam.position.z, cam.pivot.z);
}

class VehiclePartTest : public VehicleCameraTest {
protected:
    // The frame's matrix, as the host's matrix object sees it once attached.
    static constexpr Vector3 FramePosition{3.0f, -4.0f, 1.5f};
    void SetUp() override {
        VehicleCameraTest::SetUp();
        HostMatrix& frameMatrix = At<HostMatrix>(PartFrameAddress + 0x10);
        frameMatrix.position = FramePosition;
        MatrixAttach::answer = [](HostMatrix* matrix, void* frame, int32_t) {
            matrix->position = static_cast<HostMatrix*>(frame)->position;
        };
        MatrixSetRotateZ::answer = [](HostMatrix* matrix, float angle) {
            const float c = std::cos(angle), s = std::sin(angle);
            matrix->right = {c, s, 0.0f};
            matrix->forward = {-s, c, 0.0f};
            matrix->up = {0.0f, 0.0f, 1.0f};
            matrix->position = {0.0f, 0.0f, 0.0f};
        };
        MatrixUpdate::answer = [this](HostMatrix* matrix) { positionAtUpdate = matrix->position; };
    }
    Vector3 positionAtUpdate{};
};

// Without input, a = atan2(ox, oy) with ox, oy = 11.362248 cos 0.1 (cos 1, sin 1) plus
// last frame's front (0, 1): 0.52634515; sin(pitch) = 0.099833417; player heading 0.5.
TEST_F(VehiclePartTest, TheFiretruckCannonFollowsTheCameraAndItsFrameTurns) {
    LoadCameraPlugin({"fFOV=70", "bControlVehParts=1"});
    UseModel(97);
    world.vehicle->partFrame = Ptr<uint8_t>(PartFrameAddress);
    CallLog().clear();
    Update();
    EXPECT_NEAR(world.vehicle->partHeading, 1.0263452, 2e-6);
    EXPECT_NEAR(world.vehicle->partElevation, 0.099833417, 1e-7);
    ASSERT_EQ(MatrixAttach::calls.size(), 1u);
    HostMatrix* matrix = std::get<0>(MatrixAttach::calls[0]);
    EXPECT_EQ(std::get<1>(MatrixAttach::calls[0]), Ptr<void>(PartFrameAddress + 0x10));
    EXPECT_EQ(std::get<2>(MatrixAttach::calls[0]), 0);
    ASSERT_EQ(MatrixSetRotateZ::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(MatrixSetRotateZ::calls[0]), matrix);
    EXPECT_NEAR(std::get<1>(MatrixSetRotateZ::calls[0]), -1.0263452, 2e-6);
    ExpectNear(positionAtUpdate, FramePosition, 0, "frame position kept");
    EXPECT_EQ(MatrixUpdate::calls, std::vector<MatrixUpdate::Call>{{matrix}});
    EXPECT_EQ(MatrixRelease::calls, std::vector<MatrixRelease::Call>{{matrix}});
    const std::vector<uint32_t> log = CallLog();
    EXPECT_EQ(std::vector<uint32_t>(log.end() - 5, log.end()),
              (std::vector<uint32_t>{GetPlayerHeading::address, MatrixAttach::address,
                                     MatrixSetRotateZ::address, MatrixUpdate::address,
                                     MatrixRelease::address}));

    // Without a frame only the two fields are written.
    world.vehicle->partFrame = nullptr;
    MatrixAttach::calls.clear();
    PoseCamera();
    Update();
    EXPECT_TRUE(MatrixAttach::calls.empty());
    EXPECT_NEAR(world.vehicle->partHeading, 1.0263452, 2e-6);
}

TEST_F(VehiclePartTest, TheTankTurretTurnsTheOtherWayAndNoFrameIsTouched) {
    LoadCameraPlugin({"fFOV=70", "bControlVehParts=1"});
    UseModel(122);
    world.vehicle->partFrame = Ptr<uint8_t>(PartFrameAddress);
    Update();
    EXPECT_NEAR(world.vehicle->partHeading, -1.0263452, 2e-6);
    EXPECT_NEAR(world.vehicle->partElevation, 0.099833417, 1e-7);
    EXPECT_TRUE(MatrixAttach::calls.empty());
    EXPECT_TRUE(MatrixSetRotateZ::calls.empty());
    EXPECT_EQ(GetPlayerHeading::calls.size(), 1u);

    // A placement request has set the pitch to 0 by the time the part is aimed; the part's
    // direction still comes from this frame's placement.
    camera.placeInFrontRequest = 1;
    PoseCamera();
    Update();
    EXPECT_EQ(world.vehicle->partElevation, 0.0f);
    EXPECT_NEAR(world.vehicle->partHeading, -1.0263452, 2e-6);
}

TEST_F(VehiclePartTest, PartsStayPutWhenTheOptionIsOffALockHoldsOrNoOneControls) {
    struct Case {
        const char* option;
        uint32_t lock;  // an input-lock byte set, or 0
        bool controlled;
    };
    const Case cases[] = {
        {"bControlVehParts=0", 0, true},
        {"bControlVehParts=1", Addr(&HostCam().inputLock[0]), true},
        {"bControlVehParts=1", Addr(&HostCam().inputLock[1]), true},
        {"bControlVehParts=1", Addr(&HostCam().inputLock[2]), true},
        {"bControlVehParts=1", 0, false},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << c.option << ", lock at 0x" << std::hex << c.lock
                                  << (c.controlled ? ", controlled" : ", not controlled"));
        LoadCameraPlugin({"fFOV=70", c.option});
        for (int16_t model : {97, 122}) {
            UseModel(model);
            world.vehicle->partFrame = Ptr<uint8_t>(PartFrameAddress);
            world.vehicle->partHeading = 7.0f;
            world.vehicle->partElevation = 7.0f;
            HostPlayerRecord0().controlledVehicle = c.controlled ? world.vehicle : nullptr;
            if (c.lock != 0) At<uint8_t>(c.lock) = 1;
            Update();
            if (c.lock != 0) At<uint8_t>(c.lock) = 0;
            EXPECT_EQ(world.vehicle->partHeading, 7.0f) << c.option << " " << model;
            EXPECT_EQ(world.vehicle->partElevation, 7.0f) << c.option << " " << model;
            EXPECT_TRUE(GetPlayerHeading::calls.empty());
            EXPECT_TRUE(MatrixAttach::calls.empty());
        }
    }
}

}  // namespace
}  // namespace camtest
