// The aiming camera, entered through the host's on-foot camera call at 0x459A7C while the
// aim flag is 1. The flag belongs to the aiming hook, so these tests load the camera probe,
// which sets it as that hook would. Expected numbers are worked by hand for the scene
// (camera_scenes.h).
#include <cmath>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

TEST_F(AimCameraTest, LooksOverTheShoulderUnderMouseAndStick) {
    UsePadStick(64, -32);
    Load({"fFOV=70", "fRightStickVerticalSensitivity=2", "fRightStickHorizontalSensitivity=0.5",
          "bDynamicFOV=1", "bIVOnFootCamera=1"});
    probe->Export<void (*)(uint8_t)>("CameraProbeSetShoulderBlocked")(1);
    Mouse(10.0f, -4.0f);
    Update();

    EXPECT_EQ(ShoulderBlocked(), 0);
    EXPECT_EQ(cam.fov, 70.0f);  // never dynamic here
    // Mouse as on foot, then the stick by reading x sensitivity / 1280 alone:
    // pitch 0.2 + 0.035 + 0.05, heading 1.0 - 0.0546875 - 0.025.
    // Flat orbit: R = 1.5046735 across, R sin(pitch) up.
    ExpectFrame(cam, {.pitch = 0.285f,
                      .heading = 0.9203125f,
                      .pivot = ShoulderPivot,
                      .position = {11.411187f, 22.197406f, 5.8743808f},
                      .lookPoint = {11.411187f, 23.197406f, 5.8743808f},
                      .orbitDistance = 1.5630144f,
                      .distance = 1.5046735f,
                      .front = {-0.58296804f, -0.76608733f, -0.27066301f},
                      .up = {-0.16390581f, -0.21539116f, 0.96267416f}});
    EXPECT_NEAR(world.character->aimValue, 0.3, 1e-7);  // 0.75 x 0.4

    ASSERT_EQ(sightCalls.size(), 3u);
    const std::array<bool, 7> shoulder{1, 0, 0, 1, 0, 1, 1}, pass{1, 1, 0, 1, 0, 1, 1};
    EXPECT_EQ(sightCalls[0].flags, shoulder);
    ExpectNear(sightCalls[0].start, {10.5f, 21.0f, 5.1f}, 2e-6, "shoulder");
    ExpectNear(sightCalls[0].end, {13.0f, 24.0f, 7.5f}, 0, "last camera");
    EXPECT_EQ(sightCalls[0].presetHitEntity, nullptr);
    EXPECT_EQ(sightCalls[0].ignoredEntity, nullptr);
    for (int i : {1, 2}) {
        EXPECT_EQ(sightCalls[i].flags, pass);
        ExpectNear(sightCalls[i].start, ShoulderPivot, 2e-6, "pass start");
    }
    EXPECT_EQ(sightCalls[1].ignoredEntity, nullptr);
    EXPECT_EQ(sightCalls[2].ignoredEntity, &world.character->entity);
    ASSERT_EQ(pivotsSeen.size(), 1u);
    ExpectNear(pivotsSeen[0], ShoulderPivot, 2e-6, "pivot routine");
    EXPECT_EQ(ignoredAtPivot[0], &world.character->entity);
    EXPECT_EQ(std::get<0>(CamPivotRoutine::calls[0]), &cam);
    EXPECT_EQ(std::get<0>(CameraAimValue::calls.at(0)), &camera);
    EXPECT_EQ(HostIgnoredEntity(), nullptr);
    EXPECT_EQ(CallLog(),
              (std::vector<uint32_t>{SetNearClip::address, GetPlayerCharacter::address,
                                     LineOfSight::address, PadRightStickY::address,
                                     PadRightStickX::address, LineOfSight::address,
                                     CamPivotRoutine::address, LineOfSight::address,
                                     NormaliseVector::address, NormaliseVector::address,
                                     NormaliseVector::address, CameraAimValue::address}));
}

TEST_F(AimCameraTest, StickTurnsByReadingTimesSensitivityWhateverTheFieldOfView) {
    struct Case {
        const char* fov;
        int32_t x, y;
        const char *vertical, *horizontal;
        float pitch, heading;
    };
    // pitch 0.2 - reading x sensitivity / 1280, the product first: -92 x 1.3 / 1280 rounds
    // to 0.293437511 where -92 x (1.3 / 1280) would give 0.293437481; likewise the heading,
    // 0.953281224 against 0.953281283.
    const Case cases[] = {
        {"fFOV=35", 64, -32, "fRightStickVerticalSensitivity=2",
         "fRightStickHorizontalSensitivity=0.5", 0.25f, 0.975000024f},
        {"fFOV=70", 46, -92, "fRightStickVerticalSensitivity=1.3",
         "fRightStickHorizontalSensitivity=1.3", 0.293437511f, 0.953281224f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << c.fov << ", stick (" << c.x << ", " << c.y
                                                     << "), " << c.vertical << ", " << c.horizontal);
        UsePadStick(c.x, c.y);
        Load({c.fov, c.vertical, c.horizontal});
        PoseCamera();
        Update();
        EXPECT_EQ(cam.pitch, c.pitch);
        EXPECT_EQ(cam.heading, c.heading);
    }
}

// Zoom step 2 with the camera below the pivot: 10 sin(-0.3) is held at 0, so the orbit is
// not shortened and R = 0.5 x 3.34973 + 0.35. The pivot sinks by sin(-0.3) to 5.9455202.
TEST_F(AimCameraTest, LookingUpFromBelowDoesNotLengthenTheOrbit) {
    Load({"fFOV=70"});
    cam.pitch = -0.3f;
    Update();
    ExpectNear(cam.pivot, {10.5f, 21.0f, 5.9455202f}, 2e-6, "pivot");
    ExpectNear(cam.position, {11.594039f, 22.703865f, 5.3471317f}, 2e-5, "position");
    EXPECT_NEAR(cam.distanceA, 2.024865, 2e-5);
}

TEST_F(AimCameraTest, BlockedShoulderFallsBackToTheHostsTargetPoint) {
    Load({"fFOV=70"});
    wallsAlong = {0.5f};  // between the shoulder and last frame's camera
    Update();
    EXPECT_EQ(ShoulderBlocked(), 1);
    ExpectNear(cam.pivot, {10.0f, 20.0f, 5.3513307f}, 2e-6, "pivot");
    ExpectNear(cam.position, {10.852033f, 21.326962f, 5.6646233f}, 2e-5, "position");

    Update();  // the wall is gone
    EXPECT_EQ(ShoulderBlocked(), 0);
}

// The heading-only turn of the shoulder offset (0.5 right, 1.0 forward, 0.1 up): the angle
// a = atan2(-forward.x, forward.y) turns the offset's y as well as its x, so the forward 1.0
// goes along the way the character faces. Facing +x, right is -y: (10 + 1, 20 - 0.5); facing
// -x, (10 - 1, 20 + 0.5); facing -y, (10 - 0.5, 20 - 1). The pivot sinks as in the scene.
TEST_F(AimCameraTest, TheShoulderPointTurnsWithTheCharacter) {
    struct Case {
        const char* name;
        Vector3 forward;
        Vector3 shoulder;
    };
    const Case cases[] = {
        {"facing +y", {0.0f, 1.0f, 0.0f}, {10.5f, 21.0f, 5.1f}},
        {"facing +x", {1.0f, 0.0f, 0.0f}, {11.0f, 19.5f, 5.1f}},
        {"facing -x", {-1.0f, 0.0f, 0.0f}, {9.0f, 20.5f, 5.1f}},
        {"facing -y", {0.0f, -1.0f, 0.0f}, {9.5f, 19.0f, 5.1f}},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        world.character->entity.placement.forward = c.forward;
        Update();
        ASSERT_FALSE(sightCalls.empty());
        ExpectNear(sightCalls[0].start, c.shoulder, 2e-6, "shoulder");
        ExpectNear(cam.pivot, {c.shoulder.x, c.shoulder.y, 5.4513307f}, 2e-6, "pivot");
        EXPECT_TRUE(TransformPoint::calls.empty());
    }
}

TEST_F(AimCameraTest, AtZoomStepOneTheShoulderPointIsCloser) {
    Load({"fFOV=70"});
    camera.zoomStep = 1.0f;
    HostMatrix& placement = world.character->entity.placement;
    placement.attachment = Ptr<void>(0x9F6300);
    placement.right = {1.0f, 0.0f, 0.0f};
    placement.up = {0.0f, 0.0f, 1.0f};
    std::vector<Vector3> offsets;
    auto transform = TransformPoint::answer;
    TransformPoint::answer = [&](Vector3* out, const HostMatrix* m, const Vector3* local) {
        offsets.push_back(*local);
        return transform(out, m, local);
    };
    Update();
    ASSERT_EQ(offsets.size(), 1u);
    ExpectNear(offsets[0], {0.425f, 0.935f, 0.105f}, 0, "offset");
    EXPECT_EQ(std::get<1>(TransformPoint::calls[0]), &placement);
    // No shortening away from zoom step 2: R = 0.5 x 2.0905559 + 0.35.
    ExpectNear(cam.pivot, {10.425f, 20.935f, 5.4563307f}, 2e-6, "pivot");
    ExpectNear(cam.position, {11.178872f, 22.109086f, 5.7335296f}, 2e-5, "position");
}

TEST_F(AimCameraTest, LockedOnTheCameraGoesToTheFarSideOfThePivotFromTheTarget) {
    struct Case {
        HostEntity* target;
        uint8_t lock07;
        float heading, pitch;
    };
    // Heading: angle of last camera minus target (13, 24); pitch: angle of (2.0450188,
    // 1.0728383), the rescaled offset.
    const Case cases[] = {
        {world.other, 0, 1.0743736f, 0.48314158f},
        {nullptr, 0, 1.0f, 0.48314158f},
        {world.other, 1, 1.0f, 0.2f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << (c.target ? "a target" : "no target") << ", cam byte 0x07 "
                                  << int(c.lock07));
        Load({"fFOV=70"});
        world.other->placement.position = {0.0f, 0.0f, 0.0f};
        world.character->targetLock = 1;
        world.character->lockedTarget = c.target;
        world.character->aimValue = 9.0f;
        PoseCamera();
        cam.inputLock[0] = c.lock07;
        Update();
        EXPECT_NEAR(cam.heading, c.heading, 2e-6);
        EXPECT_NEAR(cam.pitch, c.pitch, 2e-6);
        EXPECT_EQ(world.character->aimValue, 9.0f);  // not while locked on
        EXPECT_TRUE(CameraAimValue::calls.empty());
        if (c.target != nullptr && c.lock07 == 0) {
            ASSERT_EQ(AngleOfVector::calls.size(), 2u);
            EXPECT_EQ(AngleOfVector::calls[0], std::make_tuple(13.0f, 24.0f));
            EXPECT_NEAR(std::get<0>(AngleOfVector::calls[1]), 2.0450188, 2e-6);
            EXPECT_NEAR(std::get<1>(AngleOfVector::calls[1]), 1.0728383, 2e-6);
        }
    }
}

// The lock flag, the locked target and the aim value belong to the character of the
// focused player record; the shoulder is placed from HostGetPlayerCharacter's character,
// here another one, standing at (30, 40, 5).
TEST_F(AimCameraTest, LockOnAndTheAimValueBelongToTheFocusedRecordsCharacter) {
    struct Case {
        const char* name;
        uint8_t focusedLock, hostsOwnLock;
        float heading, focusedAimValue;
    };
    const Case cases[] = {
        {"locked on: the camera turns away from the target", 1, 0, 1.0743736f, 9.0f},
        {"not locked on: 0.75 x 0.4 to the focused character", 0, 1, 1.0f, 0.3f},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        auto* hostsOwn = Ptr<HostCharacter>(SecondCharacterAddress);
        std::memset(static_cast<void*>(hostsOwn), 0, sizeof(HostCharacter));
        hostsOwn->entity.placement.position = {30.0f, 40.0f, 5.0f};
        hostsOwn->entity.placement.forward = {0.0f, 1.0f, 0.0f};
        GetPlayerCharacter::answer = [hostsOwn] { return hostsOwn; };
        world.other->placement.position = {0.0f, 0.0f, 0.0f};
        world.character->targetLock = c.focusedLock;
        world.character->lockedTarget = world.other;
        world.character->aimValue = 9.0f;
        hostsOwn->targetLock = c.hostsOwnLock;
        hostsOwn->lockedTarget = world.other;
        hostsOwn->aimValue = 9.0f;
        Update();
        EXPECT_NEAR(cam.heading, c.heading, 2e-6);
        EXPECT_NEAR(world.character->aimValue, c.focusedAimValue, 1e-7);
        EXPECT_EQ(hostsOwn->aimValue, 9.0f);
        ASSERT_FALSE(sightCalls.empty());
        ExpectNear(sightCalls[0].start, {30.5f, 41.0f, 5.1f}, 2e-6, "shoulder");
    }
}

TEST_F(AimCameraTest, PitchReachesNinetyAndMinusHundredDegreesWithTheFullOrbitAcross) {
    Load({"fFOV=70"});
    ExpectPitchLimits({{-1000.0f, 1.5707964f, {11.312979f, 22.266139f, 6.9560042f}},
                       {1000.0f, -1.7453294f, {11.312979f, 22.266139f, 3.9695165f}}},
                      [this] {
                          PoseCamera();
                          Update();
                          EXPECT_NEAR(cam.distanceA, 1.5046735, 2e-5);
                      });
}

// Without input the camera is first placed 1.5340807 from the pivot along
// u = (0.5299454, 0.8253406, 0.1948610), at (11.312979, 22.266139, 5.7502632). What the
// update takes from that place before the walls (the look point one previous front
// (0, 1, 0) beyond it, the distance 0x74, the pivot) stays whatever the walls do.
TEST_F(AimCameraTest, BothPassesPullTheCameraInBeyondPointThree) {
    struct Case {
        std::optional<float> first, second;
        float distance;
        size_t nearClips;
    };
    const Case cases[] = {
        {0.35f, std::nullopt, 0.05f, 2}, {0.25f, std::nullopt, 0.25f, 2},
        {std::nullopt, 0.35f, 0.05f, 2}, {std::nullopt, 0.25f, 0.25f, 2},
        {1.0f, 0.5f, 0.2f, 3},           {std::nullopt, std::nullopt, 1.5340807f, 1},
    };
    const Vector3 u{0.5299454f, 0.8253406f, 0.194861f};
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << "walls at " << c.first.value_or(-1) << " and "
                                  << c.second.value_or(-1) << " (-1: none)");
        Load({"fFOV=70"});
        wallsAlong = {std::nullopt, c.first, c.second};
        Update();
        const Vector3& p = ShoulderPivot;
        ExpectNear(cam.position,
                   {p.x + u.x * c.distance, p.y + u.y * c.distance, p.z + u.z * c.distance}, 2e-5,
                   "position");
        EXPECT_EQ(SetNearClip::calls.size(), c.nearClips);
        ExpectNear(cam.lookPoint, {11.312979f, 23.266139f, 5.7502632f}, 2e-5, "look point");
        EXPECT_NEAR(cam.orbitDistance, 1.5340807, 2e-5);
        ExpectNear(cam.pivot, ShoulderPivot, 2e-6, "pivot");
        EXPECT_EQ(cam.fov, 70.0f);
    }
}

// The host's target point (0, 20, 5) as pivot (the shoulder is blocked) and hits along
// +x exactly 0.3 from it: neither pass pulls the camera in.
TEST_F(AimCameraTest, AHitExactlyPointThreeFromThePivotLeavesTheCameraOnTheHit) {
    const std::optional<Vector3> shoulderWall = Vector3{0.5f, 0.0f, 0.0f};
    const std::optional<Vector3> atThreshold = Vector3{0.3f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        std::deque<std::optional<Vector3>> hits;
    };
    const Case cases[] = {{"first pass", {shoulderWall, atThreshold}},
                          {"second pass", {shoulderWall, std::nullopt, atThreshold}}};
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        hitsFromStart = c.hits;
        EnterCameraSite(OnFootCameraSite, {0.0f, 20.0f, 5.0f}, HostHeading);
        EXPECT_EQ(ShoulderBlocked(), 1);
        EXPECT_EQ(cam.pivot.x, 0.0f);
        EXPECT_EQ(cam.position.x, 0.3f);
        EXPECT_EQ(cam.position.y, 20.0f);
        EXPECT_EQ(cam.position.z, cam.pivot.z);
    }
}

// Place behind (0x4E), then place in front (0x4F): with both raised the second stands.
TEST_F(AimCameraTest, PlacementRequestsTurnTheCameraButTheAdoptRequestIsNotRead) {
    ExpectPlacementRequests(
        {
            {1, 0, 0, 0.25f, 1.0f, 0.2f, 0},
            {0, 1, 0, 0.25f, 3.39159274f, 0.0f, 1},
            {0, 1, 0, 1.0f, 4.1415925f, 0.0f, 1},  // + pi in double; the float sum gives 4.14159298
            {0, 0, 1, 0.25f, 0.25f, 0.0f, 0},
            {0, 1, 1, 0.25f, 0.25f, 0.0f, 1},
            {1, 1, 1, 0.25f, 0.25f, 0.0f, 1},
        },
        OnFootCameraSite, 0, [this] { Load({"fFOV=70"}); },
        {11.312979f, 22.266139f, 5.7502632f}, 2e-5);
}

TEST_F(AimCameraTest, WithoutAPlayerCharacterTheRecordStaysAsTheHostLeftIt) {
    struct Case {
        const char* name;
        bool hostAnswersNull;
        bool focusedRecordEmpty;
    };
    for (const Case c : {Case{"the host answers no character", true, false},
                         Case{"the focused record is empty while the host answers a character",
                              false, true}}) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        if (c.hostAnswersNull)
            GetPlayerCharacter::answer = [] { return static_cast<HostCharacter*>(nullptr); };
        if (c.focusedRecordEmpty) HostPlayerRecord0().character = nullptr;
        const std::vector<uint8_t> before = MarkUpdateBytes();
        CallLog().clear();
        Update();
        ExpectRecordKeptApartFromUpdateBytes(before);
        EXPECT_EQ(CallLog(), (std::vector<uint32_t>{SetNearClip::address,
                                                    GetPlayerCharacter::address}));
        EXPECT_EQ(world.character->aimValue, 9.0f);
    }
}

// At heading 0 and pitch 0 the camera lies straight along +x from the pivot and looks back
// along -x: its front is exactly (-1, 0, 0) and stays so, since only a front with both x and
// y at 0 is nudged. A wall straight along +y from the pivot keeps the camera at the pivot's
// x, 0.7 along +y: the front (0, -1, 0). Up is (0, 0, 1) either way.
TEST_F(AimCameraTest, AFrontAlongAnAxisIsKeptAsItIs) {
    struct Case {
        const char* name;
        std::deque<std::optional<Vector3>> hits;  // shoulder check, first and second pass
        Vector3 front;
    };
    const Case cases[] = {
        {"heading 0, no wall", {}, {-1.0f, 0.0f, 0.0f}},
        {"a wall along +y", {std::nullopt, Vector3{0.0f, 1.0f, 0.0f}}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Load({"fFOV=70"});
        cam.heading = 0.0f;
        cam.pitch = 0.0f;
        hitsFromStart = c.hits;
        Update();
        EXPECT_EQ(cam.front.x, c.front.x);
        EXPECT_EQ(cam.front.y, c.front.y);
        EXPECT_EQ(cam.front.z, c.front.z);
        EXPECT_EQ(cam.up.x, 0.0f);
        EXPECT_EQ(cam.up.y, 0.0f);
        EXPECT_EQ(cam.up.z, 1.0f);
    }
}

}  // namespace
}  // namespace camtest
