// The aiming hook, entered through the host's camera-step call at 0x46D500: aim mode,
// the host camera step, the hand-control stamp, the aim decision, lock-on, the turn and
// pose of the player character and the host bytes it rewrites on every pass.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/aiming/aiming_scene.h"

namespace aiming_test {
namespace {

// The stamp's int32 lies 0x348 bytes into the host camera. With the clock at 5000 ms it holds 5000
// + 1500 = 6500 = 0x1964, which is the bytes 0x64, 0x19, 0, 0 expected below.
constexpr uint32_t StampAddress = HostCameraAddress + 0x348;

// Only all three locks together keep the stamp from stamping: with locks 0 and 2 alone the mouse
// still stamps.
void LockCameraInput() {
    HostCam().inputLock[0] = HostCam().inputLock[1] = HostCam().inputLock[2] = 1;
}

// One change made to a world ready to aim, and what the aim decision should make of it. The two
// flags tell how far through its conditions the decision got, judged by which pad queries it made.
struct AimCase {
    const char* name;
    std::function<void(HostWorld&)> change;
    bool aims;
    bool blockBAsked;   // the third condition was reached
    bool aimHeldAsked;  // the eighth condition was reached
};

TEST_F(AimingTest, AimDecisionTestsItsConditionsInOrderAndStopsAtTheFirstThatFails) {
    auto state = [](int32_t value) {
        return [value](HostWorld& w) { w.character->state = value; };
    };
    auto weapon = [](int32_t type) {
        return [type](HostWorld& w) { w.character->weapons[3].type = type; };
    };
    // The cases follow the decision's order. The A block is asked in every case. States 18, 21,
    // 23, 35 and 44 end the decision before the B block is asked. The B block, second state 4,
    // either vehicle check, cam mode 37 and weapons 0, 1, 10, 11 and 12 end it before aim held is
    // asked. A released aim input fails only at that last query. States 17, 22 and -1 sit next to
    // failing states yet pass.
    const AimCase cases[] = {
        {"all hold", [](HostWorld&) {}, true, true, true},
        {"state 17", state(17), true, true, true},
        {"state 22", state(22), true, true, true},
        {"state -1", state(-1), true, true, true},
        {"pad blocks aiming (A)",
         [](HostWorld&) { PadAimBlockA::answer = [](HostPad*) { return 2; }; }, false, false,
         false},
        {"state 18", state(18), false, false, false},
        {"state 21", state(21), false, false, false},
        {"state 23", state(23), false, false, false},
        {"state 35", state(35), false, false, false},
        {"state 44", state(44), false, false, false},
        {"pad blocks aiming (B)",
         [](HostWorld&) { PadAimBlockB::answer = [](HostPad*) { return true; }; }, false, true,
         false},
        {"second state 4", [](HostWorld& w) { w.character->secondState = 4; }, false, true, false},
        {"controlling a vehicle",
         [](HostWorld& w) { HostFocusedPlayer().controlledVehicle = w.vehicle; }, false, true,
         false},
        {"driving", [](HostWorld& w) { GetPlayerVehicle::answer = [&w] { return w.vehicle; }; },
         false, true, false},
        {"cam mode 37", [](HostWorld&) { HostCam().mode = 37; }, false, true, false},
        {"weapon 0", weapon(0), false, true, false},
        {"weapon 1", weapon(1), false, true, false},
        {"weapon 10", weapon(10), false, true, false},
        {"weapon 11", weapon(11), false, true, false},
        {"weapon 12", weapon(12), false, true, false},
        {"aim input released", [](HostWorld&) { PadAimHeld::answer = [](HostPad*) { return 0; }; },
         false, true, true},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The call counts checked below belong to one case, so each iteration starts a fresh host.
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        LockCameraInput();  // the stamp asks no pad query
        c.change(world);
        Pass();
        EXPECT_EQ(Aiming(), c.aims);
        // The A block is asked even when the state fails, so it is tested before the state.
        EXPECT_EQ(PadAimBlockA::calls.size(), 1u);
        EXPECT_EQ(PadAimBlockB::calls.size(), c.blockBAsked ? 1u : 0u);
        EXPECT_EQ(PadAimHeld::calls.size(), c.aimHeldAsked ? 1u : 0u);
    }
}

// mouseFlag is what the pass leaves in the host's mouse-aim flag. The pad flag must end as its
// complement, and both branch bytes follow it.
struct AimModeCase {
    const char* name;
    const char* forceAutoAim;
    Bridge bridge;
    uint8_t mouseFlag;
    int padQueries;  // IsPadActive asked of GInput
};

TEST_F(AimingTest, AimModeFollowsForceAutoAimThenTheBridgedPad) {
    // bForceAutoAim=1 picks pad aim without asking GInput at all. Otherwise a bridged pad in use
    // picks pad aim, and no GInput or an idle pad picks mouse aim.
    const AimModeCase cases[] = {
        {"no GInput", "bForceAutoAim=0", Bridge::None, 1, 0},
        {"pad not in use", "bForceAutoAim=0", Bridge::Inactive, 1, 1},
        {"pad in use", "bForceAutoAim=0", Bridge::Active, 0, 1},
        {"forced, no GInput", "bForceAutoAim=1", Bridge::None, 0, 0},
        {"forced, pad not in use", "bForceAutoAim=1", Bridge::Inactive, 0, 0},
    };
    for (const AimModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1", c.forceAutoAim}, c.bridge);
        LockCameraInput();
        // Both flags start at 7, a value neither outcome writes, so the checks show that the pass
        // wrote each of them.
        HostMouseAimFlag() = 7;
        HostPadAimFlag() = 7;
        // The count is read before and after the pass, so only the pass's own IsPadActive queries
        // are compared.
        const int before = ginput ? ginput->slotCalls[2] : 0;
        Pass();
        EXPECT_EQ(HostMouseAimFlag(), c.mouseFlag);
        EXPECT_EQ(HostPadAimFlag(), 1 - c.mouseFlag);
        // Mouse aim writes JE into both host branch sites and pad aim writes JNE.
        const uint8_t branch = c.mouseFlag ? JE : JNE;
        EXPECT_EQ(At<uint8_t>(MouseAimBranchA), branch);
        EXPECT_EQ(At<uint8_t>(MouseAimBranchB), branch);
        EXPECT_EQ((ginput ? ginput->slotCalls[2] : 0) - before, c.padQueries);
    }
}

TEST_F(AimingTest, WithoutFollowPedOnlyTheCameraStepAndTheStampRun) {
    // Force-aim, a held lock, mouse movement and a set clock would each change something in aiming
    // mode. Here they may only trigger the stamp.
    Start({"bProcess_FollowPed=0", "bForceAutoAim=1"});
    ReadyToAim();
    Player().targetLock = 1;
    At<float>(HostMouseDeltaXAddress) = 0.25f;
    At<int32_t>(HostTimeMsAddress) = 5000;
    const HostSnapshot before = SnapshotHost();
    const SiteResult result = Pass();
    ASSERT_EQ(CameraStep::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(CameraStep::calls[0]), Ptr<HostCameraObject>(HostCameraAddress));
    // Of every host byte, only the stamp's four change.
    EXPECT_EQ(ChangedBytes(before), ExpectedChanges(before, {{StampAddress, {0x64, 0x19, 0, 0}}}));
    // No VirtualProtect call means that in this mode no branch byte is rewritten.
    EXPECT_TRUE(Seam().protectCalls.empty());
    EXPECT_TRUE(CharacterReleaseLock::calls.empty());
    EXPECT_TRUE(CharacterAimPose::calls.empty());
    EXPECT_EQ(result.removedBytes(), 0u);
    // Both zero: the pass removes nothing and leaves the x87 stack at the depth it found.
    EXPECT_EQ(result.fpuDepthChange(), 0);
}

TEST_F(AimingTest, ALockFlagOfExactlyOneLeavesTheHostCameraStepOut) {
    // Only a lock flag of exactly 1 skips the host camera step. Flags 0 and 2 both run it on the
    // host camera object.
    for (uint8_t lock : {0, 1, 2}) {
        SCOPED_TRACE(int(lock));
        Start({"bProcess_FollowPed=1"});
        Player().targetLock = lock;
        const SiteResult result = Pass();
        EXPECT_EQ(CameraStep::calls.size(), lock == 1 ? 0u : 1u);
        if (!CameraStep::calls.empty()) {
            EXPECT_EQ(std::get<0>(CameraStep::calls[0]), Ptr<HostCameraObject>(HostCameraAddress));
        }
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(result.fpuDepthChange(), 0);
    }
}

// stamped tells whether handControlUntil moved from 7 to the clock plus 1500.
struct StampCase {
    const char* name;
    Bridge bridge;
    std::function<void(HostWorld&)> change;
    bool stamped;
};

TEST_F(AimingTest, HandControlStampFollowsStickMouseAndAimOnFoot) {
    auto stick = [](int32_t x, int32_t y) {
        return [x, y](HostWorld&) {
            PadRightStickX::answer = [x](HostPad*) { return x; };
            PadRightStickY::answer = [y](HostPad*) { return y; };
        };
    };
    auto aimHeld = [](HostWorld&) { PadAimHeld::answer = [](HostPad*) { return 1; }; };
    // The stamp fires on mouse x or y, on stick x or y with a pad in use, or on aim held on foot.
    // Stick movement counts only with a pad in use, and aim held does not count while a vehicle is
    // controlled or driven.
    const StampCase cases[] = {
        {"nothing moves", Bridge::None, [](HostWorld&) {}, false},
        {"mouse x", Bridge::None, [](HostWorld&) { At<float>(HostMouseDeltaXAddress) = -0.5f; },
         true},
        {"mouse y", Bridge::None, [](HostWorld&) { At<float>(HostMouseDeltaYAddress) = 0.25f; },
         true},
        {"stick x with a pad", Bridge::Active, stick(12, 0), true},
        {"stick y with a pad", Bridge::Active, stick(0, -3), true},
        {"stick without a pad in use", Bridge::Inactive, stick(12, 12), false},
        {"aim held on foot", Bridge::None, aimHeld, true},
        {"aim held controlling a vehicle", Bridge::None,
         [&](HostWorld& w) {
             aimHeld(w);
             HostFocusedPlayer().controlledVehicle = w.vehicle;
         },
         false},
        {"aim held driving", Bridge::None,
         [&](HostWorld& w) {
             aimHeld(w);
             GetPlayerVehicle::answer = [&w] { return w.vehicle; };
         },
         false},
        {"all three input locks", Bridge::None,
         [](HostWorld&) {
             LockCameraInput();
             At<float>(HostMouseDeltaXAddress) = 1.0f;
         },
         false},
        {"two of three input locks", Bridge::None,
         [](HostWorld&) {
             HostCam().inputLock[0] = HostCam().inputLock[2] = 1;
             At<float>(HostMouseDeltaXAddress) = 1.0f;
         },
         true},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=0"}, c.bridge);
        // With the clock at 100000 ms a stamp writes 101500, while the 7 set below stays when
        // nothing stamps.
        At<int32_t>(HostTimeMsAddress) = 100000;
        HostCam().handControlUntil = 7;
        c.change(world);
        Pass();
        EXPECT_EQ(HostCam().handControlUntil, c.stamped ? 101500 : 7);
    }
}

// A nonzero stick X ends the stamp's questions, so neither stick Y nor aim held is asked.
TEST_F(AimingTest, StickYIsAskedOnlyAfterStickXGaveNothing) {
    Start({"bProcess_FollowPed=0"}, Bridge::Active);
    PadRightStickX::answer = [](HostPad*) { return 1; };
    Pass();
    EXPECT_EQ(PadRightStickX::calls.size(), 1u);
    EXPECT_TRUE(PadRightStickY::calls.empty());
    EXPECT_TRUE(PadAimHeld::calls.empty());
}

// The defaults describe a still pad and mouse with no lock held. Each case names only what it
// changes, and released and acquired say whether each lock routine runs once.
struct LockCase {
    const char* name;
    Bridge bridge = Bridge::None;
    bool aims = false;
    uint8_t lockFlag = 0;
    int16_t padMode = 0;
    int16_t analogue = 0;
    int32_t stickX = 0, stickY = 0;
    float mouseX = 0.0f, mouseY = 0.0f;
    int16_t button08 = 0, previous08 = 0;
    uint8_t controlLock = 0;
    bool requestA = false, requestB = false;
    bool released = false, acquired = false;
};

TEST_F(AimingTest, LockOnIsDroppedAndTakenByTheRulesOfThePadMode) {
    // Any mouse movement drops a lock held with flag 1 or 2. With a pad in use, mode 4 drops the
    // lock at analogue 30 but keeps it at 31, and outside mode 4 any stick movement drops it. A
    // lock is taken only while aiming and not already held, on request A or B, unless button 0x08
    // has just been pressed with control free. In mode 4 it is taken at analogue 30 even with 0x08
    // just pressed, while request A at analogue 29 takes nothing.
    const LockCase cases[] = {
        {.name = "held lock, nothing moves", .lockFlag = 1},
        {.name = "held lock, mouse x", .lockFlag = 1, .mouseX = 0.1f, .released = true},
        {.name = "lock flag 2 counts, mouse y", .lockFlag = 2, .mouseY = -0.1f, .released = true},
        {.name = "mode 4, analogue 30",
         .bridge = Bridge::Active,
         .lockFlag = 1,
         .padMode = 4,
         .analogue = 30,
         .released = true},
        {.name = "mode 4, analogue 31",
         .bridge = Bridge::Active,
         .lockFlag = 1,
         .padMode = 4,
         .analogue = 31},
        {.name = "mode 4, analogue 31, mouse",
         .bridge = Bridge::Active,
         .lockFlag = 1,
         .padMode = 4,
         .analogue = 31,
         .mouseX = 2.0f,
         .released = true},
        {.name = "mode 4 without a pad in use",
         .bridge = Bridge::Inactive,
         .lockFlag = 1,
         .padMode = 4,
         .analogue = 0},
        {.name = "stick x", .bridge = Bridge::Active, .lockFlag = 1, .stickX = 5, .released = true},
        {.name = "stick y",
         .bridge = Bridge::Active,
         .lockFlag = 1,
         .stickY = -5,
         .released = true},
        {.name = "sticks still", .bridge = Bridge::Active, .lockFlag = 1},
        {.name = "sticks still, mouse",
         .bridge = Bridge::Active,
         .lockFlag = 1,
         .mouseY = 1.0f,
         .released = true},
        {.name = "stick without a pad in use",
         .bridge = Bridge::Inactive,
         .lockFlag = 1,
         .stickX = 5},
        {.name = "held lock is not taken again", .aims = true, .lockFlag = 1, .requestA = true},
        {.name = "aiming, request A", .aims = true, .requestA = true, .acquired = true},
        {.name = "aiming, request B", .aims = true, .requestB = true, .acquired = true},
        {.name = "aiming, no request", .aims = true},
        {.name = "aiming, button 0x08 just pressed", .aims = true, .button08 = 1, .requestA = true},
        {.name = "aiming, button 0x08 held",
         .aims = true,
         .button08 = 1,
         .previous08 = 1,
         .requestA = true,
         .acquired = true},
        {.name = "aiming, button 0x08 just pressed, control locked",
         .aims = true,
         .button08 = 1,
         .controlLock = 1,
         .requestA = true,
         .acquired = true},
        {.name = "aiming, mode 4, analogue 30",
         .aims = true,
         .padMode = 4,
         .analogue = 30,
         .acquired = true},
        {.name = "aiming, mode 4, analogue 30, pad in use",
         .bridge = Bridge::Active,
         .aims = true,
         .padMode = 4,
         .analogue = 30,
         .acquired = true},
        {.name = "aiming, mode 4, analogue 29",
         .aims = true,
         .padMode = 4,
         .analogue = 29,
         .requestA = true},
        {.name = "aiming, mode 4, button 0x08 just pressed",
         .aims = true,
         .padMode = 4,
         .analogue = 40,
         .button08 = 1,
         .acquired = true},
        {.name = "not aiming, request A", .requestA = true},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"}, c.bridge);
        if (c.aims) ReadyToAim();
        Player().targetLock = c.lockFlag;
        Pad().padMode = c.padMode;
        Pad().lockAnalogue = c.analogue;
        Pad().button08 = c.button08;
        Pad().previousButton08 = c.previous08;
        Pad().controlLock = c.controlLock;
        At<float>(HostMouseDeltaXAddress) = c.mouseX;
        At<float>(HostMouseDeltaYAddress) = c.mouseY;
        // The answers capture c by reference, and c lives through this iteration's Pass.
        PadRightStickX::answer = [&c](HostPad*) { return c.stickX; };
        PadRightStickY::answer = [&c](HostPad*) { return c.stickY; };
        PadLockRequestA::answer = [&c](HostPad*) { return c.requestA; };
        PadLockRequestB::answer = [&c](HostPad*) { return c.requestB; };
        Pass();
        // ASSERT stops the case on a wrong count, so the calls[0] reads below only happen when one
        // call is there.
        ASSERT_EQ(Aiming(), c.aims);
        ASSERT_EQ(CharacterReleaseLock::calls.size(), c.released ? 1u : 0u);
        ASSERT_EQ(CharacterAcquireLock::calls.size(), c.acquired ? 1u : 0u);
        if (c.released) {
            EXPECT_EQ(std::get<0>(CharacterReleaseLock::calls[0]), world.character);
        }
        if (c.acquired) {
            EXPECT_EQ(std::get<0>(CharacterAcquireLock::calls[0]), world.character);
        }
    }
}

// What the turn step of a pass did to the player character.
enum class TurnStep { Skipped, TurnAndPose, TurnAndEndPose, EndPoseOnly };

// A turn is CharacterPreTurn followed by MatrixSetHeading. MatrixUpdate runs in every outcome but
// Skipped, so EndPoseOnly updates the matrix without setting a heading. The aim pose runs only in
// TurnAndPose, and both end routines run whenever the pose ends.
void ExpectTurnStep(TurnStep outcome) {
    using enum TurnStep;
    const bool turns = outcome == TurnAndPose || outcome == TurnAndEndPose;
    const bool ends = outcome == TurnAndEndPose || outcome == EndPoseOnly;
    EXPECT_EQ(CharacterPreTurn::calls.size(), turns ? 1u : 0u);
    EXPECT_EQ(MatrixSetHeading::calls.size(), turns ? 1u : 0u);
    EXPECT_EQ(MatrixUpdate::calls.size(), outcome != Skipped ? 1u : 0u);
    EXPECT_EQ(CharacterAimPose::calls.size(), outcome == TurnAndPose ? 1u : 0u);
    EXPECT_EQ(CharacterAimEndA::calls.size(), ends ? 1u : 0u);
    EXPECT_EQ(CharacterAimEndB::calls.size(), ends ? 1u : 0u);
}

struct TurnCase {
    const char* name;
    uint8_t controlLock;
    int32_t weapon;
    uint8_t lockFlag;
    int16_t camMode;
    int32_t state;
    bool aimHeld, fireHeld;
    TurnStep outcome;
};

TEST_F(AimingTest, TurnAndPoseFollowAimingFiringWeaponCamModeAndState) {
    using enum TurnStep;
    // Firing alone turns but ends the pose, and with weapons 2, 3, 7 and 8 firing does not turn at
    // all. Aiming with weapon 7 or 8, or in state 16 or 17, turns but ends the pose. A control
    // lock, lock flag 2, weapon 0, cam mode 5 or 37, or state 18 skips the whole step.
    constexpr bool Aim = true, Fire = true, No = false;
    // clang-format off
    const TurnCase cases[] = {
        // name, control lock, weapon, target-lock flag, cam mode, state, aim input, fire input
        {"aiming",                           0, Gun, 0, 4,  0,  Aim, No,   TurnAndPose},
        {"neither aiming nor firing",        0, Gun, 0, 4,  0,  No,  No,   EndPoseOnly},
        {"firing without aiming",            0, Gun, 0, 4,  0,  No,  Fire, TurnAndEndPose},
        {"firing weapon 2",                  0, 2,   0, 4,  0,  No,  Fire, EndPoseOnly},
        {"firing weapon 3",                  0, 3,   0, 4,  0,  No,  Fire, EndPoseOnly},
        {"firing weapon 7",                  0, 7,   0, 4,  0,  No,  Fire, EndPoseOnly},
        {"firing weapon 8",                  0, 8,   0, 4,  0,  No,  Fire, EndPoseOnly},
        {"aiming weapon 7",                  0, 7,   0, 4,  0,  Aim, No,   TurnAndEndPose},
        {"aiming weapon 8",                  0, 8,   0, 4,  0,  Aim, No,   TurnAndEndPose},
        {"aiming in state 16",               0, Gun, 0, 4,  16, Aim, No,   TurnAndEndPose},
        {"aiming in state 17",               0, Gun, 0, 4,  17, Aim, No,   TurnAndEndPose},
        {"control locked",                   1, Gun, 0, 4,  0,  Aim, No,   Skipped},
        {"lock flag 2",                      0, Gun, 2, 4,  0,  Aim, No,   Skipped},
        {"weapon 0, firing",                 0, 0,   0, 4,  0,  Aim, Fire, Skipped},
        {"cam mode 5",                       0, Gun, 0, 5,  0,  Aim, No,   Skipped},
        {"cam mode 37",                      0, Gun, 0, 37, 0,  Aim, No,   Skipped},
        {"state 18",                         0, Gun, 0, 4,  18, Aim, No,   Skipped},
        // Cam modes 16, 8, 7 and 34 turn whatever the control lock, target and weapon.
        {"cam mode 16, all locked, firing",  1, 0,   2, 16, 0,  No,  Fire, TurnAndEndPose},
        {"cam mode 8, all locked, firing",   1, 0,   2, 8,  0,  No,  Fire, TurnAndEndPose},
        {"cam mode 7, all locked, firing",   1, 0,   2, 7,  0,  No,  Fire, TurnAndEndPose},
        {"cam mode 34, all locked, firing",  1, 0,   2, 34, 0,  No,  Fire, TurnAndEndPose},
        {"cam mode 16, all locked, neither", 1, 0,   2, 16, 0,  No,  No,   EndPoseOnly},
        {"cam mode 16, aiming",              0, Gun, 0, 16, 0,  Aim, No,   TurnAndPose},
    };
    // clang-format on
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        Pad().controlLock = c.controlLock;
        Player().weapons[3].type = c.weapon;
        Player().targetLock = c.lockFlag;
        Player().state = c.state;
        Cam().mode = c.camMode;
        PadAimHeld::answer = [&c](HostPad*) { return c.aimHeld ? 1 : 0; };
        PadFireHeld::answer = [&c](HostPad*) { return c.fireHeld ? 1 : 0; };
        Pass();
        ExpectTurnStep(c.outcome);
    }
}

// The host leaves its angle on the x87 stack with more precision than a float holds; the
// quarter turn comes off before the result is rounded to a float.
long double __cdecl AngleBeyondFloatPrecision(float, float) { return 2.0000001L; }

TEST_F(AimingTest, TurnSubtractsTheQuarterTurnFromTheHostsUnroundedAngle) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    // The host's angle routine now jumps to AngleBeyondFloatPrecision, so its value reaches the
    // hook unrounded on the x87 stack.
    PlaceJump(AngleOfVector::address, reinterpret_cast<const void*>(&AngleBeyondFloatPrecision));
    const SiteResult result = Pass();
    ASSERT_EQ(MatrixSetHeading::calls.size(), 1u);
    // 2.0000001 - 1.5707963267948966 = 0.4292037732..., whose nearest float is 0.42920378
    // (rounding the angle first, to 2.0, would give 0.42920366).
    EXPECT_EQ(std::get<1>(MatrixSetHeading::calls[0]), 0.42920377850532532f);
    // The angle the host routine leaves on the x87 stack is consumed within the pass.
    EXPECT_EQ(result.fpuDepthChange(), 0);
}

// The host may leave its x87 unit at 24-bit precision or rounding another way; the quarter
// turn comes off under a control word of the plug-in's own, and the host's is back after
// the pass. Rounding down or toward zero would give 0.42920375, the float below.
TEST_F(AimingTest, TheQuarterTurnRoundsTheSameUnderEveryHostControlWordAndRestoresIt) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    PlaceJump(AngleOfVector::address, reinterpret_cast<const void*>(&AngleBeyondFloatPrecision));
    struct Case {
        const char* name;
        uint16_t control;
    };
    // The words differ only in the standard precision field (bits 8 and 9) and rounding field
    // (bits 10 and 11), with all exceptions masked.
    const Case cases[] = {{"24-bit precision", 0x007F}, {"53-bit precision", 0x027F},
                          {"rounding down", 0x077F}, {"rounding up", 0x0B7F},
                          {"rounding toward zero", 0x0F7F}};
    // The suite's usual host control word is saved and restored after the loop, so later tests run
    // under it.
    const uint16_t runsControl = sim::SimHostX87Control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimHostX87Control = c.control;
        // The passes share one started host, so the heading calls are cleared to keep calls[0]
        // this pass's own.
        MatrixSetHeading::calls.clear();
        // fpuControlAfter must equal the word the case set, whatever word the hook loaded for the
        // subtraction.
        const SiteResult result = Pass();
        EXPECT_EQ(result.fpuControlAfter, c.control);
        ASSERT_EQ(MatrixSetHeading::calls.size(), 1u);
        EXPECT_EQ(std::get<1>(MatrixSetHeading::calls[0]), 0.42920377850532532f);
    }
    sim::SimHostX87Control = runsControl;
}

TEST_F(AimingTest, TurnFacesTheCameraFrontLessAQuarterTurnAndTakesTheHostHeading) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    Player().heading = 0.75f;
    Cam().front = {0.25f, -0.5f, 0.0f};
    // The angle routine gets the camera front's x and y and answers 2.0, so 2 - pi/2 goes to
    // MatrixSetHeading. CharacterPreTurn gets the heading held before the turn, 0.75.
    AngleOfVector::answer = [](float, float) { return 2.0f; };
    float headings[] = {1.25f, 2.5f};
    int asked = 0;
    // The host heading is read twice: the first answer, 1.25, becomes heading and the second, 2.5,
    // becomes heading2.
    GetPlayerHeading::answer = [&] { return headings[asked++]; };
    const SiteResult result = Pass();

    ASSERT_EQ(AngleOfVector::calls.size(), 1u);
    EXPECT_EQ(AngleOfVector::calls[0], std::make_tuple(0.25f, -0.5f));
    ASSERT_EQ(CharacterPreTurn::calls.size(), 1u);
    EXPECT_EQ(CharacterPreTurn::calls[0], std::make_tuple(world.character, 0.75f));
    HostMatrix* placement = &world.character->entity.placement;
    ASSERT_EQ(MatrixSetHeading::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(MatrixSetHeading::calls[0]), placement);
    EXPECT_EQ(std::get<1>(MatrixSetHeading::calls[0]), 0.4292036732051034f);  // 2 - pi/2
    EXPECT_EQ(Player().heading, 1.25f);
    EXPECT_EQ(Player().heading2, 2.5f);
    ASSERT_EQ(MatrixUpdate::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(MatrixUpdate::calls[0]), placement);
    ASSERT_EQ(CharacterAimPose::calls.size(), 1u);
    EXPECT_EQ(CharacterAimPose::calls[0], std::make_tuple(world.character, 0));

    // Only the turn routines are kept from the call log, which checks their order: pre-turn, set
    // heading, both heading reads, matrix update, then the pose.
    const std::vector<uint32_t> turnRoutines = {
        CharacterPreTurn::address, MatrixSetHeading::address, GetPlayerHeading::address,
        MatrixUpdate::address, CharacterAimPose::address};
    std::vector<uint32_t> turnCalls;
    for (uint32_t address : CallLog())
        if (std::find(turnRoutines.begin(), turnRoutines.end(), address) != turnRoutines.end())
            turnCalls.push_back(address);
    const std::vector<uint32_t> expected = {CharacterPreTurn::address, MatrixSetHeading::address,
                                            GetPlayerHeading::address, GetPlayerHeading::address,
                                            MatrixUpdate::address,     CharacterAimPose::address};
    EXPECT_EQ(turnCalls, expected);
    EXPECT_EQ(result.removedBytes(), 0u);
    EXPECT_EQ(result.fpuDepthChange(), 0);
}

// A cam front the host left NaN gives the host's angle routine nothing to measure: no NaN
// heading is handed to the character, which keeps its own; the aiming pass goes on.
TEST_F(AimingTest, ANaNCamFrontTurnsNobody) {
    // A NaN in either component is enough to skip the turn.
    for (const Vector3 front : {Vector3{NAN, 1.0f, 0.0f}, Vector3{0.5f, NAN, 0.0f}}) {
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        Player().heading = 0.75f;
        Cam().front = front;
        // atan2 passes the NaN through as the host's answer, so it is the hook itself that refuses
        // to use it. The pose still runs, and the character still counts as facing the camera.
        AngleOfVector::answer = [](float x, float y) {
            return float(std::atan2(double(y), double(x)));
        };
        Pass();
        EXPECT_TRUE(Aiming());
        EXPECT_TRUE(MatrixSetHeading::calls.empty());
        EXPECT_TRUE(CharacterPreTurn::calls.empty());
        EXPECT_EQ(Player().heading, 0.75f);
        EXPECT_EQ(CharacterAimPose::calls.size(), 1u);
        EXPECT_TRUE(FacesCamera());
    }
}

TEST_F(AimingTest, AimEndRoutinesRunOncePerStopAndAgainAfterTheTurnConditionsFailed) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    struct Frame {
        const char* name;
        bool aimHeld;
        uint8_t controlLock;
        size_t poses, ends;  // totals after the frame
    };
    // The end routines run on the first pass without aiming and not again while aiming stays off.
    // They run again when aim stops, but not while control is locked. The locked pass fails the
    // turn conditions and clears the latch, so the next free pass ends once more.
    const Frame frames[] = {
        {"not aiming", false, 0, 0, 1},
        {"still not aiming", false, 0, 0, 1},
        {"aiming", true, 0, 1, 1},
        {"aiming on", true, 0, 2, 1},
        {"stopped", false, 0, 2, 2},
        {"control locked", false, 1, 2, 2},
        {"free again, not aiming", false, 0, 2, 3},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        const bool aimHeld = frame.aimHeld;
        PadAimHeld::answer = [aimHeld](HostPad*) { return aimHeld ? 1 : 0; };
        Pad().controlLock = frame.controlLock;
        Pass();
        EXPECT_EQ(CharacterAimPose::calls.size(), frame.poses);
        EXPECT_EQ(CharacterAimEndA::calls.size(), frame.ends);
        EXPECT_EQ(CharacterAimEndB::calls.size(), frame.ends);
    }
    // A then B, each on the player character.
    const std::vector<uint32_t>& log = CallLog();
    // The log is filtered to the two end routines to check that A runs before B at each of the
    // three stops.
    std::vector<uint32_t> ends;
    for (uint32_t address : log)
        if (address == CharacterAimEndA::address || address == CharacterAimEndB::address)
            ends.push_back(address);
    EXPECT_EQ(ends, (std::vector<uint32_t>{CharacterAimEndA::address, CharacterAimEndB::address,
                                           CharacterAimEndA::address, CharacterAimEndB::address,
                                           CharacterAimEndA::address, CharacterAimEndB::address}));
    // calls[2] is the third stop's B call.
    EXPECT_EQ(std::get<0>(CharacterAimEndB::calls[2]), world.character);
}

TEST_F(AimingTest, EveryPassRewritesTheThreeBranchBytesAndCentresTheCrosshair) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Clearing the seam lets each pass's protect calls be counted on their own.
        ResetSeam();
        // Off-centre values show that every pass puts both crosshair values back to 0.5.
        HostCamera().crosshairX = 0.1f;
        HostCamera().crosshairY = 0.9f;
        Pass();
        EXPECT_EQ(At<uint8_t>(MouseAimBranchA), JE);  // aiming by mouse
        EXPECT_EQ(At<uint8_t>(MouseAimBranchB), JE);
        EXPECT_EQ(At<uint8_t>(AimingBranch), JNE);
        const auto& calls = Seam().protectCalls;
        // Two protect calls go to each branch byte, in the order A, B, aiming. The first call asks
        // for PAGE_EXECUTE_READWRITE.
        ASSERT_EQ(calls.size(), 6u);
        const uint32_t order[] = {MouseAimBranchA, MouseAimBranchB, AimingBranch};
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].address, order[i / 2]);
            EXPECT_EQ(calls[i].size, 1u);
        }
        EXPECT_EQ(calls[0].newProtection, uint32_t(PAGE_EXECUTE_READWRITE));
        EXPECT_EQ(HostCamera().crosshairX, 0.5f);
        EXPECT_EQ(HostCamera().crosshairY, 0.5f);
    }
    // Once aim input is released, the aiming branch gets JE in place of JNE.
    PadAimHeld::answer = [](HostPad*) { return 0; };
    Pass();
    EXPECT_EQ(At<uint8_t>(AimingBranch), JE);
}

// Passes in which HostGetPlayerCharacter answers null.
struct NullPlayerCase {
    const char* name;
    bool focusedToo;  // the focused record has no character either
};
// In both cases HostGetPlayerCharacter answers null. The second case shows that the hook does not
// fall back to the focused record's character.
constexpr NullPlayerCase NullPlayerCases[] = {{"no character anywhere", true},
                                              {"focused record keeps its character", false}};

TEST_F(AimingTest, WithoutAPlayerCharacterTheCameraStepStillRunsAndNothingIsWrittenThroughIt) {
    for (const NullPlayerCase c : NullPlayerCases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        // Lock flag 2, cam mode 16, mouse movement, fire held and request A would each reach a
        // character routine if a character were found.
        Player().targetLock = 2;
        Cam().mode = 16;  // the turn step would run without the lock and weapon rules
        At<float>(HostMouseDeltaXAddress) = 1.0f;
        PadFireHeld::answer = [](HostPad*) { return 1; };
        PadLockRequestA::answer = [](HostPad*) { return true; };
        GetPlayerCharacter::answer = [] { return nullptr; };
        if (c.focusedToo) HostPlayerRecord0().character = nullptr;
        Pass();
        EXPECT_EQ(CameraStep::calls.size(), 1u);
        EXPECT_FALSE(Aiming());
        for (size_t calls : {CharacterReleaseLock::calls.size(), CharacterAcquireLock::calls.size(),
                             CharacterPreTurn::calls.size(), MatrixSetHeading::calls.size(),
                             MatrixUpdate::calls.size(), CharacterAimPose::calls.size(),
                             CharacterAimEndA::calls.size(), CharacterAimEndB::calls.size()})
            EXPECT_EQ(calls, 0u);
        // Even with no character, the crosshair is centred and all six protect calls are made.
        EXPECT_EQ(HostCamera().crosshairX, 0.5f);
        EXPECT_EQ(Seam().protectCalls.size(), 6u);
    }
}

struct StepOrderCase {
    const char* name;
    Bridge bridge;
    uint8_t mouseFlagBeforeStep;  // as the aim mode left it
    uint8_t stepWrites;           // what the host's camera step makes of the flag
    uint8_t branch;
};

// The host's camera step may change the mouse-aim flag itself: the aim mode is set before
// it, and the branch bytes and the hand-control stamp are written after it.
TEST_F(AimingTest, AimModeComesBeforeTheHostCameraStepAndBranchesAndStampAfterIt) {
    // In each case the step flips the mouse flag the aim mode set, and the branches follow the
    // step's value rather than the aim mode's.
    const StepOrderCase cases[] = {
        {"mouse aim, the step turns it off", Bridge::None, 1, 0, JNE},
        {"pad aim, the step turns mouse aim on", Bridge::Active, 0, 1, JE},
    };
    for (const StepOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"}, c.bridge);
        At<int32_t>(HostTimeMsAddress) = 100000;
        HostCam().handControlUntil = 7;
        At<float>(HostMouseDeltaXAddress) = 1.0f;  // stamps the hand-control time
        // Both flags start at 9, so the values seen inside the step can only be the aim mode's.
        HostMouseAimFlag() = 9;
        HostPadAimFlag() = 9;
        struct Seen {
            uint8_t mouseFlag, padFlag;
            int32_t stamp;
        } seen{};
        // The step records what the hook wrote before calling it, then overwrites the mouse flag.
        CameraStep::answer = [&](HostCameraObject*) {
            seen = {HostMouseAimFlag(), HostPadAimFlag(), HostCam().handControlUntil};
            HostMouseAimFlag() = c.stepWrites;
        };
        Pass();
        ASSERT_EQ(CameraStep::calls.size(), 1u);
        EXPECT_EQ(seen.mouseFlag, c.mouseFlagBeforeStep);
        EXPECT_EQ(seen.padFlag, 1 - c.mouseFlagBeforeStep);
        // The stamp is still 7 inside the step, so it is written after the step returns.
        EXPECT_EQ(seen.stamp, 7);
        EXPECT_EQ(HostCam().handControlUntil, 101500);
        EXPECT_EQ(HostMouseAimFlag(), c.stepWrites);
        // The pad flag keeps the aim mode's value, while the mouse flag and both branches follow
        // what the step wrote.
        EXPECT_EQ(HostPadAimFlag(), 1 - c.mouseFlagBeforeStep);
        EXPECT_EQ(At<uint8_t>(MouseAimBranchA), c.branch);
        EXPECT_EQ(At<uint8_t>(MouseAimBranchB), c.branch);
    }
}

struct StampQueryCase {
    const char* name;
    Bridge bridge;
    std::function<void(HostWorld&)> change;
    std::vector<uint32_t> queries;  // the stamp's host queries, in the order asked
};

TEST_F(AimingTest, StampAsksTheStickOnlyForAPadInUseAndTheAimInputOnlyAfterBothVehicleChecks) {
    // With no pad in use the stick is never asked. The focused record's controlled vehicle is read
    // from memory and shows no call. When that check passes, HostGetPlayerVehicle comes next, and
    // aim held is asked only after both.
    const StampQueryCase cases[] = {
        {"pad not in use, stick pushed", Bridge::Inactive,
         [](HostWorld&) { PadRightStickX::answer = [](HostPad*) { return 5; }; },
         {GetPlayerVehicle::address, PadAimHeld::address}},
        {"pad in use, stick pushed", Bridge::Active,
         [](HostWorld&) { PadRightStickX::answer = [](HostPad*) { return 5; }; },
         {PadRightStickX::address}},
        {"on foot", Bridge::None, [](HostWorld&) {},
         {GetPlayerVehicle::address, PadAimHeld::address}},
        {"driving", Bridge::None,
         [](HostWorld& w) { GetPlayerVehicle::answer = [&w] { return w.vehicle; }; },
         {GetPlayerVehicle::address}},
        {"controlling a vehicle", Bridge::None,
         [](HostWorld& w) { HostFocusedPlayer().controlledVehicle = w.vehicle; }, {}},
    };
    for (const StampQueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=0"}, c.bridge);
        c.change(world);
        // The log is cleared after set-up and the camera step is filtered out, so only the stamp's
        // queries are compared.
        CallLog().clear();
        Pass();
        std::vector<uint32_t> queries;
        for (uint32_t address : CallLog())
            if (address != CameraStep::address) queries.push_back(address);
        EXPECT_EQ(queries, c.queries);
    }
}

struct StateChangeCase {
    const char* name;
    int32_t atDecision;  // the state the aim decision sees
    int32_t atTurn;      // the state the host has moved to by the turn
    bool fireHeld;
    TurnStep outcome;
};

// The pose follows the state remembered at the aim decision; the turn's own state test
// reads the state anew.
TEST_F(AimingTest, PoseFollowsTheStateAtTheAimDecisionAndTheTurnTheStateReadAnew) {
    using enum TurnStep;
    // Aiming follows the state at the decision, where 18 fails it. The turn reads the state again,
    // so a move to 18 skips the turn. The pose follows the decision's state: 16 there ends the
    // pose even when the state is back at 0 by the turn, while 16 reached later still poses.
    const StateChangeCase cases[] = {
        {"aiming from 0, then 16", 0, 16, false, TurnAndPose},
        {"aiming from 16, then 0", 16, 0, false, TurnAndEndPose},
        {"aiming from 0, then 18", 0, 18, false, Skipped},
        {"firing from 18, then 0", 18, 0, true, TurnAndEndPose},
    };
    for (const StateChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        Player().state = c.atDecision;
        PadFireHeld::answer = [&c](HostPad*) { return c.fireHeld ? 1 : 0; };
        // The host's angle is asked between the aim decision and the turn.
        AngleOfVector::answer = [&](float, float) {
            Player().state = c.atTurn;
            return 0.0f;
        };
        Pass();
        ASSERT_EQ(AngleOfVector::calls.size(), 1u);
        EXPECT_EQ(Aiming(), c.atDecision != 18);
        ExpectTurnStep(c.outcome);
    }
}

// The focused player record (index 1 here) and HostGetPlayerCharacter name different
// characters, and record 0 holds a third: the lock flag, the weapon and the controlled
// vehicle come from the focused record, the state and every routine's character from
// HostGetPlayerCharacter.
struct TwoSourcesCase {
    const char* name;
    std::function<void(HostCharacter& focused, HostCharacter& player, HostCharacter& record0)>
        change;
    bool aims;
    bool cameraStep;
    bool released, acquired;
    bool turns;
};

TEST_F(AimingTest, LockWeaponAndVehicleComeFromTheFocusedRecordStateAndTurnFromThePlayer) {
    using Character = HostCharacter&;
    auto weapon = [](int32_t focused, int32_t others) {
        return [=](Character f, Character p, Character r) {
            f.weapons[3].type = focused;
            p.weapons[3].type = r.weapons[3].type = others;
        };
    };
    auto lock = [](uint8_t focused, uint8_t others) {
        return [=](Character f, Character p, Character r) {
            f.targetLock = focused;
            p.targetLock = r.targetLock = others;
        };
    };
    auto state = [](int32_t player, int32_t others) {
        return [=](Character f, Character p, Character r) {
            p.state = player;
            f.state = r.state = others;
        };
    };
    auto secondState = [](int32_t player, int32_t others) {
        return [=](Character f, Character p, Character r) {
            p.secondState = player;
            f.secondState = r.secondState = others;
        };
    };
    // A gun counts only on the focused character. A lock on the focused record skips the camera
    // step, is released through the player and takes nothing new, while a lock held only by the
    // others changes nothing. State and second state count only on the player. A vehicle counts
    // only on the focused record, not on record 0.
    constexpr bool T = true, F = false;
    // clang-format off
    const TwoSourcesCase cases[] = {
        // name, change, aims, camera step, lock released, lock taken, turns
        {"gun on the focused character only", weapon(Gun, 0),    T, T, F, T, T},
        {"gun on the others only",            weapon(0, Gun),    F, T, F, F, F},
        {"focused character locked",          lock(1, 0),        T, F, T, F, F},
        {"the others locked",                 lock(0, 1),        T, T, F, T, T},
        {"player in state 18",                state(18, 0),      F, T, F, F, F},
        {"the others in state 18",            state(0, 18),      T, T, F, T, T},
        {"player's second state 4",           secondState(4, 0), F, T, F, F, F},
        {"the others' second state 4",        secondState(0, 4), T, T, F, T, T},
        {"record 0 controls a vehicle",
         [this](Character, Character, Character) {
             HostPlayerRecord0().controlledVehicle = world.vehicle;
         },                                                      T, T, F, T, T},
        {"focused record controls a vehicle",
         [this](Character, Character, Character) {
             Ptr<HostPlayerRecord>(HostPlayerInfoAddress)[1].controlledVehicle = world.vehicle;
         },                                                      F, T, F, F, F},
    };
    // clang-format on
    for (const TwoSourcesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"});
        HostCharacter& record0 = Player();
        // These are three distinct characters: Player() stays on record 0, the focused record 1
        // gets the second character, and HostGetPlayerCharacter answers the third.
        HostCharacter& focused = *Ptr<HostCharacter>(SecondCharacterAddress);
        HostCharacter& player = *Ptr<HostCharacter>(ThirdCharacterAddress);
        Ptr<HostPlayerRecord>(HostPlayerInfoAddress)[1].character = &focused;
        At<uint8_t>(HostPlayerIndexAddress) = 1;
        GetPlayerCharacter::answer = [&player] { return &player; };
        ReadyToAim();
        // All three start with a gun in slot 3, so each case's change is the only difference
        // between them.
        for (HostCharacter* character : {&record0, &focused, &player}) {
            character->currentWeaponSlot = 3;
            character->weapons[3].type = Gun;
        }
        // Mouse movement is given only where a release is expected, and request A always, so a
        // lock is taken wherever the rules allow.
        At<float>(HostMouseDeltaXAddress) = c.released ? 1.0f : 0.0f;
        PadLockRequestA::answer = [](HostPad*) { return true; };
        GetPlayerHeading::answer = [] { return 1.25f; };
        c.change(focused, player, record0);
        Pass();

        EXPECT_EQ(Aiming(), c.aims);
        ASSERT_EQ(CameraStep::calls.size(), c.cameraStep ? 1u : 0u);
        if (c.cameraStep) {
            EXPECT_EQ(std::get<0>(CameraStep::calls[0]), &HostCamera());
        }
        ASSERT_EQ(CharacterReleaseLock::calls.size(), c.released ? 1u : 0u);
        if (c.released) {
            EXPECT_EQ(std::get<0>(CharacterReleaseLock::calls[0]), &player);
        }
        ASSERT_EQ(CharacterAcquireLock::calls.size(), c.acquired ? 1u : 0u);
        if (c.acquired) {
            EXPECT_EQ(std::get<0>(CharacterAcquireLock::calls[0]), &player);
        }
        ASSERT_EQ(CharacterPreTurn::calls.size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(std::get<0>(CharacterPreTurn::calls[0]), &player);
            EXPECT_EQ(std::get<0>(MatrixSetHeading::calls[0]), &player.entity.placement);
            // Only the player takes the host heading; the focused character and record 0 keep 0.
            EXPECT_EQ(player.heading, 1.25f);
            EXPECT_EQ(focused.heading, 0.0f);
            EXPECT_EQ(record0.heading, 0.0f);
        }
        for (const auto& call : MatrixUpdate::calls)
            EXPECT_EQ(std::get<0>(call), &player.entity.placement);
        for (const auto& call : CharacterAimPose::calls) EXPECT_EQ(std::get<0>(call), &player);
        for (const auto& call : CharacterAimEndA::calls) EXPECT_EQ(std::get<0>(call), &player);
        for (const auto& call : CharacterAimEndB::calls) EXPECT_EQ(std::get<0>(call), &player);
    }
}

// The facing flag (seen through the rotation predicate) and the aim-end latch over a run of
// passes: the failed turn conditions clear both, a turn for firing alone sets the facing
// flag, a failed state test in the turn step leaves both as they were.
TEST_F(AimingTest, FacingFlagAndAimEndLatchFollowTurnsAndSurviveAFailedStateTest) {
    Start({"bProcess_FollowPed=1"});
    ReadyToAim();
    struct Frame {
        const char* name;
        bool aimHeld, fireHeld;
        int16_t camMode;
        int32_t state;
        bool faces;
        size_t ends;  // aim-end runs so far
    };
    // clang-format off
    const Frame frames[] = {
        // name, aim input, fire input, cam mode, state, faces the camera, ends
        {"aiming",                            true,  false, 4, 0,  true,  0},
        {"cam mode 5: turn conditions fail",  true,  false, 5, 0,  false, 0},
        {"firing alone",                      false, true,  4, 0,  true,  1},
        {"neither",                           false, false, 4, 0,  false, 1},
        {"aiming again",                      true,  false, 4, 0,  true,  1},
        {"state 18 while facing",             true,  false, 4, 18, true,  1},
        {"neither, state 0",                  false, false, 4, 0,  false, 2},
        {"state 18 while ended",              false, true,  4, 18, false, 2},
        {"neither, after the state test",     false, false, 4, 0,  false, 2},
        {"cam mode 5 again",                  false, false, 5, 0,  false, 2},
        {"neither, after the failed turn",    false, false, 4, 0,  false, 3},
    };
    // clang-format on
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        const bool aimHeld = frame.aimHeld, fireHeld = frame.fireHeld;
        PadAimHeld::answer = [aimHeld](HostPad*) { return aimHeld ? 1 : 0; };
        PadFireHeld::answer = [fireHeld](HostPad*) { return fireHeld ? 1 : 0; };
        Cam().mode = frame.camMode;
        Player().state = frame.state;
        Pass();
        EXPECT_EQ(FacesCamera(), frame.faces);
        EXPECT_EQ(CharacterAimEndA::calls.size(), frame.ends);
        EXPECT_EQ(CharacterAimEndB::calls.size(), frame.ends);
    }
}

TEST_F(AimingTest, APassWithoutAPlayerCharacterLeavesNobodyFacingTheCamera) {
    for (const NullPlayerCase c : NullPlayerCases) {
        SCOPED_TRACE(c.name);
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        Pass();
        // The first pass makes the character face the camera, so the second can show that a pass
        // without a character clears the flag.
        ASSERT_TRUE(FacesCamera());
        GetPlayerCharacter::answer = [] { return nullptr; };
        if (c.focusedToo) {
            HostPlayerRecord0().character = nullptr;
            Cam().mode = 16;  // the turn step runs without the weapon and lock rules
        }
        Pass();
        EXPECT_FALSE(FacesCamera());
    }
}

}  // namespace
}  // namespace aiming_test
