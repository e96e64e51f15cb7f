// The crosshair, entered through the host's HUD call at 0x505EA9: when it is drawn, and
// the square it hands to the host's 2-D drawing.
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "tests/aiming/aiming_scene.h"

namespace aiming_test {
namespace {

// A marker stored at TextureAddress, which the first DrawStateSet call must receive when a texture
// is set.
constexpr uint32_t Raster = 0xABCD1234;

class CrosshairTest : public AimingTest {
protected:
    // Aiming (or not) on foot with a gun, a 640 x 480 view, HUD scale 1 and a texture.
    void AimOnFoot(bool aims = true) {
        // FollowPed is on, since without it the crosshair site is not hooked.
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        if (!aims) PadAimHeld::answer = [](HostPad*) { return 0; };
        Pass();
        ASSERT_EQ(Aiming(), aims);
        GetPlayerVehicle::calls.clear();  // the pass asked too; only the crosshair's count
        // Set after the pass; with HUD scale 1 and the default crosshair point these give the
        // square 305, 253, 333, 225.
        At<int32_t>(HostViewWidthAddress) = 640;
        At<int32_t>(HostViewHeightAddress) = 480;
        At<float>(HostHudScaleAddress) = 1.0f;
        At<uint32_t>(TextureAddress) = Raster;
        At<uint32_t>(HostCrosshairTextureAddress) = TextureAddress;
        // GetPad returns pad 0 by default; refusal rows swap in another pad or null.
        GetPad::answer = [](int32_t) { return Ptr<HostPad>(HostPad0Address); };
        // Records the rectangle and the four corner colours, so the tests can compare exactly what
        // was handed over.
        QuadSetupFromRect::answer = [this](const float* r, const HostRgba* c1, const HostRgba* c2,
                                           const HostRgba* c3, const HostRgba* c4, uint32_t) {
            rect = {r[0], r[1], r[2], r[3]};
            corners = {*c1, *c2, *c3, *c4};
        };
    }
    // Whatever the hook decides, it must leave the stack and the FPU stack depth as it found them.
    void Draw() {
        const SiteResult result = EnterHostSite(CrosshairSite, 0, {});
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(result.fpuDepthChange(), 0);
    }
    // Only submitted vertices count as a draw.
    bool Drawn() const { return !SubmitVertices2D::calls.empty(); }

    // Filled by the QuadSetupFromRect stub; bottom is stored before right, and in the cases below
    // bottom has the larger y.
    std::array<float, 4> rect{};  // as handed over: left, bottom, right, top
    std::array<HostRgba, 4> corners{};
};

TEST_F(CrosshairTest, InstallClearsTwoHostBytesAndTakesOverTheDrawCallOnlyWithFollowPed) {
    // Each run pokes 0xCD first, so an untouched byte can be told apart from one the installer
    // cleared to zero.
    for (bool on : {false, true}) {
        const auto row = BeginRow(on ? "bProcess_FollowPed=1" : "bProcess_FollowPed=0");
        PokeBytes(CrosshairByteA, {0xCD});
        PokeBytes(CrosshairByteB, {0xCD});
        Load({on ? "bProcess_FollowPed=1" : "bProcess_FollowPed=0"});
        const std::vector<uint32_t> sites = {CrosshairByteA, CrosshairByteB, CrosshairSite};
        EXPECT_EQ(SitesWritten(sites), on ? sites : std::vector<uint32_t>{});
        EXPECT_EQ(At<uint8_t>(CrosshairByteA), on ? 0 : 0xCD);
        EXPECT_EQ(At<uint8_t>(CrosshairByteB), on ? 0 : 0xCD);
        // With FollowPed on, the site becomes an 0xE8 call whose relative target lies in the
        // plug-in; with it off, the host code fill stays.
        EXPECT_EQ(At<uint8_t>(CrosshairSite), on ? 0xE8 : HostCodeFill);
        if (on) {
            EXPECT_TRUE(InsidePlugin(Rel32Target(CrosshairSite)));
        }
    }
}

// One refusal row: whether to aim, a change applied after the aiming pass, and what the crosshair
// hook should then draw and ask.
struct RefusalCase {
    const char* name;
    bool aims;
    std::function<void(HostWorld&)> change;
    bool draws;
    bool asksVehicle;  // reached the third condition
    bool asksPad;      // reached the sixth condition
};

TEST_F(CrosshairTest, NothingIsDrawnWhenAnyConditionFailsAndLaterOnesAreNotAsked) {
    // GetPad returns a scratch pad with the given lock at offset 0xDF; the rows show the lock is
    // read from the pad returned, not from pad 0.
    auto otherPad = [](uint8_t lock) {
        return [lock](HostWorld&) {
            At<uint8_t>(OtherPadAddress + 0xDF) = lock;
            GetPad::answer = [](int32_t) { return Ptr<HostPad>(OtherPadAddress); };
        };
    };
    // The rows follow the order of the checks. Vehicle control fails before GetPlayerVehicle is
    // asked. Driving, not aiming and the camera checks fail before GetPad. A locked pad, a null
    // pad and a missing character fail only after GetPad.
    const RefusalCase cases[] = {
        {"everything holds", true, [](HostWorld&) {}, true, true, true},
        {"controlling a vehicle", true,
         [](HostWorld& w) { HostFocusedPlayer().controlledVehicle = w.vehicle; }, false, false,
         false},
        {"driving", true,
         [](HostWorld& w) { GetPlayerVehicle::answer = [&w] { return w.vehicle; }; }, false, true,
         false},
        {"not aiming", false, [](HostWorld&) {}, false, true, false},
        {"active cam in mode 16", true, [](HostWorld&) { HostCam().mode = 16; }, false, true,
         false},
        {"second cam active, in mode 7", true,
         [](HostWorld&) {
             // The active second cam in mode 7 refuses, even though cam 0 is still in mode 4.
             HostCamera().activeCam = 1;
             HostCamera().cams[1].mode = 7;
         },
         false, true, false},
        {"second cam active, in mode 4", true,
         [](HostWorld&) {
             // The active second cam in mode 4 decides, so cam 0 in mode 16 does not stop the
             // draw.
             HostCamera().activeCam = 1;
             HostCamera().cams[1].mode = 4;
             HostCam().mode = 16;
         },
         true, true, true},
        {"control locked on the pad asked for", true, otherPad(1), false, true, true},
        {"control free on the pad asked for", true,
         [&](HostWorld& w) {
             otherPad(0)(w);
             HostPad0().controlLock = 1;
         },
         true, true, true},
        {"no pad", true, [](HostWorld&) { GetPad::answer = [](int32_t) { return nullptr; }; },
         false, true, true},
        {"no player character", true, [](HostWorld&) { HostPlayerRecord0().character = nullptr; },
         false, true, true},
    };
    // Each row reloads and re-aims through AimOnFoot, so no row's change reaches the next.
    for (const RefusalCase& c : cases) {
        const auto row = BeginRow(c.name);
        AimOnFoot(c.aims);
        // Applied after the aiming pass, so only the crosshair hook sees it.
        c.change(world);
        Draw();
        EXPECT_EQ(Drawn(), c.draws);
        if (!c.draws) {
            EXPECT_TRUE(QuadSetupFromRect::calls.empty());
            EXPECT_TRUE(DrawStateSet::calls.empty());
        }
        // The call counts show how far the hook got before it refused.
        EXPECT_EQ(GetPlayerVehicle::calls.size(), c.asksVehicle ? 1u : 0u);
        EXPECT_EQ(GetPad::calls.size(), c.asksPad ? 1u : 0u);
        if (c.asksPad) {
            EXPECT_EQ(GetPad::calls[0], std::make_tuple(0));
        }
    }
}

TEST_F(CrosshairTest, OnlyGunsShowTheCrosshairAndWithALockOnlyWeaponNine) {
    // Of the weapon types 0 to 13, the ones that draw, for each target-lock flag.
    struct Case {
        uint8_t lock;
        std::vector<int32_t> drawing;
    };
    // Weapons 2 to 6 and 9 draw without a lock, and with lock 1 only weapon 9 draws; a flag of 2
    // acts like 0, so only 1 counts as a lock.
    const Case cases[] = {
        {0, {2, 3, 4, 5, 6, 9}},
        {1, {9}},
        {2, {2, 3, 4, 5, 6, 9}},  // a flag of 2 is no lock here
    };
    for (const Case& c : cases) {
        // Each weapon gets a fresh load and pass, so one weapon cannot carry over into the next.
        for (int32_t weapon = 0; weapon <= 13; ++weapon) {
            const auto row =
                BeginRow(testing::Message() << "lock " << int(c.lock) << ", weapon " << weapon);
            AimOnFoot();
            Player().targetLock = c.lock;
            Player().weapons[3].type = weapon;
            Draw();
            // A draw is expected exactly when the weapon is listed for this lock.
            EXPECT_EQ(Drawn(), std::count(c.drawing.begin(), c.drawing.end(), weapon) == 1);
        }
    }
}

TEST_F(CrosshairTest, WeaponComesFromRecordZeroAndTheLockFromTheFocusedRecord) {
    struct Case {
        int32_t recordZeroWeapon, focusedWeapon;
        uint8_t focusedLock;
        bool draws;
    };
    // The weapon is taken from record 0's slot 3 and the lock from the focused character. Weapon 4
    // under lock 1 refuses, while weapon 9 under lock 1 draws. Record-zero weapon 0 refuses even
    // though the focused character holds 4.
    for (const Case c :
         {Case{4, 9, 1, false}, Case{9, 0, 1, true}, Case{0, 4, 0, false}, Case{4, 0, 0, true}}) {
        const auto row = BeginRow(testing::Message() << c.recordZeroWeapon << " " << c.focusedWeapon);
        AimOnFoot();
        HostCharacter* second = Ptr<HostCharacter>(SecondCharacterAddress);
        // Record 1 gets a second character and the player index makes it the focused one, while
        // record 0 keeps the original player.
        Ptr<HostPlayerRecord>(HostPlayerInfoAddress)[1].character = second;
        At<uint8_t>(HostPlayerIndexAddress) = 1;
        Player().weapons[3].type = c.recordZeroWeapon;
        // The focused character's weapon sits in slot 0, and the rows show it is not the one
        // consulted.
        second->weapons[0].type = c.focusedWeapon;
        second->targetLock = c.focusedLock;
        Draw();
        EXPECT_EQ(Drawn(), c.draws);
    }
}

// One placement row: HUD scale, view size, the crosshair point as fractions of the view, and the
// rectangle expected.
struct RectCase {
    float hudScale;
    int32_t width, height;
    float fractionX, fractionY;
    std::array<float, 4> leftBottomRightTop;
};

TEST_F(CrosshairTest, SquareIsPlacedAroundTheCrosshairPointInWholeScaledPixels) {
    // With a = whole part of 15 × scale and b = whole part of 28 × scale, the centre is fraction ×
    // view size. Then left = centre x − a, right = left + b, top = centre y − a, bottom = top + b.
    // At scale 1 and 640 × 480 the centre is 320, 240, giving 305, 333, 225, 253.
    const RectCase cases[] = {
        {1.0f, 640, 480, 0.5f, 0.5f, {305, 253, 333, 225}},   // a = 15, b = 28
        {1.5f, 640, 480, 0.5f, 0.5f, {298, 260, 340, 218}},   // 22.5 -> 22, 42
        {0.99f, 640, 480, 0.5f, 0.5f, {306, 253, 333, 226}},  // 14.85 -> 14, 27.72 -> 27
        {1.0f, 800, 600, 0.25f, 0.75f, {185, 463, 213, 435}},
        // 1.4f x 15 = 20.99999964 rounds to 21 as a float (cut to 20 in double); 39.2 -> 39
        {1.4f, 640, 480, 0.5f, 0.5f, {299, 258, 338, 219}},
    };
    for (const RectCase& c : cases) {
        const auto row = BeginRow(testing::Message() << c.hudScale << " " << c.width << "x" << c.height);
        AimOnFoot();
        At<float>(HostHudScaleAddress) = c.hudScale;
        At<int32_t>(HostViewWidthAddress) = c.width;
        At<int32_t>(HostViewHeightAddress) = c.height;
        HostCamera().crosshairX = c.fractionX;
        HostCamera().crosshairY = c.fractionY;
        Draw();
        // Compared exactly, so the hook must hand over whole numbers.
        EXPECT_EQ(rect, c.leftBottomRightTop);
        for (const HostRgba& corner : corners) {
            // Every corner must be opaque white.
            EXPECT_EQ(corner.red, 255);
            EXPECT_EQ(corner.green, 255);
            EXPECT_EQ(corner.blue, 255);
            EXPECT_EQ(corner.alpha, 255);
        }
        ASSERT_EQ(QuadSetupFromRect::calls.size(), 1u);
        // The quad setup is called once, with 0 as its last argument.
        EXPECT_EQ(std::get<5>(QuadSetupFromRect::calls[0]), 0u);
    }
}

TEST_F(CrosshairTest, TheQuadIsDrawnWithTheCrosshairTextureWhichIsClearedAfterwards) {
    for (bool texture : {true, false}) {
        const auto row = BeginRow(texture ? "a texture" : "no texture");
        AimOnFoot();
        if (!texture) At<uint32_t>(HostCrosshairTextureAddress) = 0;
        Draw();
        // A null texture draws the same square, without a texture.
        EXPECT_EQ(rect, (std::array<float, 4>{305, 253, 333, 225}));
        ASSERT_EQ(DrawStateSet::calls.size(), 2u);
        // The raster is read through the texture pointer, as the word at TextureAddress, and 0 is
        // passed when that pointer is null; the second call clears the texture.
        EXPECT_EQ(DrawStateSet::calls[0], std::make_tuple(1, texture ? Raster : 0u));
        EXPECT_EQ(DrawStateSet::calls[1], std::make_tuple(1, 0u));
        ASSERT_EQ(SubmitVertices2D::calls.size(), 1u);
        EXPECT_EQ(SubmitVertices2D::calls[0],
                  std::make_tuple(5, Ptr<void>(HostVertexArray2DAddress), 4));
        // Keeps only the three drawing routines from the call log to check their order: setup,
        // texture set, submit, texture cleared.
        std::vector<uint32_t> drawing;
        for (uint32_t address : CallLog())
            if (address == QuadSetupFromRect::address || address == DrawStateSet::address ||
                address == SubmitVertices2D::address)
                drawing.push_back(address);
        EXPECT_EQ(drawing,
                  (std::vector<uint32_t>{QuadSetupFromRect::address, DrawStateSet::address,
                                         SubmitVertices2D::address, DrawStateSet::address}));
    }
}

}  // namespace
}  // namespace aiming_test
