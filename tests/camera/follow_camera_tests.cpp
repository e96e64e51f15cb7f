// The on-foot follow camera, entered through the host's on-foot camera call at 0x459A7C.
// Expected numbers are worked by hand from the follow camera's steps for its scene
// (camera_scenes.h).
#include <cmath>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

TEST_F(FollowCameraTest, OrbitsThePivotUnderTheMouseAndWritesTheRecord) {
    Load({"fFOV=70"});
    Mouse(10.0f, -4.0f);
    const std::vector<uint8_t> otherCams = ReadBytes(Addr(&camera.cams[1]), 2 * 0x1A8);
    Update();  // with the second cam record in ECX: the first is updated all the same

    EXPECT_EQ(ReadBytes(Addr(&cam), 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(cam.clearedC, 0);
    EXPECT_EQ(cam.fov, 70.0f);
    // Mouse: pitch 0.1 + 4 x 4.0 x 0.875 x 0.0025, heading 1.0 - 10 x 2.5 x 0.875 x 0.0025.
    // R = 0.5 x 3.34973 + 0.25 + 0.1; the camera 0.2 above its orbit; the look point one
    // previous front (0, 1, 0) further on; distance across 0x7C/0x8C.
    ExpectFrame(cam, {.pitch = 0.135f,
                      .heading = 0.9453125f,
                      .pivot = {10.0f, 20.0f, 5.55f},
                      .position = {11.17475f, 21.62658f, 6.022527f},
                      .lookPoint = {11.17475f, 22.62658f, 6.022527f},
                      .orbitDistance = 2.0613319f,
                      .distance = 2.0064414f,
                      .front = {-0.5698988f, -0.7890926f, -0.2292339f},
                      .up = {-0.1342141f, -0.1858353f, 0.9733714f}});
    EXPECT_EQ(cam.pitchRate, 0.0f);
    EXPECT_EQ(cam.headingRate, 0.0f);

    ASSERT_EQ(SetNearClip::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(SetNearClip::calls[0]), Ptr<void>(RenderCameraHandle));
    EXPECT_EQ(std::get<1>(SetNearClip::calls[0]), 0.05f);
    ASSERT_EQ(sightCalls.size(), 2u);
    const std::array<bool, 7> first{1, 1, 0, 1, 0, 1, 1}, second{1, 1, 1, 1, 0, 1, 1};
    EXPECT_EQ(sightCalls[0].flags, first);
    EXPECT_EQ(sightCalls[1].flags, second);
    for (const SightCall& call : sightCalls) {
        ExpectNear(call.start, {10.0f, 20.0f, 5.55f}, 1e-6, "sight start");
        ExpectNear(call.end, {11.17475f, 21.62658f, 6.022527f}, 2e-5, "sight end");
        EXPECT_EQ(call.presetHitEntity, nullptr);
    }
    EXPECT_EQ(sightCalls[0].ignoredEntity, nullptr);
    EXPECT_EQ(sightCalls[1].ignoredEntity, &world.character->entity);
    EXPECT_EQ(HostIgnoredEntity(), nullptr);
    // Neither the character nor the angle routine is needed in this frame.
    EXPECT_EQ(CallLog(), (std::vector<uint32_t>{SetNearClip::address, LineOfSight::address,
                                                LineOfSight::address, NormaliseVector::address,
                                                NormaliseVector::address,
                                                NormaliseVector::address}));
    EXPECT_EQ(ReadBytes(Addr(&camera.cams[1]), 2 * 0x1A8), otherCams);
}

TEST_F(FollowCameraTest, OrbitRadiusFollowsTheZoomStep) {
    struct Case {
        float zoomStep;
        Vector3 previous;
        float radius;  // 0.5 x orbit length + 0.25 + 0.1
    };
    const Case cases[] = {
        {1.0f, {13, 24, 7.75f}, 1.395278f},  {2.0f, {13, 24, 7.75f}, 2.024865f},
        {3.0f, {13, 24, 7.75f}, 2.7024571f}, {4.0f, {13, 24, 7.75f}, 1.395278f},
        {2.5f, {13, 24, 7.75f}, 0.35f},      // no orbit length: 0.25 + 0.1
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << "zoom step " << c.zoomStep);
        Load({"fFOV=70"});
        camera.zoomStep = c.zoomStep;
        cam.position = c.previous;
        cam.pitch = 0.0f;
        cam.heading = 0.0f;
        Update();
        // Pitch and heading 0: the camera sits R along +x and 0.2 above the pivot.
        ExpectNear(cam.position, {10.0f + c.radius, 20.0f, 5.75f}, 2e-5, "position");
    }
}

TEST_F(FollowCameraTest, WithNoOffsetTheOrbitStartsFromOneOneZero) {
    Load({"fFOV=70"});
    cam.heightOffset = -0.05f;  // pivot (10, 20, 0)
    cam.position = {10.0f, 20.0f, 0.2f};
    cam.pitch = 0.0f;
    cam.heading = 0.0f;
    EnterCameraSite(OnFootCameraSite, {10.0f, 20.0f, 0.0f}, HostHeading);
    // R = 0.5 x sqrt 2 + 0.25 + 0.1.
    ExpectNear(cam.position, {11.0571068f, 20.0f, 0.2f}, 2e-5, "position");
}

TEST_F(FollowCameraTest, PitchStaysBetweenMinus50And80Degrees) {
    Load({"fFOV=70"});
    ExpectPitchLimits({{-1000.0f, 1.3962634f, {10.189978f, 20.295873f, 7.7441028f}},
                       {1000.0f, -0.87266469f, {10.703235f, 21.095223f, 4.1988633f}}},
                      [this] {
                          PoseCamera();
                          Update();
                      });
}

// A NaN mouse reading makes one frame NaN. The next frame, with finite input, writes
// everything finite again: the camera position it starts from is NaN, and that distance
// restarts the orbit from the pivot as a zero one does; the pitch, which the dynamic field
// of view reads before its wrap, left the NaN frame level. With a pad in use the stick
// step scales by that field of view in every frame.
TEST_F(FollowCameraTest, AFrameOfNaNInputLeavesNothingNonFiniteBehind) {
    UsePadStick(0, 0);
    LoadCameraPlugin({"fFOV=70", "bDynamicFOV=1", "fRightStickVerticalSensitivity=1",
                      "fRightStickHorizontalSensitivity=1"});
    ExpectRecoveryFromANaNFrame([this] { Update(); });
    // From heading 0 and pitch 0: heading 0 - 1 x 2.5 x 0.875 x 0.0025; R = 0.5 x sqrt 2 +
    // 0.35; the look point one front (0, 1, 0) beyond, the front the NaN frame kept.
    EXPECT_EQ(cam.pitch, 0.0f);
    EXPECT_EQ(cam.heading, -0.00546875f);
    EXPECT_EQ(cam.fov, 70.0f);
    ExpectNear(cam.position, {11.057091f, 19.994219f, 5.75f}, 2e-5, "position");
    ExpectNear(cam.lookPoint, {11.057091f, 20.994219f, 5.75f}, 2e-5, "look point");
}

// The host leaves a NaN front in the record, and in the same frame a NaN mouse reading makes
// the camera position NaN: neither gives a direction, so the camera looks along +x for that
// frame. The next frame, with finite input, writes everything finite again, the look point
// (the camera position plus that front) included.
TEST_F(FollowCameraTest, ANaNFrontFromTheHostIsGoneAfterOneFiniteFrame) {
    LoadCameraPlugin({"fFOV=70"});
    cam.front = {NAN, NAN, NAN};
    Mouse(NAN, NAN);
    Update();
    EXPECT_TRUE(std::isnan(cam.position.x));
    ExpectNear(cam.front, {1.0f, 0.0f, 0.0f}, 0.0, "front");
    Mouse(1.0f, 0.0f);
    Update();
    ExpectWrittenFieldsFinite(cam);
    // As above: heading -0.00546875, pitch 0, R = 0.5 x sqrt 2 + 0.35 from the pivot
    // (10, 20, 5.55); the look point one front (1, 0, 0) beyond.
    ExpectNear(cam.position, {11.057091f, 19.994219f, 5.75f}, 2e-5, "position");
    ExpectNear(cam.lookPoint, {12.057091f, 19.994219f, 5.75f}, 2e-5, "look point");
}

// A sensitivity of 1e10 turns the heading to -218750000 in one frame (1 - 64 x 0.5 x
// 0.875 x 1e10 / 1280), where a step of 2 pi no longer changes the float.
TEST_F(FollowCameraTest, AfterAHugeStickTurnTheNextFrameReturns) {
    UsePadStick(64, 0);
    LoadCameraPlugin({"fFOV=70", "fRightStickHorizontalSensitivity = 1e10"});
    Update();
    EXPECT_EQ(cam.heading, -218750000.0f);
    PadRightStickX::answer = [](HostPad*) { return 0; };
    ASSERT_TRUE(ReturnsWithin(5, [this] { Update(); })) << "the second frame hangs";
    EXPECT_NEAR(cam.heading, 1.24814154, 1e-6);  // -218750000 plus 34815144 turns
}

TEST_F(FollowCameraTest, DynamicFieldOfViewWidensAsTheCameraLooksUpAndShortensAtZoomTwo) {
    struct Case {
        const char* dynamic;
        const char* fov;
        float zoomStep, pitch, characterZ;
        float expectedFov, expectedOrbitDistance;
        double fovTolerance = 2e-5;
    };
    const Case cases[] = {
        // 70 + 50 sin 0.3; orbit shortened by 45 sin 0.3 - (2 - 1).
        {"bDynamicFOV=1", "fFOV=70", 2.0f, -0.3f, 2.0f, 84.77601f, 0.82341583f},
        // Camera above the pivot: fFOV, no shortening.
        {"bDynamicFOV=1", "fFOV=70", 2.0f, 0.3f, 2.0f, 70.0f, 2.0927096f},
        // Zoom step 1.0: only the character's height below 1.0 shortens (by 0.5).
        {"bDynamicFOV=1", "fFOV=70", 1.0f, -0.3f, 0.5f, 84.77601f, 1.2619164f},
        {"bDynamicFOV=1", "fFOV=100", 2.0f, -0.3f, 20.0f, 100.0f, 1.9750248f},
        {"bDynamicFOV=1", "fFOV=120", 2.0f, 0.3f, 20.0f, 100.0f, 2.0927096f},
        // Shortening held at 15.
        {"bDynamicFOV=1", "fFOV=70", 2.0f, -0.87f, -10.0f, 100.0f, 0.65245729f},
        {"bDynamicFOV=0", "fFOV=120", 2.0f, -0.3f, 2.0f, 120.0f, 1.9750248f},
        // A camera a hair above the pivot: sin(-pitch) is the tiny negative -1e-38, so
        // 1e-37 + 50 sin(-pitch) lies below fFOV, which stays (with the sine's sign lost it
        // would be 6e-37). Orbit sqrt(R^2 + 0.04), R = 0.5 x 3.34973 + 0.25 + 0.1.
        {"bDynamicFOV=1", "fFOV=1e-37", 2.0f, 1e-38f, 2.0f, 1e-37f, 2.0347182f, 0.0},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << c.dynamic << " " << c.fov << ", zoom "
                                                     << c.zoomStep << ", pitch " << c.pitch);
        Load({c.dynamic, c.fov});
        camera.zoomStep = c.zoomStep;
        cam.position = {13.0f, 24.0f, 7.75f};
        cam.pitch = c.pitch;
        world.character->entity.placement.position.z = c.characterZ;
        Update();
        EXPECT_NEAR(cam.fov, c.expectedFov, c.fovTolerance);
        EXPECT_NEAR(cam.orbitDistance, c.expectedOrbitDistance, 2e-5);
    }
}

// Zoom step 3, pitch and heading 0: the camera is first placed at (12.7024571, 20, 5.75),
// 2.7098476 from the pivot along u = (0.9972727, 0, 0.0738049). What the update takes
// from that place before the walls (the look point one previous front (0, 1, 0) beyond it,
// the distance 0x74, the pivot, the field of view) stays whatever the walls do.
TEST_F(FollowCameraTest, WallsPullTheCameraInAfterEachLineOfSight) {
    struct Case {
        std::optional<float> first, second;
        float afterFirst;  // from the pivot after the first pass: where the second looks
        float distance;    // from the pivot afterwards
        size_t nearClips;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 2.7098476f, 2.7098476f, 1},
        // First pass: within 0.4 the camera stays on the hit.
        {0.35f, std::nullopt, 0.35f, 0.35f, 2},
        {0.5f, std::nullopt, 0.2f, 0.2f, 2},
        // Second pass: beyond 0.3 it is pulled 0.3 in.
        {std::nullopt, 0.35f, 2.7098476f, 0.05f, 2},
        {std::nullopt, 0.25f, 2.7098476f, 0.25f, 2},
        {0.35f, 0.35f, 0.35f, 0.05f, 3},
        {2.5f, std::nullopt, 2.2f, 2.2f, 1},  // 2.194 from the pivot horizontally: near clip kept
        {2.3f, std::nullopt, 2.0f, 2.0f, 2},  // 1.9945 horizontally
    };
    const Vector3 pivot{10.0f, 20.0f, 5.55f};
    const Vector3 u{0.9972727f, 0.0f, 0.073804888f};
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << "walls at " << c.first.value_or(-1) << " and "
                                  << c.second.value_or(-1) << " (-1: none)");
        Load({"fFOV=70"});
        wallsAlong = {c.first, c.second};
        camera.zoomStep = 3.0f;
        cam.position = {13.0f, 24.0f, 7.75f};
        cam.pitch = 0.0f;
        cam.heading = 0.0f;
        Update();
        const Vector3 expected{pivot.x + u.x * c.distance, pivot.y, pivot.z + u.z * c.distance};
        ExpectNear(cam.position, expected, 2e-5, "position");
        EXPECT_NEAR(cam.orbitDistance, 2.7098476, 2e-5);  // before the walls
        ExpectNear(cam.lookPoint, {12.7024571f, 21.0f, 5.75f}, 2e-5, "look point");
        ExpectNear(cam.pivot, pivot, 1e-6, "pivot");
        EXPECT_EQ(cam.fov, 70.0f);
        EXPECT_EQ(SetNearClip::calls.size(), c.nearClips);
        for (const auto& call : SetNearClip::calls) EXPECT_EQ(std::get<1>(call), 0.05f);
        ASSERT_EQ(sightCalls.size(), 2u);
        EXPECT_NEAR(Distance(sightCalls[1].end, pivot), c.afterFirst, 2e-5);
    }
}

// The pivot at x = 0 and hits along +x: each hit lies exactly 0.4 or 0.3 from the pivot
// (the length of (0.4f, 0, 0) is 0.4f again). Only beyond its threshold does a pass pull
// the camera in.
TEST_F(FollowCameraTest, AHitExactlyAtAPassThresholdLeavesTheCameraOnTheHit) {
    struct Case {
        const char* name;
        std::optional<Vector3> first, second;
        float x;
    };
    const Case cases[] = {
        {"first pass: beyond 0.4 only", Vector3{0.4f, 0.0f, 0.0f}, std::nullopt, 0.4f},
        {"second pass: beyond 0.3 only", std::nullopt, Vector3{0.3f, 0.0f, 0.0f}, 0.3f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        hitsFromStart = {c.first, c.second};
        PoseCamera();
        EnterCameraSite(OnFootCameraSite, {0.0f, 20.0f, 5.0f}, HostHeading, Addr(&camera.cams[1]));
        EXPECT_EQ(cam.pivot.x, 0.0f);
        EXPECT_EQ(cam.position.x, c.x);
        EXPECT_EQ(cam.position.y, 20.0f);
        EXPECT_EQ(cam.position.z, cam.pivot.z);
    }
}

// The requests are honoured in the order adopt (0x6A), place behind (0x4E), place in front
// (0x4F): with two or three raised at once the last one's angles stand.
TEST_F(FollowCameraTest, HostRequestsSetTheAnglesForTheNextFrame) {
    // This frame is still placed from pitch 0.1 and heading 1.0.
    ExpectPlacementRequests(
        {
            {1, 0, 0, 0.25f, -2.0f, 0.1f, 0},
            {0, 1, 0, 0.25f, 3.39159274f, 0.0f, 1},  // target heading + pi
            // + pi in double: 1 + pi rounds to 4.1415925, the float sum to 4.14159298.
            {0, 1, 0, 1.0f, 4.1415925f, 0.0f, 1},
            {0, 0, 1, 0.25f, 0.25f, 0.0f, 0},
            {1, 0, 1, 0.25f, 0.25f, 0.0f, 0},
            {0, 1, 1, 0.25f, 0.25f, 0.0f, 1},
            {1, 1, 0, 0.25f, 3.39159274f, 0.0f, 1},  // the adopted -2 gives way to behind
            {1, 1, 1, 0.25f, 0.25f, 0.0f, 1},
        },
        OnFootCameraSite, Addr(&camera.cams[1]),
        [this] {
            Load({"fFOV=70"});
            cam.position = {13.0f, 24.0f, 7.75f};
            cam.pitch = 0.1f;
            cam.heading = 1.0f;
        },
        {11.08857f, 21.69535f, 5.952149f}, 2e-5);
}

TEST_F(FollowCameraTest, ResetRequestIsConsumed) {
    Load({"fFOV=70"});
    cam.resetRequest = 1;
    cam.resetCleared = 1;
    Update();
    EXPECT_EQ(cam.resetRequest, 0);
    EXPECT_EQ(cam.resetCleared, 0);
    EXPECT_EQ(cam.resetRaised, 1);
}

TEST_F(FollowCameraTest, ControlLockRequestsAndInputLocksHoldTheMouseBack) {
    struct Lock {
        const char* name;
        uint32_t address;
        bool placement;  // a placement request, which sets the pitch itself
    };
    const Lock locks[] = {{"control lock", HostControlLockAddress, false},
                          {"place behind", Addr(&camera.placeBehindRequest), true},
                          {"place in front", Addr(&camera.placeInFrontRequest), true},
                          {"cam byte 0x07", Addr(&cam.inputLock[0]), false},
                          {"cam byte 0x08", Addr(&cam.inputLock[1]), false},
                          {"cam byte 0x09", Addr(&cam.inputLock[2]), false}};
    for (const Lock& lock : locks) {
        const auto row = BeginRow(lock.name);
        Load({"fFOV=70"});
        At<uint8_t>(lock.address) = 1;
        cam.pitch = 0.1f;
        cam.pitchRate = 0.7f;
        Mouse(10.0f, -4.0f);
        Update();
        EXPECT_EQ(cam.pitchRate, 0.7f);
        if (!lock.placement) {
            EXPECT_NEAR(cam.pitch, 0.1, 1e-7);
        }
    }
}

TEST_F(FollowCameraTest, WithAPadTheCameraTrailsAWalkingCharacterThenTakesTheStick) {
    struct Case {
        const char* autoFocus;
        float movement;
        uint8_t lock07;
        bool trails;
        float heading, pitch;
    };
    // Trailing: heading = angle of (1.866088, 2.488117), pitch = angle of (3.310146,
    // 1.244058). Stick: pitch + 32 x 0.5 x 0.875 x 2 / 1280, heading - 64 x 0.5 x 0.875
    // x 0.5 / 1280.
    const Case cases[] = {
        {"bNoAutoFoc=0", 0.06f, 0, true, 0.91635772f, 0.38137479f},
        {"bNoAutoFoc=0", 0.059f, 0, false, 0.9890625f, 0.121875f},
        {"bNoAutoFoc=0", 0.06f, 1, false, 1.0f, 0.1f},  // 0x07 stops trailing and stick alike
        {"bNoAutoFoc=1", 0.06f, 0, false, 0.9890625f, 0.121875f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << c.autoFocus << ", movement " << c.movement
                                                     << ", cam byte 0x07 " << int(c.lock07));
        UsePadStick(64, -32);
        Load({"fFOV=70", c.autoFocus, "fRightStickVerticalSensitivity=2",
              "fRightStickHorizontalSensitivity=0.5"});
        cam.position = {13.0f, 24.0f, 7.75f};
        cam.pitch = 0.1f;
        cam.heading = 1.0f;
        cam.inputLock[0] = c.lock07;
        world.character->entity.movement = c.movement;
        Update();
        EXPECT_NEAR(cam.heading, c.heading, 2e-6);
        EXPECT_NEAR(cam.pitch, c.pitch, 2e-6);
        ASSERT_EQ(AngleOfVector::calls.size(), c.trails ? 2u : 0u);
        if (c.trails) {
            EXPECT_NEAR(std::get<0>(AngleOfVector::calls[0]), 1.866088, 2e-6);
            EXPECT_NEAR(std::get<1>(AngleOfVector::calls[0]), 2.488117, 2e-6);
            EXPECT_NEAR(std::get<0>(AngleOfVector::calls[1]), 3.3101462, 2e-6);
            EXPECT_NEAR(std::get<1>(AngleOfVector::calls[1]), 1.2440585, 2e-6);
        }
    }
}

TEST_F(FollowCameraTest, WithoutGInputTheStickIsNeverReadAndNothingTrails) {
    Load({"fFOV=70"});
    PadRightStickX::answer = [](HostPad*) { return 64; };
    PadRightStickY::answer = [](HostPad*) { return -32; };
    world.character->entity.movement = 1.0f;
    Update();
    EXPECT_TRUE(PadRightStickX::calls.empty());
    EXPECT_TRUE(PadRightStickY::calls.empty());
    EXPECT_TRUE(AngleOfVector::calls.empty());
    EXPECT_EQ(cam.heading, 1.0f);
    EXPECT_NEAR(cam.pitch, 0.1, 1e-7);
}

// Mouse first: pitch 0.1 - 4 x 4.0 x 0.875 x 0.0025 (in double), then - 22 x 0.5 x 0.875 x
// (1.3 / 1280); heading 1.0 + 6 x 2.5 x 0.875 x 0.0025, then - 57 x 0.5 x 0.875 x (1.3 /
// 1280). The stick first, or the sensitivity multiplied in before the division by 1280,
// rounds to other floats.
TEST_F(FollowCameraTest, MouseAndStickInOneFrameBothTurnTheCameraMouseFirst) {
    UsePadStick(57, 22);
    LoadCameraPlugin({"fFOV=70", "fRightStickVerticalSensitivity=1.3",
                      "fRightStickHorizontalSensitivity=1.3"});
    Mouse(-6.0f, 4.0f);
    Update();
    EXPECT_EQ(cam.pitch, 0.0552246161f);
    EXPECT_EQ(cam.heading, 1.00748527f);
    EXPECT_EQ(cam.pitchRate, 0.0f);
    EXPECT_EQ(PadRightStickY::calls.size(), 1u);
}

// Zoom step 2.5 (no orbit length) and an extra orbit radius of -0.25 leave R = 0: the
// camera sits 0.2 straight above the pivot and looks straight down. The front is nudged
// to (0.0001, 0.0001, -1) and not normalised again; right = (0.7071068, -0.7071068, 0),
// up = right x front.
TEST_F(FollowCameraTest, LookingStraightDownTheFrontIsNudgedSoThatUpIsDefined) {
    Load({"fFOV=70"});
    camera.zoomStep = 2.5f;
    camera.extraOrbitRadius = -0.25f;
    Update();
    ExpectNear(cam.position, {10.0f, 20.0f, 5.75f}, 1e-6, "position");
    EXPECT_EQ(cam.front.x, 0.0001f);
    EXPECT_EQ(cam.front.y, 0.0001f);
    EXPECT_EQ(cam.front.z, -1.0f);
    ExpectNear(cam.up, {0.70710678f, 0.70710678f, 0.00014142136f}, 1e-7, "up");
}

TEST_F(FollowCameraTest, ShoulderPivotLiesToTheCharactersRightWhateverTheHostPasses) {
    LoadCameraPlugin({"fFOV=70", "bIVOnFootCamera=1"});
    HostMatrix& placement = world.character->entity.placement;
    placement.position = {50.0f, 60.0f, 3.0f};
    struct Case {
        Vector3 forward;
        Vector3 pivot;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {50.32f, 60.0f, 3.55f}},   // facing +y: right is +x
        {{1.0f, 0.0f, 0.0f}, {50.0f, 59.68f, 3.55f}},   // facing +x: right is -y
        {{0.0f, -1.0f, 0.0f}, {49.68f, 60.0f, 3.55f}},  // facing -y: right is -x
    };
    for (const Case& c : cases) {
        placement.forward = c.forward;
        Update();
        ExpectNear(cam.pivot, c.pivot, 2e-6, "pivot");
    }
    EXPECT_TRUE(TransformPoint::calls.empty());

    // A character with a frame of its own goes through the host's transform.
    placement.attachment = Ptr<void>(0x9F6300);
    placement.right = {0.0f, -1.0f, 0.0f};
    placement.forward = {1.0f, 0.0f, 0.0f};
    placement.up = {0.0f, 0.0f, 1.0f};
    Update();
    ASSERT_EQ(TransformPoint::calls.size(), 1u);
    // The placement handed over is the host's, at byte 0x04 of the character.
    EXPECT_EQ(Addr(std::get<1>(TransformPoint::calls[0])), Addr(world.character) + 0x04);
    ExpectNear(cam.pivot, {50.0f, 59.68f, 3.55f}, 2e-6, "pivot");
}

TEST_F(FollowCameraTest, WithoutAPlayerCharacterTheRecordStaysAsTheHostLeftIt) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> ini;
        bool pad;
    };
    const Case cases[] = {{"pivot beside the character", {"fFOV=70", "bIVOnFootCamera=1"}, false},
                          {"dynamic field of view", {"fFOV=70", "bDynamicFOV=1"}, false},
                          {"a pad: the trailing rule", {"fFOV=70"}, true}};
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        GetPlayerCharacter::answer = [] { return static_cast<HostCharacter*>(nullptr); };
        if (c.pad) UsePadStick(0, 0);
        LoadCameraPlugin(c.ini);
        cam.resetRequest = 1;
        camera.placeBehindRequest = 1;
        const std::vector<uint8_t> before = MarkUpdateBytes();
        CallLog().clear();
        Update();
        ExpectRecordKeptApartFromUpdateBytes(before);
        EXPECT_EQ(camera.placeBehindRequest, 1);
        EXPECT_EQ(CallLog(), (std::vector<uint32_t>{SetNearClip::address,
                                                    GetPlayerCharacter::address}));
    }
}

TEST_F(FollowCameraTest, ACameraThatNeedsNoCharacterRunsWithoutOne) {
    Load({"fFOV=70"});
    GetPlayerCharacter::answer = [] { return static_cast<HostCharacter*>(nullptr); };
    Update();
    ExpectNear(cam.position, {11.08857f, 21.69535f, 5.952149f}, 2e-5, "position");
    EXPECT_TRUE(GetPlayerCharacter::calls.empty());
}

}  // namespace
}  // namespace camtest
