// What the three cameras do alike, one table run on each of them through its own site and
// scene (camera_scenes.h): the wrap of the angles, the game's field of view when the ini
// has none, and a front that lies along an axis.
#include <algorithm>
#include <cmath>
#include <iomanip>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

template <class Scene>
class AllCamerasTest : public Scene {};

TYPED_TEST_SUITE(AllCamerasTest, Cameras, CameraName);

// An angle before the update and what its wrap leaves of it. Each row's expected float comes
// from running the loop of single steps as described (each step of 2 pi taken in double and
// stored as a float) step by step in Python (tools/math/angle_wrap_steps.py): up to 2^27,
// the last float from which a step still changes the angle, exactly (tolerance 0). From the
// next float on that loop never ends, and the angle is taken to the real pi's remainder
// (within the tolerance; worked with mpmath).
struct WrapRow {
    float angle, wrapped;
    double tolerance;
};
constexpr float Inf = INFINITY;
// clang-format off
constexpr WrapRow WrapRows[] = {
    // The float nearest pi lies above pi: it is wrapped too.
    {3.14159274f, -3.1415925f, 0},  {-3.14159274f, 3.1415925f, 0},
    {4.0f, -2.28318524f, 0},        {-7.0f, -0.716814697f, 0},
    {6.5f, 0.216814697f, 0},        {1.0f, 1.0f, 0},
    // Two steps, each rounded to a float: a single remainder would give -2.56637073.
    {10.0f, -2.56637049f, 0},
    {-100.0f, 0.530973256f, 0},     // 16 steps
    // The steps' rounding adds up: 163 steps from 1024 give -0.16019994 where a remainder
    // would give -0.15920506.
    {1024.0f, -0.16019994f, 0},     {-1024.0f, 0.16019994f, 0},
    {1500.0f, -1.68365276f, 0},     {2000.0f, 1.94331419f, 0},
    {100000.0f, -1.40434062f, 0},   {-100000.0f, 1.40434062f, 0},
    // Steps whose results round on the finer grid below a power of two.
    {524288.375f, 1.09566128f, 0},  {2097151.0f, -2.31060553f, 0},
    // 2^27: 18092333 steps; the next float, 2^27 + 16, never ends.
    {134217728.0f, -2.56060553f, 0},  {-134217728.0f, 2.56060553f, 0},
    {134217744.0f, 2.56506371f, 1e-6}, {-134217744.0f, -2.56506371f, 1e-6},
    {1073741824.0f, -0.665339703f, 1e-6}, {-1073741824.0f, 0.665339703f, 1e-6},  // 2^30
    {-218750000.0f, 1.24814154f, 1e-6},
    // Infinite and NaN angles become 0.
    {Inf, 0.0f, 0}, {-Inf, 0.0f, 0}, {NAN, 0.0f, 0},
};
// clang-format on

// Each angle as the heading with the scene's pitch, then as the pitch with the scene's
// heading; a wrapped pitch is then held within the camera's range.
TYPED_TEST(AllCamerasTest, AnglesAreWrappedIntoMinusPiToPiBeforeInput) {
    using Scene = TypeParam;
    for (const WrapRow& r : WrapRows) {
        for (const bool asPitch : {false, true}) {
            const auto row = this->BeginRow(testing::Message() << std::setprecision(9) << r.angle
                                            << (asPitch ? " as pitch" : " as heading"));
            this->Load({"fFOV=70"});
            const float heading = asPitch ? this->cam.heading : r.angle;
            const float pitch = asPitch ? r.angle : this->cam.pitch;
            const float wrappedHeading = asPitch ? heading : r.wrapped;
            const float wrappedPitch =
                asPitch ? std::clamp(r.wrapped, Scene::LowestPitch, Scene::HighestPitch) : pitch;
            this->cam.heading = heading;
            this->cam.pitch = pitch;
            ASSERT_TRUE(this->ReturnsWithin(5, [this] { this->Update(); })) << "hangs";
            if (r.tolerance == 0 || !asPitch) {
                EXPECT_EQ(this->cam.pitch, wrappedPitch);
            } else {
                EXPECT_NEAR(this->cam.pitch, wrappedPitch, r.tolerance);
            }
            if (r.tolerance == 0 || asPitch) {
                EXPECT_EQ(this->cam.heading, wrappedHeading);
            } else {
                EXPECT_NEAR(this->cam.heading, wrappedHeading, r.tolerance);
            }
        }
    }
}

// The game's 70 degrees when the ini has no fFOV line: the mouse still turns the camera, by
// 4 x 4.0 x (70 x 0.0125) x 0.0025 = 0.035 up.
TYPED_TEST(AllCamerasTest, WithoutAFieldOfViewLineTheGames70Degrees) {
    this->Load({});
    const float posed = this->cam.pitch;
    this->Mouse(0.0f, -4.0f);
    this->Update();
    EXPECT_EQ(this->cam.fov, 70.0f);
    EXPECT_NEAR(this->cam.pitch, double(posed) + 0.035, 1e-7);
}

// At heading 0 and pitch 0 the pivot and the camera share their y exactly: the front's y is
// exactly 0 and its x is not, so it is not nudged (only a front with both x and y at 0 is)
// and stays a unit vector with y exactly 0.
TYPED_TEST(AllCamerasTest, AFrontWithOnlyYAtZeroIsNotNudged) {
    this->Load({"fFOV=70"});
    this->cam.heading = 0.0f;
    this->cam.pitch = 0.0f;
    this->Update();
    const Vector3& front = this->cam.front;
    EXPECT_EQ(front.y, 0.0f);
    EXPECT_GT(std::fabs(front.x), 0.9f);
    EXPECT_NEAR(std::sqrt(double(front.x) * front.x + double(front.z) * front.z), 1.0, 1e-6);
}

}  // namespace
}  // namespace camtest
