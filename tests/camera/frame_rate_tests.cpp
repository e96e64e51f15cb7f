// The right stick per frame and per second (bFpsIndependentStick), on each of the three
// cameras through its own site: a second of game time held at the stick, with the host's
// clock stepping in whole milliseconds as a game at 30, 60 and 144 frames a second would,
// and frames after a pause, a clock that stands still and one that goes back.
#include <cmath>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

// A pad's right stick held to the right: each frame turns the heading down by
// 64 x 0.5 x (70 x 0.0125) / 1280 = 0.021875 radians in the follow and vehicle cameras and
// 64 / 1280 = 0.05 in the aiming camera, at a sensitivity of 1 and fFOV 70.
constexpr int32_t StickRight = 64;
template <class Scene>
constexpr double TurnOfA30FpsFrame = 0.021875;
template <>
constexpr double TurnOfA30FpsFrame<AimCameraTest> = 0.05;

constexpr int32_t ClockAtStart = 100000;

template <class Scene>
class StickFrameRateTest : public Scene {
protected:
    void Start(bool perSecond) {
        this->UsePadStick(StickRight, 0);
        this->Load({"fFOV=70", "fRightStickVerticalSensitivity=1",
                    "fRightStickHorizontalSensitivity=1",
                    perSecond ? "bFpsIndependentStick=1" : "bFpsIndependentStick=0"});
        clock() = ClockAtStart;
        this->Update();  // the first update: the clock's start
    }
    int32_t& clock() { return At<int32_t>(HostTimeMsAddress); }
    // One update at the clock given; how far it turned the heading down, in radians.
    double TurnAt(int32_t time) {
        clock() = time;
        const float before = this->cam.heading;
        this->Update();
        double turn = double(before) - double(this->cam.heading);
        if (turn > 3.141592653589793) turn -= 2.0 * 3.141592653589793;  // across the wrap
        if (turn < -3.141592653589793) turn += 2.0 * 3.141592653589793;
        return turn;
    }
    // The turn of one second of game time at fps, the clock in whole milliseconds.
    double TurnOfASecond(int fps) {
        double turned = 0.0;
        for (int frame = 1; frame * 1000 / fps <= 1000; ++frame)
            turned += TurnAt(ClockAtStart + frame * 1000 / fps);
        return turned;
    }
};

TYPED_TEST_SUITE(StickFrameRateTest, Cameras, CameraName);

// Per second, a second of held stick turns each camera by the same angle at any frame rate:
// at 30 frames a second the 30 frames' worth (0.65625 or 1.5 radians). Per frame (the
// switch off), each frame turns by the same step whatever the clock says: at 60 frames a
// second twice as far.
TYPED_TEST(StickFrameRateTest, ASecondOfHeldStickTurnsAsFarAtAnyFrameRate) {
    const double second = 30 * TurnOfA30FpsFrame<TypeParam>;
    struct Case {
        int fps;
        bool perSecond;
        double turned;
    };
    const Case cases[] = {
        {30, true, second},       {60, true, second},        {144, true, second},
        {30, false, second},      {60, false, 2.0 * second}, {144, false, 4.8 * second},
    };
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << c.fps << " fps, per "
                                                           << (c.perSecond ? "second" : "frame"));
        this->Start(c.perSecond);
        EXPECT_NEAR(this->TurnOfASecond(c.fps), c.turned, 1e-4 * c.turned);
    }
}

// Each frame turns by its game time over a 30 fps frame: a frame of 33 ms by 0.99 of a 30 fps
// frame's turn, one of 17 ms by 0.51; a frame after a pause or a load by three at most; a
// frame in which the clock stood still, or went back (a new game), not at all. The frames
// after turn as usual. Per frame, every frame turns by the one step, whatever the clock.
TYPED_TEST(StickFrameRateTest, PausesAndAClockThatStandsOrGoesBackTurnBoundedAndThenAsUsual) {
    struct Step {
        int32_t milliseconds;  // since the frame before
        double share;          // of a 30 fps frame's turn, per second
    };
    const Step steps[] = {
        {33, 0.99}, {17, 0.51}, {0, 0.0},      {34, 1.02}, {5000, 3.0}, {33, 0.99},
        {100, 3.0}, {101, 3.0}, {-90000, 0.0}, {33, 0.99}, {7, 0.21},
    };
    const double frameTurn = TurnOfA30FpsFrame<TypeParam>;
    for (const bool perSecond : {true, false}) {
        const auto row = this->BeginRow(perSecond ? "per second" : "per frame");
        this->Start(perSecond);
        int32_t time = ClockAtStart;
        for (const Step& step : steps) {
            time += step.milliseconds;
            const double turn = this->TurnAt(time);
            EXPECT_NEAR(turn, (perSecond ? step.share : 1.0) * frameTurn, 2e-6)
                << "after a step of " << step.milliseconds << " ms";
        }
    }
}

// Across the clock's wrap (the host's clock is a signed 32-bit count) the step is what it is.
TYPED_TEST(StickFrameRateTest, TheClockWrapsLikeTheHostsOwn) {
    this->Start(true);
    this->clock() = INT32_MAX - 10;
    this->Update();
    EXPECT_NEAR(this->TurnAt(INT32_MIN + 22), TurnOfA30FpsFrame<TypeParam> * 0.99, 2e-6);
}

}  // namespace
}  // namespace camtest
