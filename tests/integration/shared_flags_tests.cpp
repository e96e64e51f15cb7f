// The aim flags carried from one feature to another inside the loaded plug-in: the aiming
// hook's decision reaches the on-foot camera, the predicates and the crosshair, and the
// aiming camera's shoulder check reaches the crosshair.
#include <cmath>

#include "tests/aiming/aiming_scene.h"

namespace {

using namespace aiming_test;

constexpr uint32_t RotationPredicateSite = RotationPredicateSites[0];
constexpr uint32_t AimPredicateSite = AimPredicateSites[0];

class SharedFlagsTest : public AimingTest {
protected:
    void StartAiming() { StartWith({"bProcess_FollowPed=1", "fFOV=70"}); }
    void StartWith(const std::vector<const char*>& settings) {
        Start(settings);
        At<int32_t>(HostViewWidthAddress) = 640;
        At<int32_t>(HostViewHeightAddress) = 480;
        At<float>(HostHudScaleAddress) = 1.0f;
        GetPad::answer = [](int32_t) { return &HostPad0(); };
        HostCamera().zoomStep = 2.0f;
        Cam().position = {5.0f, 0.0f, 1.0f};
    }
    SiteResult OnFootCameraFrame() {
        static Vector3 target{0.0f, 0.0f, 0.0f};
        return EnterHostSite(OnFootCameraSite, Addr(&Cam()), {Addr(&target), Bits(0.0f), 0, 0});
    }
    bool Predicate(uint32_t site) { return (EnterHostSite(site, 0, {}).eax & 0xFF) != 0; }
    // The shoulder check is the aiming camera's first line of sight: a wall there.
    static void WallAtTheShoulder() {
        LineOfSight::answer = [](const Vector3* start, const Vector3*, HostColPoint* hit,
                                 HostEntity**, bool, bool, bool, bool, bool, bool, bool) {
            const bool first = LineOfSight::calls.size() == 1;
            if (first) hit->position = *start;
            return first;
        };
        LineOfSight::calls.clear();
    }
    bool CrosshairDrawn() {
        SubmitVertices2D::calls.clear();
        EnterHostSite(CrosshairSite, 0, {});
        return !SubmitVertices2D::calls.empty();
    }
};

TEST_F(SharedFlagsTest, AnAimingPassTurnsTheCharacterAndOpensTheAimPredicate) {
    StartAiming();
    ReadyToAim();
    Pass();
    ASSERT_TRUE(Aiming());
    EXPECT_TRUE(Predicate(RotationPredicateSite));
    EXPECT_TRUE(Predicate(AimPredicateSite));

    HostPad0().controlLock = 1;
    EXPECT_FALSE(Predicate(RotationPredicateSite));
    EXPECT_FALSE(Predicate(AimPredicateSite));
    HostPad0().controlLock = 0;

    // Aim released: the next pass neither turns nor aims.
    PadAimHeld::answer = [](HostPad*) { return 0; };
    Pass();
    EXPECT_FALSE(Aiming());
    EXPECT_FALSE(Predicate(RotationPredicateSite));
    EXPECT_FALSE(Predicate(AimPredicateSite));
}

TEST_F(SharedFlagsTest, TheOnFootCameraFollowsTheAimingDecision) {
    StartAiming();
    ReadyToAim();
    Pass();
    ASSERT_TRUE(Aiming());
    OnFootCameraFrame();
    EXPECT_EQ(CamPivotRoutine::calls.size(), 1u);  // only the aiming camera calls it

    PadAimHeld::answer = [](HostPad*) { return 0; };
    Pass();
    CamPivotRoutine::calls.clear();
    OnFootCameraFrame();
    EXPECT_TRUE(CamPivotRoutine::calls.empty());
}

TEST_F(SharedFlagsTest, ABlockedShoulderHidesTheCrosshairUntilItClears) {
    StartAiming();
    ReadyToAim();
    Pass();
    ASSERT_TRUE(Aiming());
    EXPECT_TRUE(CrosshairDrawn());

    WallAtTheShoulder();
    OnFootCameraFrame();
    EXPECT_FALSE(CrosshairDrawn());

    LineOfSight::answer = nullptr;
    OnFootCameraFrame();
    EXPECT_TRUE(CrosshairDrawn());
}

TEST_F(SharedFlagsTest, ABlockedShoulderRefusesTheCrosshairBeforeTheHostIsAskedForAVehicle) {
    StartAiming();
    ReadyToAim();
    Pass();
    ASSERT_TRUE(Aiming());
    WallAtTheShoulder();
    OnFootCameraFrame();
    GetPlayerVehicle::calls.clear();
    GetPad::calls.clear();
    EXPECT_FALSE(CrosshairDrawn());
    EXPECT_TRUE(GetPlayerVehicle::calls.empty());
    EXPECT_TRUE(GetPad::calls.empty());
}

// An fFOV of 180 or more is kept with bDynamicFOV on, whose rule makes 100 of it for the
// follow camera; the aiming camera, which takes fFOV as it is, takes the game's 70.
TEST_F(SharedFlagsTest, AFieldOfViewFrom180OnGivesTheAimingCameraTheGames70) {
    StartWith({"bProcess_FollowPed=1", "fFOV=200", "bDynamicFOV=1"});
    ReadyToAim();
    Pass();
    ASSERT_TRUE(Aiming());
    OnFootCameraFrame();
    EXPECT_EQ(Cam().fov, 70.0f);

    PadAimHeld::answer = [](HostPad*) { return 0; };
    Pass();
    ASSERT_FALSE(Aiming());
    OnFootCameraFrame();
    EXPECT_EQ(Cam().fov, 100.0f);
}

// In the host's frame the aiming hook runs before the camera and turns the character by the
// front the camera left. A NaN mouse reading in one frame makes the aiming camera's position
// NaN, but not the front it leaves: the next frame's hook turns the character by a finite
// heading, and that frame's camera writes everything finite again.
TEST_F(SharedFlagsTest, AFrameOfNaNMouseInputReachesNeitherTheCharacterNorTheNextFrame) {
    StartAiming();
    ReadyToAim();
    AngleOfVector::answer = [](float x, float y) { return float(std::atan2(double(y), double(x))); };
    auto frame = [this](float mouseX, float mouseY) {
        At<float>(HostMouseDeltaXAddress) = mouseX;
        At<float>(HostMouseDeltaYAddress) = mouseY;
        Pass();
        OnFootCameraFrame();
    };
    frame(0.0f, 0.0f);
    frame(NAN, NAN);
    EXPECT_TRUE(std::isnan(Cam().position.x));
    frame(1.0f, 0.0f);
    Pass();
    ASSERT_TRUE(Aiming());
    ASSERT_EQ(MatrixSetHeading::calls.size(), 4u);
    for (const auto& call : MatrixSetHeading::calls)
        EXPECT_TRUE(std::isfinite(std::get<1>(call))) << std::get<1>(call);
    EXPECT_TRUE(std::isfinite(Player().aimValue));
    ExpectWrittenFieldsFinite(Cam());
}

}  // namespace
