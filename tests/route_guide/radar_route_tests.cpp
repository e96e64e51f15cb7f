// The route guide's frame on the radar: the host's route search, the route band, the
// destination marker and the mask, entered through the radar draw and frame sites.
//
// The scene's radar space is the world's x and y; the screen is 100 pixels per radar unit
// around (320, 240) with y downwards; the route is 1400 / 350 = 4 pixels wide.
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

#include "tests/route_guide/gps_host.h"

namespace {

using namespace sim;
using namespace sim::gps;

template <class Host>
class RouteTest : public GuideTest<Host> {
protected:
    // Default mode with a blip to go to (inside the radar disc).
    void UseBlip() { this->SetBlip(0, {.own = {0.3f, 0.3f, 0.0f}}); }

    // A straight route of count nodes along x, all well inside the radar.
    void SetStraightRoute(int count) {
        std::vector<Point2> points;
        for (int i = 0; i < count; ++i) points.push_back({0.004f * float(i), 0.0f});
        this->SetRoute(points);
    }

    void ExpectCorners(const Quad& quad, std::array<float, 8> expected, float tolerance = 1e-4f) {
        for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(quad.corners[i], expected[i], tolerance) << i;
    }

    size_t CallsOf(uint32_t address) {
        return size_t(std::count(CallLog().begin(), CallLog().end(), address));
    }
    // Where in the call log the n-th call of address is.
    size_t PositionOf(uint32_t address, int n = 0) {
        for (size_t i = 0; i < CallLog().size(); ++i)
            if (CallLog()[i] == address && n-- == 0) return i;
        return size_t(-1);
    }
};
TYPED_TEST_SUITE(RouteTest, Builds, BuildName);

TYPED_TEST(RouteTest, SearchGetsItsElevenArgumentsInOrder) {
    using Host = TypeParam;
    this->SetVehiclePosition({12.5f, -7.25f, 3.0f});
    this->SetArea(2);
    this->SelectMode(Hospital);
    const SiteResult result = this->Frame();
    EXPECT_EQ(result.removedBytes(), 0u);
    EXPECT_EQ(result.fpuDepthChange(), 0);

    ASSERT_EQ(Host::RouteSearch::calls.size(), 1u);
    const auto& call = Host::RouteSearch::calls[0];
    EXPECT_EQ(std::get<0>(call), Host::RouteGraph);
    EXPECT_EQ(std::get<1>(call), 0);
    EXPECT_EQ(std::get<2>(call), 12.5f);
    EXPECT_EQ(std::get<3>(call), -7.25f);
    EXPECT_EQ(std::get<4>(call), 3.0f);
    EXPECT_EQ(std::get<5>(call), -1);
    EXPECT_EQ(std::get<6>(call), 185.9603f);
    EXPECT_EQ(std::get<7>(call), -22.5466f);
    EXPECT_EQ(std::get<8>(call), 16.2168f);
    const uint32_t nodes = Addr(std::get<9>(call)), count = Addr(std::get<10>(call));
    EXPECT_TRUE(IsInsideModule(this->plugin->module(), nodes));
    EXPECT_TRUE(IsInsideModule(this->plugin->module(), count));
    EXPECT_TRUE(count >= nodes + 200 * 4 || count + 2 <= nodes) << "count inside the nodes";
    EXPECT_EQ(std::get<11>(call), 200);
    EXPECT_EQ(std::get<12>(call), this->VehicleAt);
    EXPECT_EQ(std::get<13>(call), 0);
    EXPECT_EQ(std::get<14>(call), 999999.0f);
    EXPECT_EQ(std::get<15>(call), -1);
}

TYPED_TEST(RouteTest, NodeCountBoundsTheRoute) {
    using Host = TypeParam;
    struct Case {
        int given;
        int16_t reported;
        size_t quads;
        size_t radarPoints;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {1, 1, 0, 0},       {2, 2, 1, 2},      {5, 3, 2, 3},
        {200, 200, 199, 200},
        {200, 250, 199, 200},                   // more than nodes holds: the 200 held
        {200, int16_t(0x7FFF), 199, 200},
        {5, -5, 0, 0},      {5, int16_t(0x8002), 0, 0},  // negative: nothing
    };
    for (const Case& c : cases) {
        const auto row =
            this->BeginRow(testing::Message() << c.given << " nodes, " << c.reported << " reported");
        this->UseBlip();
        this->SetStraightRoute(c.given);
        this->reportedCount = c.reported;
        const SiteResult result = this->Frame();
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(this->quads.size(), c.quads);
        EXPECT_EQ(Host::WorldToRadar::calls.size(), c.radarPoints);
        EXPECT_EQ(Host::DrawStateSet::calls.size(), c.quads > 0 ? 1u : 0u);
        EXPECT_TRUE(Host::DrawRadarMarker::calls.empty());
    }
}

TYPED_TEST(RouteTest, ASegmentIsDrawnWhenOneEndIsWithinRadius1_2) {
    using Host = TypeParam;
    struct Case {
        Point2 a, b;
        bool drawn;
    };
    const Case cases[] = {
        {{0.5f, 0.0f}, {1.3f, 0.0f}, true},
        {{1.3f, 0.0f}, {-1.3f, 0.0f}, false},  // crosses the radar, both ends outside
        // 1.2 squared in 32-bit floats is 1.4400001: outside.
        {{1.2f, 0.0f}, {1.3f, 0.0f}, false},
        {{1.3f, 0.0f}, {1.2f, 0.0f}, false},
        {{0.0f, -1.2f}, {0.0f, -1.3f}, false},
        {{1.19999f, 0.0f}, {1.3f, 0.0f}, true},
        {{2.0f, 2.0f}, {0.6f, 0.9f}, true},    // 1.17
        {{2.0f, 2.0f}, {0.8f, 0.9f}, false},   // 1.45
        // The 32-bit sum against the exact one: 1.43999994 (inside) where the exact sum is
        // 1.4400000012, and 1.44000006 (outside) where it is 1.4399999992.
        {{1.18823135f, 0.167649224f}, {1.3f, 0.0f}, true},
        {{0.842785478f, 0.854232192f}, {1.3f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << "(" << c.a.x << ", " << c.a.y
                                                           << ") to (" << c.b.x << ", " << c.b.y
                                                           << ")");
        this->UseBlip();
        this->SetRoute({c.a, c.b});
        this->Frame();
        EXPECT_EQ(this->quads.size(), c.drawn ? 1u : 0u);
        // A skipped segment is never converted to the screen.
        EXPECT_EQ(Host::RadarToScreen::calls.size(), c.drawn ? 2u : 0u);
    }
}

TYPED_TEST(RouteTest, EachNodeIsConvertedOnceAndSharedByItsSegments) {
    using Host = TypeParam;
    this->UseBlip();
    this->SetRoute({{2.0f, 0.0f}, {1.3f, 0.0f}, {0.5f, 0.0f}, {0.2f, 0.0f}, {3.0f, 0.0f},
                    {4.0f, 0.0f}});
    this->Frame();
    EXPECT_EQ(Host::WorldToRadar::calls.size(), 6u);
    EXPECT_EQ(Host::RadarToScreen::calls.size(), 4u);  // the four nodes of drawn segments
    ASSERT_EQ(this->quads.size(), 3u);
    // Screen x of the nodes: 450, 370, 340, 620; width 4 around y = 240.
    this->ExpectCorners(this->quads[0], {450, 238, 370, 238, 450, 242, 370, 242});
    this->ExpectCorners(this->quads[1], {370, 238, 340, 238, 370, 242, 340, 242});
    this->ExpectCorners(this->quads[2], {340, 242, 620, 242, 340, 238, 620, 238});
}

// Inside, outside, inside the radius: both segments are drawn, the second from the middle
// node's one conversion to the screen, (620, 240); each node is converted once.
TYPED_TEST(RouteTest, ARouteThatLeavesTheRadiusForOneNodeDrawsBothSegmentsFromOneConversion) {
    using Host = TypeParam;
    this->UseBlip();
    this->SetRoute({{0.5f, 0.0f}, {3.0f, 0.0f}, {0.0f, 0.5f}});
    this->Frame();
    ASSERT_EQ(Host::RadarToScreen::calls.size(), 3u);
    std::set<const Point2*> converted;
    for (const auto& [screen, radar] : Host::RadarToScreen::calls) converted.insert(screen);
    EXPECT_EQ(converted.size(), 3u) << "a node converted twice";
    ASSERT_EQ(this->quads.size(), 2u);
    // (370, 240) to (620, 240), then (620, 240) to (320, 190); worked as in the table below.
    this->ExpectCorners(this->quads[0], {370, 242, 620, 242, 370, 238, 620, 238}, 0.0f);
    this->ExpectCorners(this->quads[1],
                        {620.328796f, 238.027206f, 320.328796f, 188.027206f, 619.671204f,
                         241.972794f, 319.671204f, 191.972794f},
                        0.0f);
}

TYPED_TEST(RouteTest, BandCornersOfHorizontalAndVerticalSegments) {
    using Host = TypeParam;
    struct Case {
        Point2 a, b;  // radar
        std::array<float, 8> corners;
    };
    const Case cases[] = {
        // (100, 50) to (200, 50)
        {{-0.5f, 0.0f}, {0.5f, 0.0f}, {100, 52, 200, 52, 100, 48, 200, 48}},
        // (100, 50) down to (100, 150)
        {{-0.5f, 0.0f}, {-0.5f, -1.0f}, {98, 50, 98, 150, 102, 50, 102, 150}},
    };
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << "radar (" << c.b.x << ", " << c.b.y
                                                           << ")");
        // This screen puts radar (-0.5, 0) at (100, 50), 100 pixels per unit.
        Host::RadarToScreen::answer = [](Point2* screen, const Point2* radar) {
            const Point2 in = *radar;
            *screen = {150.0f + 100.0f * in.x, 50.0f - 100.0f * in.y};
        };
        this->UseBlip();
        this->SetRoute({c.a, c.b});
        this->Frame();
        ASSERT_EQ(this->quads.size(), 1u);
        this->ExpectCorners(this->quads[0], c.corners);
    }
}

// The band's corners for each kind of segment the sweep below explores, each corner the
// exact float, worked by the band's steps with mpmath: the direction in double rounded to a
// float, the normals 1.5707963 either side in double, each offset rounded to a float and
// added to the ends in floats; the half width is 1400 / divisor rounded to a float, halved.
TYPED_TEST(RouteTest, BandCornersOfEachKindOfSegmentWorkedByHand) {
    using Host = TypeParam;
    struct Case {
        const char* name;
        Point2 a, b;  // screen
        float divisor;
        std::array<float, 8> corners;
    };
    // clang-format off
    const Case cases[] = {
        // No direction: atan2(0, 0) = 0, the band stands across the point.
        {"no length", {100, 50}, {100, 50}, 350.0f,
         {100, 52, 100, 52, 100, 48, 100, 48}},
        {"upright, going up the screen", {100, 150}, {100, 50}, 350.0f,
         {102, 150, 102, 50, 98, 150, 98, 50}},
        {"hair-thin rise", {100, 50}, {130, 50.001f}, 350.0f,
         {99.9999313f, 52, 129.999939f, 52.0009995f, 100.000069f, 48, 130.000061f, 48.0009995f}},
        {"hair-thin lean", {100, 50}, {100.0005f, 20}, 350.0f,
         {102, 50.0000343f, 102.000504f, 20.0000343f, 98, 49.9999657f, 98.0005035f, 19.9999657f}},
        {"far off the screen", {-3000, 5000}, {-2960.5f, 5030.25f}, 91.7f,
         {-3004.64136f, 5006.06055f, -2965.14136f, 5036.31055f, -2995.35864f, 4993.93945f,
          -2955.85864f, 5024.18945f}},
        {"divisor 350", {100, 50}, {160, 130}, 350.0f,
         {98.4000015f, 51.2000008f, 158.399994f, 131.199997f, 101.599998f, 48.7999992f,
          161.600006f, 128.800003f}},
        {"divisor 175", {100, 50}, {160, 130}, 175.0f,
         {96.8000031f, 52.4000015f, 156.800003f, 132.399994f, 103.199997f, 47.5999985f,
          163.199997f, 127.599998f}},
        {"divisor 700", {100, 50}, {160, 130}, 700.0f,
         {99.1999969f, 50.5999985f, 159.199997f, 130.600006f, 100.800003f, 49.4000015f,
          160.800003f, 129.399994f}},
        {"divisor 1400", {100, 50}, {160, 130}, 1400.0f,
         {99.5999985f, 50.2999992f, 159.600006f, 130.300003f, 100.400002f, 49.7000008f,
          160.399994f, 129.699997f}},
        {"divisor 233.3", {100, 50}, {160, 130}, 233.3f,
         {97.5996552f, 51.8002586f, 157.599655f, 131.800262f, 102.400345f, 48.1997414f,
          162.400345f, 128.199738f}},
        {"divisor 91.7", {100, 50}, {160, 130}, 91.7f,
         {93.8931274f, 54.5801544f, 153.893127f, 134.580154f, 106.106873f, 45.4198456f,
          166.106873f, 125.419846f}},
        {"divisor 5000", {100, 50}, {160, 130}, 5000.0f,
         {99.8880005f, 50.0839996f, 159.888f, 130.084f, 100.112f, 49.9160004f, 160.112f,
          129.916f}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto row = this->BeginRow(c.name);
        // Node 0 lies at radar (0, 0), node 1 at (1/256, 0); each has its screen point.
        const Point2 screen[2] = {c.a, c.b};
        Host::RadarToScreen::answer = [screen](Point2* out, const Point2* radar) {
            *out = screen[radar->x == 0.0f ? 0 : 1];
        };
        At<float>(Host::RouteWidthDivisor) = c.divisor;
        this->UseBlip();
        this->SetRoute({{0.0f, 0.0f}, {1.0f / 256.0f, 0.0f}});
        this->Frame();
        ASSERT_EQ(this->quads.size(), 1u);
        this->ExpectCorners(this->quads[0], c.corners, 0.0f);
    }
}

// With the segment starting at the screen's origin the first and third corners are the
// half-width offsets themselves, so float steps far below the pixel show.
TYPED_TEST(RouteTest, BandOffsetsAreTheExactFloats) {
    using Host = TypeParam;
    struct Case {
        const char* name;
        Point2 b;  // screen; a is (0, 0)
        std::array<float, 8> corners;
    };
    const Case cases[] = {
        // Level: the normals are 1.5707963 either side of 0, which falls short of a quarter
        // turn by 2.6794897e-8 rad; cos(1.5707963) * 2 = 5.3589793e-8 (a full quarter turn
        // would give 1.2e-16).
        {"level", {100.0f, 0.0f},
         {5.35897939e-8f, 2.0f, 100.0f, 2.0f, 5.35897939e-8f, -2.0f, 100.0f, -2.0f}},
        // atan2(1, 128) = 0.0078123410601 rounds to the float 0.0078123407438; the normals
        // from the float give u2.x = -0.0156244701 where the unrounded direction gives
        // -0.0156244691 and a full quarter turn -0.0156245232.
        {"shallow", {128.0f, 1.0f},
         {-0.0156244701f, 1.99993896f, 127.984375f, 2.99993896f, 0.0156245772f, -1.99993896f,
          128.015625f, -0.999938965f}},
    };
    for (const Case& c : cases) {
        const auto row = this->BeginRow(c.name);
        // 128 pixels per radar unit, no flip: every point below converts exactly.
        Host::RadarToScreen::answer = [](Point2* screen, const Point2* radar) {
            const Point2 in = *radar;
            *screen = {128.0f * in.x, 128.0f * in.y};
        };
        this->UseBlip();
        this->SetRoute({{0.0f, 0.0f}, {c.b.x / 128.0f, c.b.y / 128.0f}});
        this->Frame();
        ASSERT_EQ(this->quads.size(), 1u);
        this->ExpectCorners(this->quads[0], c.corners, 0.0f);
    }
}

// The band's corners for segments of every direction and length the screen can hold, against
// an implementation of the band's steps of the test's own with the C runtime's atan2, cos and
// sin: two independent implementations of the trigonometry (the plug-in has its own) must
// give the same floats. The direction in double rounded to a float, the normals 1.5707963
// either side in double, each offset rounded to a float and added to the ends in floats. The
// table above has worked values for each kind of segment this sweep draws.
TYPED_TEST(RouteTest, BandMatchesTheCRuntimeOverTheScreen) {
    using Host = TypeParam;
    constexpr int Nodes = 200;
    constexpr float PerNode = 1.0f / 256.0f;  // node i lies at radar (i / 256, 0)
    std::vector<Point2> screen(Nodes);
    // A point that is no node of the route fails this test (once, with the first such point)
    // and the run goes on: an exception would end the program, and with it every later test.
    int strayPoints = 0;
    Host::RadarToScreen::answer = [&screen, &strayPoints](Point2* out, const Point2* radar) {
        const float node = radar->x / PerNode;
        if (!(node >= 0.0f && node < float(screen.size()) && node == float(int(node)))) {
            if (strayPoints++ == 0)
                ADD_FAILURE() << "the route guide asked for radar point " << radar->x
                              << ", which is no node of the route";
            *out = {0.0f, 0.0f};
            return;
        }
        *out = screen[size_t(node)];
    };
    std::vector<Point2> radar;
    for (int i = 0; i < Nodes; ++i) radar.push_back({float(i) * PerNode, 0.0f});
    this->UseBlip();
    this->SetRoute(radar);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> anywhere(-3000.0f, 5000.0f);
    std::uniform_real_distribution<float> step(-40.0f, 40.0f);
    std::uniform_real_distribution<float> hair(-1e-3f, 1e-3f);
    std::uniform_int_distribution<int> shape(0, 7);
    const float divisors[] = {350.0f, 175.0f, 700.0f, 1400.0f, 233.3f, 91.7f, 5000.0f};
    std::string firstMismatch;
    int mismatches = 0;
    for (int frame = 0; frame < 400; ++frame) {
        screen[0] = {anywhere(random), anywhere(random)};
        for (int i = 1; i < Nodes; ++i) {
            const Point2 p = screen[i - 1];
            switch (shape(random)) {
                case 0: screen[i] = {anywhere(random), anywhere(random)}; break;
                case 1: screen[i] = {p.x + step(random), p.y}; break;  // level
                case 2: screen[i] = {p.x, p.y + step(random)}; break;  // upright
                case 3: screen[i] = {p.x + step(random), p.y + hair(random)}; break;
                case 4: screen[i] = {p.x + hair(random), p.y + step(random)}; break;
                case 5: screen[i] = p; break;  // no length
                default: screen[i] = {p.x + step(random), p.y + step(random)}; break;
            }
        }
        const float divisor = divisors[frame % std::size(divisors)];
        At<float>(Host::RouteWidthDivisor) = divisor;
        this->Forget();
        this->Frame();
        ASSERT_EQ(this->quads.size(), size_t(Nodes - 1));

        const float half = float(1400.0 / double(divisor)) * 0.5f;
        for (int i = 0; i + 1 < Nodes; ++i) {
            const Point2 a = screen[i], b = screen[i + 1];
            const double direction =
                float(std::atan2(double(b.y) - double(a.y), double(b.x) - double(a.x)));
            const double n1 = direction - 1.5707963, n2 = direction + 1.5707963;
            const float u1x = float(std::cos(n1) * half), u1y = float(std::sin(n1) * half);
            const float u2x = float(std::cos(n2) * half), u2y = float(std::sin(n2) * half);
            const std::array<float, 8> expected = {a.x + u2x, a.y + u2y, b.x + u2x, b.y + u2y,
                                                   a.x + u1x, a.y + u1y, b.x + u1x, b.y + u1y};
            if (this->quads[i].corners == expected) continue;
            if (mismatches++ == 0) {
                std::ostringstream text;
                text.precision(9);
                text << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y
                     << ") half width " << half << ":";
                for (size_t k = 0; k < 8; ++k)
                    text << " " << this->quads[i].corners[k] << "/" << expected[k];
                firstMismatch = text.str();
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first: " << firstMismatch;
}

TYPED_TEST(RouteTest, WidthIs1400OverTheHostDivisor) {
    using Host = TypeParam;
    struct Case {
        float divisor;
        float halfWidth;
    };
    const Case cases[] = {{350.0f, 2.0f}, {700.0f, 1.0f}, {175.0f, 4.0f}, {1400.0f, 0.5f}};
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << "divisor " << c.divisor);
        this->UseBlip();
        this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});  // (320, 240) to (370, 240)
        At<float>(Host::RouteWidthDivisor) = c.divisor;
        this->Frame();
        ASSERT_EQ(this->quads.size(), 1u);
        this->ExpectCorners(this->quads[0], {320, 240 + c.halfWidth, 370, 240 + c.halfWidth, 320,
                                             240 - c.halfWidth, 370, 240 - c.halfWidth});
    }
}

// 1400 over a divisor of 0, -0 or one too small to divide by is no width: no band in that
// frame (rather than quads with infinite corners), and the band is back in the next.
TYPED_TEST(RouteTest, ADivisorTooSmallToDivideByDrawsNoBandThatFrame) {
    using Host = TypeParam;
    struct Case {
        float divisor;
        bool drawn;
    };
    // 1400 / 4e-36 = 3.5e38 lies beyond the largest float; 1400 / 5e-36 = 2.8e38 does not.
    const Case cases[] = {{0.0f, false},   {-0.0f, false}, {1e-45f, false}, {4e-36f, false},
                          {-4e-36f, false}, {NAN, false},   {5e-36f, true},  {350.0f, true}};
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << "divisor " << c.divisor);
        this->UseBlip();
        this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});
        At<float>(Host::RouteWidthDivisor) = c.divisor;
        const SiteResult result = this->Frame();
        EXPECT_EQ(result.fpuDepthChange(), 0);
        EXPECT_EQ(this->quads.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(Host::DrawStateSet::calls.size(), c.drawn ? 1u : 0u);
        for (const Quad& quad : this->quads)
            for (float corner : quad.corners) EXPECT_TRUE(std::isfinite(corner));
    }
}

// The host's depth is asked for before its draw context is looked up: the route quad is
// built at the depth of the context the pointer names after the query.
TYPED_TEST(RouteTest, TheQuadDepthIsQueriedBeforeTheDrawContextIsRead) {
    using Host = TypeParam;
    static constexpr uint32_t LaterContext = GuideHostTest<Host>::DrawContextAt + 0x40;
    At<float>(LaterContext + 24) = 3.0f;
    Host::QuadDepthQuery::answer = [] {
        At<uint32_t>(Host::DrawContextPointer) = LaterContext;
        return GuideHostTest<Host>::QueriedDepth;
    };
    std::vector<float> depths;
    Host::QuadSetup::answer = [&depths](float, float, float, float, float, float, float, float,
                                        const Colour*, const Colour*, const Colour*,
                                        const Colour*) {
        depths.push_back(At<float>(At<uint32_t>(Host::DrawContextPointer) + 24));
    };
    this->UseBlip();
    this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});
    this->Frame();
    EXPECT_EQ(depths, std::vector<float>{this->QueriedDepth + this->DepthOffsetValue});
    EXPECT_EQ(At<float>(LaterContext + 24), this->QueriedDepth);
    EXPECT_EQ(At<float>(this->DrawContextAt + 24), this->ContextDepth);
}

TYPED_TEST(RouteTest, RouteQuadsAreBuiltInFrontAndSubmittedAtTheHostDepth) {
    using Host = TypeParam;
    this->UseBlip();
    this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}});
    this->Frame();
    ASSERT_EQ(this->quads.size(), 3u);
    ASSERT_EQ(this->submitDepths.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(this->quads[i].depth, this->QueriedDepth + this->DepthOffsetValue) << i;
        EXPECT_EQ(this->submitDepths[i], this->QueriedDepth) << i;
        EXPECT_EQ(Host::SubmitVertices2D::calls[i],
                  std::make_tuple(5, Host::VertexArray2D, 4));
        for (const Colour* address : this->quads[i].colourAddresses)
            EXPECT_EQ(address, this->quads[i].colourAddresses[0]);
    }
    EXPECT_EQ(At<float>(this->DrawContextAt + 24), this->QueriedDepth);
    EXPECT_EQ(Host::QuadDepthQuery::calls.size(), 3u);
    EXPECT_EQ(Host::DrawStateSet::calls, (std::vector<std::tuple<int32_t, int32_t>>{{1, 0}}));
    // State first, then per segment: depth, quad, submit.
    const uint32_t perSegment[] = {Host::QuadDepthQuery::address, Host::QuadSetup::address,
                                   Host::SubmitVertices2D::address};
    size_t at = this->PositionOf(Host::DrawStateSet::address);
    for (int segment = 0; segment < 3; ++segment)
        for (uint32_t address : perSegment) {
            const size_t next = this->PositionOf(address, segment);
            EXPECT_LT(at, next);
            at = next;
        }
}

TYPED_TEST(RouteTest, MarkerOnlyStrictlyInsideTheRadarDisc) {
    using Host = TypeParam;
    struct Case {
        Point2 radar;
        bool drawn;
        Point2 screen;
    };
    const Case cases[] = {
        {{0.6f, 0.8f}, false, {}},  // radius exactly 1
        {{1.0f, 0.0f}, false, {}},
        {{0.6f, 0.7f}, true, {380.0f, 170.0f}},
        {{0.0f, 0.0f}, true, {320.0f, 240.0f}},
        {{-0.99f, 0.0f}, true, {221.0f, 240.0f}},
        // The 32-bit sum rounds up to 1.0 from an exact 0.99999999997.
        {{0.893599927f, 0.448864311f}, false, {}},
        // Not within the disc: a NaN position has no marker.
        {{NAN, 0.0f}, false, {}},
        {{0.0f, NAN}, false, {}},
    };
    for (const Case& c : cases) {
        const auto row =
            this->BeginRow(testing::Message() << "radar " << c.radar.x << ", " << c.radar.y);
        this->SelectMode(Hospital);  // area 1: (1144.25, -596.875, 14.9144)
        this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});
        Host::WorldToRadar::answer = [&c](Point2* radar, const Point3* world) {
            *radar = world->x == 1144.25f ? c.radar : Point2{world->x, world->y};
        };
        this->Frame();
        ASSERT_EQ(Host::DrawRadarMarker::calls.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const auto& [x, y, kind, r, g, b, a] = Host::DrawRadarMarker::calls[0];
        EXPECT_NEAR(x, c.screen.x, 1e-4f);
        EXPECT_NEAR(y, c.screen.y, 1e-4f);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(std::make_tuple(r, g, b, a), std::make_tuple(0x00, 0x96, 0xD9, 255));
        // The marker's point is converted in place.
        const auto& [screen, radar] = Host::RadarToScreen::calls.back();
        EXPECT_EQ(static_cast<const void*>(screen), static_cast<const void*>(radar));
    }
}

TYPED_TEST(RouteTest, FixedCategoriesAreMarkedEvenWithoutARoute) {
    using Host = TypeParam;
    for (int nodes : {0, 1}) {
        const auto row = this->BeginRow(testing::Message() << nodes << " nodes");
        Host::WorldToRadar::answer = [](Point2* radar, const Point3*) { *radar = {0.1f, 0.1f}; };
        this->SelectMode(Police);
        this->SetStraightRoute(nodes);
        this->Frame();
        EXPECT_TRUE(this->quads.empty());
        EXPECT_TRUE(Host::DrawStateSet::calls.empty());
        ASSERT_EQ(Host::DrawRadarMarker::calls.size(), 1u);
        EXPECT_EQ(std::get<3>(Host::DrawRadarMarker::calls[0]), 0xC8);
    }
}

TYPED_TEST(RouteTest, DefaultDrawsTheRouteButNoMarker) {
    using Host = TypeParam;
    this->UseBlip();
    this->SetRoute({{0.0f, 0.0f}, {0.3f, 0.3f}});
    this->Frame();
    EXPECT_EQ(this->quads.size(), 1u);
    EXPECT_TRUE(Host::DrawRadarMarker::calls.empty());
    EXPECT_EQ(Host::WorldToRadar::calls.size(), 2u);  // the route's nodes only
}

TYPED_TEST(RouteTest, DisabledDrawsNoMaskButStillSetsTheSecondaryState) {
    using Host = TypeParam;
    this->UseBlip();
    this->SetStraightRoute(3);
    this->SelectMode(Disabled);

    const SiteResult frame = EnterHostSite(Host::RadarFrameSite, this->RadarFrameThis, {});
    EXPECT_EQ(frame.removedBytes(), 0u);
    EXPECT_EQ(CallLog(), (std::vector<uint32_t>{Host::RadarFrameStep::address,
                                                Host::SecondaryStateSet::address}));
    EXPECT_EQ(Host::SecondaryStateSet::calls[0], std::make_tuple(25, 5));

    this->Forget();
    this->Frame();
    EXPECT_FALSE(Seam().keyStateQueries.empty());  // the hotkeys are still read
    EXPECT_EQ(CallLog(), (std::vector<uint32_t>{Host::RadarDrawStep::address,
                                                Host::GetPlayerVehicle::address}));
}

TYPED_TEST(RouteTest, MaskCoversEverythingButTheRadarSquare) {
    using Host = TypeParam;
    for (int mode : {Default, Hospital}) {
        const auto row = this->BeginRow(mode == Default ? "Default" : "Hospital");
        this->SelectMode(mode);
        const SiteResult result = EnterHostSite(Host::RadarFrameSite, this->RadarFrameThis, {});
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(result.fpuDepthChange(), 0);
        EXPECT_EQ(Host::RadarFrameStep::calls,
                  (std::vector<std::tuple<uint32_t>>{{this->RadarFrameThis}}));
        const uint32_t quad = Host::QuadSetup::address, submit = Host::SubmitVertices2D::address;
        EXPECT_EQ(CallLog(),
                  (std::vector<uint32_t>{Host::RadarFrameStep::address, Host::DrawStateSet::address,
                                         Host::RadarToScreen::address,
                                         Host::RadarToScreen::address, quad, submit, quad, submit,
                                         quad, submit, quad, submit,
                                         Host::SecondaryStateSet::address}));
        EXPECT_EQ(Host::DrawStateSet::calls[0], std::make_tuple(1, 0));
        EXPECT_EQ(Host::SecondaryStateSet::calls[0], std::make_tuple(25, 5));
        // Radar corners: top right (1, 1) is (420, 140), bottom left (-1, -1) is (220, 340);
        // the screen is 640 x 480.
        ASSERT_EQ(this->quads.size(), 4u);
        this->ExpectCorners(this->quads[0], {220, 480, 220, 0, 0, 480, 0, 0}, 0.0f);
        this->ExpectCorners(this->quads[1], {420, 140, 420, 0, 220, 140, 220, 0}, 0.0f);
        this->ExpectCorners(this->quads[2], {420, 480, 420, 340, 220, 480, 220, 340}, 0.0f);
        this->ExpectCorners(this->quads[3], {640, 480, 640, 0, 420, 480, 420, 0}, 0.0f);
        for (const Quad& q : this->quads) {
            for (size_t corner = 0; corner < 4; ++corner) {
                EXPECT_EQ(q.colours[corner], (Colour{0, 0, 0, 0}));
                EXPECT_EQ(q.colourAddresses[corner], this->quads[0].colourAddresses[0]);
            }
            EXPECT_EQ(q.depth, this->ContextDepth);  // the host's depth, untouched
        }
        EXPECT_TRUE(Host::QuadDepthQuery::calls.empty());
        for (const auto& call : Host::SubmitVertices2D::calls)
            EXPECT_EQ(call, std::make_tuple(5, Host::VertexArray2D, 4));
    }
}

TYPED_TEST(RouteTest, MaskIsDrawnInsideTheRadarStepThenTheRouteThenTheMarker) {
    using Host = TypeParam;
    // As in the host: the frame call lies inside the radar draw step.
    Host::RadarDrawStep::answer = [this](uint32_t) {
        EnterHostSite(Host::RadarFrameSite, this->RadarFrameThis, {});
    };
    Host::WorldToRadar::answer = [](Point2* radar, const Point3* world) {
        *radar = world->x > 1000.0f ? Point2{0.2f, 0.2f} : Point2{world->x, world->y};
    };
    this->SelectMode(Hospital);
    this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});
    this->Forget();
    const SiteResult result = this->Frame();
    EXPECT_EQ(result.removedBytes(), 0u);
    EXPECT_EQ(result.fpuDepthChange(), 0);
    ASSERT_EQ(this->quads.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(this->quads[i].colours[0], (Colour{0, 0, 0, 0}));
    EXPECT_EQ(this->quads[4].colours[0], (Colour{0x00, 0x96, 0xD9, 0xFF}));
    EXPECT_LT(this->PositionOf(Host::SecondaryStateSet::address),
              this->PositionOf(Host::GetPlayerVehicle::address));
    EXPECT_EQ(Host::DrawRadarMarker::calls.size(), 1u);
    // The fifth submit is the route's.
    EXPECT_LT(this->PositionOf(Host::SubmitVertices2D::address, 4),
              this->PositionOf(Host::DrawRadarMarker::address));
}

}  // namespace
