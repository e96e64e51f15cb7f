// Where the route goes: the fixed points of each category and area, and the nearest radar
// blip in Default. Read from the destination the host's route search is asked for and the
// colour the route is drawn in.
#include "tests/route_guide/gps_host.h"

namespace {

using namespace sim;
using namespace sim::gps;

template <class Host>
class TargetTest : public GuideTest<Host> {
protected:
    void SetUp() override {
        GuideTest<Host>::SetUp();
        // A short route near the radar's centre, so the colour shows on a quad.
        this->SetRoute({{0.0f, 0.0f}, {0.5f, 0.0f}});
    }

    // True once the host's RouteSearch has recorded any call; the tests below use it to tell "no
    // destination found" apart from a destination that was searched for.
    bool Searched() { return !Host::RouteSearch::calls.empty(); }
    // Each fails the test, and goes on, when nothing was searched or drawn.
    Point3 Destination() {
        if (Host::RouteSearch::calls.empty()) {
            ADD_FAILURE() << "no route search";
            return {};
        }
        // Only the first recorded search is read, and elements 6, 7 and 8 of its tuple are taken
        // as x, y and z. A frame that searched more than once is judged by its first search alone.
        const auto& call = Host::RouteSearch::calls[0];
        return {std::get<6>(call), std::get<7>(call), std::get<8>(call)};
    }
    Colour RouteColour() {
        if (this->quads.empty()) {
            ADD_FAILURE() << "no route drawn";
            return {};
        }
        // The route's colour is read from the first colour of the first quad, so a frame with
        // several quads is judged by that one corner.
        return this->quads[0].colours[0];
    }

    // One frame with the blips as set; Default mode.
    void BlipFrame() {
        // Forget comes before Frame and no mode is selected here, unlike the fixed-point test,
        // which selects its mode before each Frame.
        this->Forget();
        this->Frame();
    }
    void ExpectDestination(Point3 expected) {
        // ASSERT_TRUE returns only from this helper, so a missing search ends this check but not
        // the calling test's loop.
        ASSERT_TRUE(Searched());
        const Point3 got = Destination();
        // The coordinates are compared exactly, so the host must pass on the chosen position as
        // stored, not a recomputed one.
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.z, expected.z);
    }
};
// Every typed test below runs once for each type in Builds, with test names made by BuildName.
TYPED_TEST_SUITE(TargetTest, Builds, BuildName);

struct FixedCase {
    int mode;
    int32_t area;
    Point3 destination;
    Colour colour;
};

// Each category keeps one colour for all its areas. AmmuNation has rows for areas 1 and 2 only;
// its area 3 is checked as having no fixed point in the next test.
const FixedCase FixedCases[] = {
    {Safehouse, 1, {888.5625f, -308.375f, 8.6157f}, {0x81, 0x7A, 0xB0, 0xFF}},
    {Safehouse, 2, {102.986f, -482.0966f, 15.9284f}, {0x81, 0x7A, 0xB0, 0xFF}},
    {Safehouse, 3, {-665.4944f, 2.6482f, 18.9413f}, {0x81, 0x7A, 0xB0, 0xFF}},
    {PayNSpray, 1, {925.4008f, -354.1194f, 10.8415f}, {0xB1, 0xC7, 0x00, 0xFF}},
    {PayNSpray, 2, {375.325f, -493.7094f, 26.1748f}, {0xB1, 0xC7, 0x00, 0xFF}},
    {PayNSpray, 3, {-1138.3365f, 34.6745f, 58.8237f}, {0xB1, 0xC7, 0x00, 0xFF}},
    {AmmuNation, 1, {1065.6227f, -395.2242f, 14.9727f}, {0xC0, 0x3C, 0x61, 0xFF}},
    {AmmuNation, 2, {351.9858f, -711.2619f, 26.1681f}, {0xC0, 0x3C, 0x61, 0xFF}},
    {BombShop, 1, {1281.9111f, -99.5585f, 14.7837f}, {0x34, 0x8C, 0x73, 0xFF}},
    {BombShop, 2, {375.7814f, -576.8163f, 26.1748f}, {0x34, 0x8C, 0x73, 0xFF}},
    {BombShop, 3, {-1082.2286f, 59.0901f, 58.6068f}, {0x34, 0x8C, 0x73, 0xFF}},
    {Hospital, 1, {1144.25f, -596.875f, 14.9144f}, {0x00, 0x96, 0xD9, 0xFF}},
    {Hospital, 2, {185.9603f, -22.5466f, 16.2168f}, {0x00, 0x96, 0xD9, 0xFF}},
    {Hospital, 3, {-1252.5568f, -145.3662f, 58.7841f}, {0x00, 0x96, 0xD9, 0xFF}},
    {Police, 1, {1143.875f, -675.1875f, 14.9727f}, {0xC8, 0xD8, 0xEF, 0xFF}},
    {Police, 2, {341.4585f, -1137.1821f, 22.9809f}, {0xC8, 0xD8, 0xEF, 0xFF}},
    {Police, 3, {-1258.9365f, -45.0972f, 58.8871f}, {0xC8, 0xD8, 0xEF, 0xFF}},
    {FireStation, 1, {1111.663f, -44.9626f, 7.4925f}, {0xEB, 0x69, 0x0B, 0xFF}},
    {FireStation, 2, {-76.7527f, -435.435f, 16.1798f}, {0xEB, 0x69, 0x0B, 0xFF}},
    {FireStation, 3, {-840.2806f, -458.3479f, 11.1182f}, {0xEB, 0x69, 0x0B, 0xFF}},
};

TYPED_TEST(TargetTest, EachCategoryHasItsFixedPointPerAreaAndItsColour) {
    for (const FixedCase& c : FixedCases) {
        // BeginRow labels any failure with the row's mode and area, and the returned value is held
        // for the whole iteration.
        const auto row =
            this->BeginRow(testing::Message() << "mode " << c.mode << " area " << c.area);
        // A blip right beside the vehicle must not matter outside Default.
        this->SetBlip(0, {.own = {1.0f, 0.0f, 0.0f}});
        this->SetArea(c.area);
        this->SelectMode(c.mode);
        this->Frame();
        this->ExpectDestination(c.destination);
        // One quad is expected, which fits the short route set in SetUp.
        ASSERT_EQ(this->quads.size(), 1u);
        EXPECT_EQ(this->RouteColour(), c.colour);
        // In a fixed-point mode the colour comes from the table, so the host's blip colour query
        // must not be asked at all.
        EXPECT_TRUE(TypeParam::BlipColourQuery::calls.empty());
    }
}

TYPED_TEST(TargetTest, NoFixedPointWithoutAnAreaOfTheTables) {
    using Host = TypeParam;
    struct Case {
        int mode;
        int32_t area;
    };
    // Area 3 has no Ammu-Nation; areas outside 1 to 3 have no fixed points at all.
    std::vector<Case> cases = {{AmmuNation, 3}};
    // Every mode value from Safehouse through FireStation is paired with zero, just past 3, minus
    // one and both ends of int32_t. This catches an area used as an index without a range check.
    for (int mode = Safehouse; mode <= FireStation; ++mode)
        for (int32_t area : {0, 4, -1, 0x7FFFFFFF, int32_t(0x80000000)})
            cases.push_back({mode, area});
    for (const Case& c : cases) {
        const auto row =
            this->BeginRow(testing::Message() << "mode " << c.mode << " area " << c.area);
        this->SetArea(c.area);
        this->SelectMode(c.mode);
        // A frame with no fixed point must report zero removedBytes. It must also search nothing,
        // draw no quad or radar marker, and make no WorldToRadar call.
        const SiteResult result = this->Frame();
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_FALSE(this->Searched());
        EXPECT_TRUE(this->quads.empty());
        EXPECT_TRUE(Host::DrawRadarMarker::calls.empty());
        EXPECT_TRUE(Host::WorldToRadar::calls.empty());
    }
}

TYPED_TEST(TargetTest, DefaultFollowsTheNearestBlipWhateverTheArea) {
    // Areas 1 and 3 have table rows and 0 and 7 do not; the blip is followed in every case.
    for (int32_t area : {1, 3, 0, 7}) {
        const auto row = this->BeginRow(testing::Message() << "area " << area);
        this->SetBlip(4, {.own = {3.0f, 4.0f, 5.0f}});
        this->SetArea(area);
        this->BlipFrame();
        this->ExpectDestination({3.0f, 4.0f, 5.0f});
    }
}

TYPED_TEST(TargetTest, NearestBlipWinsAndTiesKeepTheLowerIndex) {
    this->SetVehiclePosition({10.0f, 20.0f, 30.0f});
    // The vehicle is at (10, 20, 30). Blip 3 is 3 away in x, blip 5 is −3 in x and blip 9 is 3 in
    // y, so all three give 9. Index 3 is kept, so a later blip must be strictly nearer to replace
    // it, whatever its kind.
    this->SetBlip(2, {.kind = 0, .own = {50.0f, 20.0f, 30.0f}, .colourId = 1});  // d = 1600
    this->SetBlip(3, {.kind = 0, .own = {13.0f, 20.0f, 30.0f}, .colourId = 2});  // d = 9
    this->SetBlip(5, {.kind = 7, .own = {7.0f, 20.0f, 30.0f}, .colourId = 3});   // d = 9
    this->SetBlip(9, {.kind = 4, .own = {10.0f, 23.0f, 30.0f}, .colourId = 4});  // d = 9
    this->BlipFrame();
    this->ExpectDestination({13.0f, 20.0f, 30.0f});
    // The colour is asked for once, only for the winning blip; the first tuple element is its
    // colourId, 2.
    ASSERT_EQ(TypeParam::BlipColourQuery::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(TypeParam::BlipColourQuery::calls[0]), 2u);

    // A nearer blip later in the table wins.
    this->SetBlip(31, {.own = {10.0f, 20.0f, 32.0f}, .colourId = 5});  // d = 4
    // Blip 31 is 2 away in z, giving 4, which beats 9 even though it comes last in the table.
    this->BlipFrame();
    this->ExpectDestination({10.0f, 20.0f, 32.0f});
}

TYPED_TEST(TargetTest, DistanceCountsHeightToo) {
    // Straight above by 100 is 10000 away, not 0.
    this->SetBlip(0, {.own = {0.0f, 0.0f, 100.0f}});
    // With the vehicle at the origin, 99.5² = 9900.25 is less than the 10000 of the blip straight
    // above, so blip 1 wins.
    this->SetBlip(1, {.own = {99.5f, 0.0f, 0.0f}});  // 9900.25
    this->BlipFrame();
    this->ExpectDestination({99.5f, 0.0f, 0.0f});
    // 100.5² = 10100.25 exceeds 10000, so the blip above wins back.
    this->SetBlip(1, {.own = {100.5f, 0.0f, 0.0f}});  // 10100.25
    this->BlipFrame();
    this->ExpectDestination({0.0f, 0.0f, 100.0f});
}

// The same three offsets in two orders are exactly as far, but not in floats added from z
// to x: (38.5² + 82.3²) + 72.3² gives 13482.832, (72.3² + 82.3²) + 38.5² gives 13482.831.
// Added from x the first blip would be nearer; in double the two would tie and the first
// would stay.
TYPED_TEST(TargetTest, DistanceIsAddedInFloatsFromZToX) {
    // Blip 1 comes later in the table yet is expected to win. It can only do so if its float sum
    // is strictly smaller, which holds only when the sum is added from z to x.
    this->SetBlip(0, {.own = {72.3f, 82.3f, 38.5f}});
    this->SetBlip(1, {.own = {38.5f, 82.3f, 72.3f}});
    this->BlipFrame();
    this->ExpectDestination({38.5f, 82.3f, 72.3f});
}

TYPED_TEST(TargetTest, BlipsBeyondTheSearchLimitAreNotTaken) {
    this->SetBlip(0, {.own = {100000.0f, 0.0f, 0.0f}});  // 1e10 > 9999800320
    this->BlipFrame();
    EXPECT_FALSE(this->Searched());
    // 99999² = 9999800001 rounds to the float 9999800320, the limit itself, which is not
    // nearer than the limit (though nearer than 1e10).
    this->SetBlip(0, {.own = {99999.0f, 0.0f, 0.0f}});
    this->BlipFrame();
    EXPECT_FALSE(this->Searched());
    // 99990² = 9998000100 lies below the limit, so this blip is taken.
    this->SetBlip(0, {.own = {99990.0f, 0.0f, 0.0f}});
    this->BlipFrame();
    this->ExpectDestination({99990.0f, 0.0f, 0.0f});
}

TYPED_TEST(TargetTest, UnusedHiddenAndVanishedBlipsAreSkipped) {
    using Host = TypeParam;
    struct Case {
        const char* name;
        Blip blip;
    };
    // The "hidden high byte" case shows that a hidden value of 0x100 also hides, so more than the
    // low byte is tested. The kind 1 to 3 cases use handle 5, which is never registered in
    // objectsByHandle, so their objects cannot be found.
    const Case cases[] = {
        {"not in use", {.own = {1.0f, 0.0f, 0.0f}, .inUse = 0}},
        {"hidden", {.own = {1.0f, 0.0f, 0.0f}, .hidden = 1}},
        {"hidden high byte", {.own = {1.0f, 0.0f, 0.0f}, .hidden = 0x100}},
        {"kind 1 gone", {.kind = 1, .handle = 5}},
        {"kind 2 gone", {.kind = 2, .handle = 5}},
        {"kind 3 gone", {.kind = 3, .handle = 5}},
    };
    for (const Case& c : cases) {
        const auto row = this->BeginRow(c.name);
        // The kept object sits at (1, 1, 1), a squared distance of 3, farther than the skipped
        // blip's 1 at (1, 0, 0). It is reachable through handle 77 of kind 1.
        const uint32_t kept = this->PlaceObject(0, {1.0f, 1.0f, 1.0f});
        this->objectsByHandle[1][77] = kept;
        // Alone: no destination at all.
        this->SetBlip(0, c.blip);
        this->SetBlip(1, {.inUse = 0});
        this->BlipFrame();
        EXPECT_FALSE(this->Searched());
        EXPECT_TRUE(this->quads.empty());
        // Beside a farther blip that counts: the farther one is taken.
        this->SetBlip(1, {.kind = 1, .handle = 77});
        this->BlipFrame();
        this->ExpectDestination({1.0f, 1.0f, 1.0f});
        // The kind 1 lookup went through HandleToObject1 for the blip that counts.
        EXPECT_FALSE(Host::HandleToObject1::calls.empty());
    }
}

TYPED_TEST(TargetTest, FollowedObjectsComeFromTheirOwnPools) {
    using Host = TypeParam;
    struct Case {
        int32_t kind;
        uint32_t pool;
    };
    // Each kind is paired with the pool address the host must pass to its lookup.
    const Case cases[] = {{1, this->Pool1At}, {2, this->Pool2At}, {3, this->Pool3At}};
    for (const Case& c : cases) {
        const auto row = this->BeginRow(testing::Message() << "kind " << c.kind);
        const uint32_t object = this->PlaceObject(c.kind, {float(c.kind), 2.0f, 3.0f});
        this->objectsByHandle[c.kind][40 + c.kind] = object;
        // The blip's own position (9, 9, 9) is ignored for kinds 1 to 3; the destination is the
        // looked-up object's position.
        this->SetBlip(0, {.kind = c.kind, .handle = 40 + c.kind, .own = {9.0f, 9.0f, 9.0f}});
        this->BlipFrame();
        this->ExpectDestination({float(c.kind), 2.0f, 3.0f});
        const size_t lookups = Host::HandleToObject1::calls.size() +
                               Host::HandleToObject2::calls.size() +
                               Host::HandleToObject3::calls.size();
        // Across the three lookup functions exactly one call is made, and check then confirms it
        // was given this kind's pool and handle 40 + kind.
        EXPECT_EQ(lookups, 1u);
        const auto check = [&](const auto& calls) {
            if (calls.empty()) return;
            EXPECT_EQ(std::get<0>(calls[0]), c.pool);
            EXPECT_EQ(std::get<1>(calls[0]), 40 + c.kind);
        };
        check(Host::HandleToObject1::calls);
        check(Host::HandleToObject2::calls);
        check(Host::HandleToObject3::calls);
    }
}

TYPED_TEST(TargetTest, APool2ObjectMayStandForAnother) {
    const uint32_t follower = this->PlaceObject(0, {5.0f, 0.0f, 0.0f});
    const uint32_t leader = this->PlaceObject(1, {-6.0f, 0.0f, 0.0f});
    this->objectsByHandle[2][9] = follower;
    this->SetBlip(0, {.kind = 2, .handle = 9});

    // With the flag 1, the pool 2 object's destination becomes the leader's position, −6 in x.
    this->SetStandIn(follower, leader, 1);
    this->BlipFrame();
    this->ExpectDestination({-6.0f, 0.0f, 0.0f});

    // With the flag 0, the follower's own position, 5 in x, is used.
    this->SetStandIn(follower, leader, 0);
    this->BlipFrame();
    this->ExpectDestination({5.0f, 0.0f, 0.0f});

    // Standing for nothing: the blip is skipped.
    this->SetStandIn(follower, 0, 1);
    // The follower, at 5, would be nearer than this blip at 50. The blip at 50 is taken only
    // because the blip standing for nothing is skipped.
    this->SetBlip(1, {.own = {50.0f, 0.0f, 0.0f}});
    this->BlipFrame();
    this->ExpectDestination({50.0f, 0.0f, 0.0f});
}

TYPED_TEST(TargetTest, BlipColourComesFromTheHostWithFullAlpha) {
    using Host = TypeParam;
    // The colourId and brightness go to the query unchanged, as the tuple (0xABCDEF01, 0xF0).
    this->SetBlip(6, {.own = {2.0f, 0.0f, 0.0f}, .colourId = 0xABCDEF01, .brightness = 0xF0});
    this->blipColour = 0x12345678;
    this->BlipFrame();
    ASSERT_EQ(Host::BlipColourQuery::calls.size(), 1u);
    EXPECT_EQ(Host::BlipColourQuery::calls[0], std::make_tuple(0xABCDEF01u, 0xF0u));
    ASSERT_EQ(this->quads.size(), 1u);
    // The top three bytes of the returned value become red, green and blue. The low byte 0x78 is
    // dropped and alpha is forced to 0xFF.
    EXPECT_EQ(this->RouteColour(), (Colour{0x12, 0x34, 0x56, 0xFF}));

    // A low byte of zero still gives full alpha, confirming that alpha never comes from the host
    // value.
    this->blipColour = 0xFFFFFF00;
    this->BlipFrame();
    EXPECT_EQ(this->RouteColour(), (Colour{0xFF, 0xFF, 0xFF, 0xFF}));
}

TYPED_TEST(TargetTest, NoBlipsNoRoute) {
    // With no blip set, nothing is searched and no colour is asked for.
    this->BlipFrame();
    EXPECT_FALSE(this->Searched());
    EXPECT_TRUE(TypeParam::BlipColourQuery::calls.empty());
}

}  // namespace
