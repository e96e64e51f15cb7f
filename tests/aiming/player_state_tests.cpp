// The player-state hooks, entered through their host sites: the aiming pose after the
// character update (0x4E72FC), the lock guard (0x4F22A0) and the torso stub (0x4EDDB0).
#include <algorithm>

#include "tests/aiming/aiming_scene.h"

namespace aiming_test {
namespace {

// The character passed as `this` at the host sites. It is not world.character, so a test can tell
// which of the two a hook works on.
HostCharacter* const HostsCharacter = Ptr<HostCharacter>(SecondCharacterAddress);

// The lock release answering a value, to see that its result reaches the host's caller.
using ReleaseLockAnswering = MethodFake<0x4F28A0, uint32_t(HostCharacter*)>;

class PlayerStateTest : public AimingTest {
protected:
    // Aims or not on foot, then clears the pose calls and the call log, so checks see only what
    // the next site entry does.
    void AimOnFoot(bool aims) {
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        if (!aims) PadAimHeld::answer = [](HostPad*) { return 0; };
        Pass();
        ASSERT_EQ(Aiming(), aims);
        CharacterAimPose::calls.clear();
        CallLog().clear();
    }
    // Enters the update site with the second character as `this`, and checks that the stack and
    // x87 depth come back as the host expects.
    void UpdateCharacter() {
        const SiteResult result = EnterHostSite(CharacterUpdateSite, SecondCharacterAddress, {});
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(result.fpuDepthChange(), 0);
    }
};

// Whether the update site, the lock release site and the torso routine are expected to be patched.
struct InstallCase {
    std::vector<const char*> settings;
    bool update, guard, torso;
};

TEST_F(PlayerStateTest, EachHookIsInstalledUnderItsOwnSetting) {
    // bProcess_FollowPed installs both the update hook and the guard; bTorsoFix installs the torso
    // routine alone, with or without it.
    const InstallCase cases[] = {
        {{}, false, false, false},
        {{"bProcess_FollowPed=1"}, true, true, false},
        {{"bTorsoFix=1"}, false, false, true},
        {{"bProcess_FollowPed=1", "bTorsoFix=1"}, true, true, true},
    };
    for (const InstallCase& c : cases) {
        const auto row = BeginRow(testing::Message() << c.update << c.guard << c.torso);
        Start(c.settings);
        EXPECT_EQ(At<uint8_t>(CharacterUpdateSite), c.update ? 0xE8 : HostCodeFill);
        EXPECT_EQ(At<uint8_t>(ReleaseLockSite), c.guard ? 0xE8 : HostCodeFill);
        // The torso routine is overwritten with a JMP (0xE9); the other two sites get a CALL.
        EXPECT_EQ(At<uint8_t>(TorsoRoutine), c.torso ? 0xE9 : HostCodeFill);
        for (uint32_t site : {CharacterUpdateSite, ReleaseLockSite, TorsoRoutine})
            if (At<uint8_t>(site) != HostCodeFill) {
                EXPECT_TRUE(InsidePlugin(Rel32Target(site)));
            }
    }
}

// The weapon state of the current slot, and whether the aim pose is expected.
struct UpdateCase {
    const char* name;
    bool aims;
    int32_t hostFire;
    int16_t button08;
    int32_t weaponState;
    bool poses;
};

TEST_F(PlayerStateTest, AfterTheHostUpdateThePoseIsAssertedWhileAimingWithoutFiring) {
    // The pose is expected only while aiming with weapon state 0 or 1 and neither the host's fire
    // query nor button 0x08 held.
    const UpdateCase cases[] = {
        {"not aiming", false, 0, 0, 0, false},
        {"aiming, weapon state 0", true, 0, 0, 0, true},
        {"aiming, weapon state 1", true, 0, 0, 1, true},
        {"aiming, weapon state 2", true, 0, 0, 2, false},
        {"aiming, host fire held", true, 1, 0, 0, false},
        {"aiming, button 0x08 held", true, 0, 1, 0, false},
    };
    for (const UpdateCase& c : cases) {
        const auto row = BeginRow(c.name);
        AimOnFoot(c.aims);
        // A hook that read slot 0 instead of the current slot would see state 2 and skip the pose
        // in the rows that expect one.
        Player().weapons[0].state = 2;  // not the current slot (3)
        Player().weapons[3].state = c.weaponState;
        Pad().button08 = c.button08;
        PadFireHeld::answer = [&c](HostPad*) { return c.hostFire; };
        UpdateCharacter();
        // The player character's update, whichever character the host passed.
        ASSERT_EQ(CharacterUpdateStep::calls.size(), 1u);
        EXPECT_EQ(std::get<0>(CharacterUpdateStep::calls[0]), world.character);
        ASSERT_EQ(CharacterAimPose::calls.size(), c.poses ? 1u : 0u);
        if (c.poses) {
            // The pose is given the player character and 0.
            EXPECT_EQ(CharacterAimPose::calls[0], std::make_tuple(world.character, 0));
            const auto& log = CallLog();
            // The host's update step is logged before the pose, so the pose is not overwritten by
            // the update.
            EXPECT_LT(std::find(log.begin(), log.end(), CharacterUpdateStep::address),
                      std::find(log.begin(), log.end(), CharacterAimPose::address));
        }
    }
}

TEST_F(PlayerStateTest, WithoutAPlayerCharacterTheHostUpdateRunsOnTheCharacterItPassed) {
    AimOnFoot(true);
    // Without a player character the step falls back to the character the host passed, and no pose
    // follows.
    GetPlayerCharacter::answer = [] { return nullptr; };
    UpdateCharacter();
    ASSERT_EQ(CharacterUpdateStep::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(CharacterUpdateStep::calls[0]), HostsCharacter);
    EXPECT_TRUE(CharacterAimPose::calls.empty());
}

TEST_F(PlayerStateTest, GuardPassesTheHostCallIntoTheLockReleaseUnlessAiming) {
    for (bool aims : {false, true}) {
        const auto row = BeginRow(aims ? "aiming" : "not aiming");
        AimOnFoot(aims);
        // Places a fake at the release routine that answers a known value, so the value reaching
        // EAX can be traced.
        ReleaseLockAnswering::Place();
        ReleaseLockAnswering::answer = [](HostCharacter*) { return 0x5EED1234u; };
        const SiteResult result = EnterHostSite(ReleaseLockSite, SecondCharacterAddress, {});
        EXPECT_EQ(result.removedBytes(), 0u);
        EXPECT_EQ(result.fpuDepthChange(), 0);
        if (aims) {
            EXPECT_TRUE(ReleaseLockAnswering::calls.empty());
        } else {
            // The host's own `this`, and the routine's result back in the host's hands.
            ASSERT_EQ(ReleaseLockAnswering::calls.size(), 1u);
            EXPECT_EQ(std::get<0>(ReleaseLockAnswering::calls[0]), HostsCharacter);
            EXPECT_EQ(result.eax, 0x5EED1234u);
        }
        // While aiming the guard calls nothing at all; otherwise exactly the release routine is
        // called.
        EXPECT_EQ(CallLog().size(), aims ? 0u : 1u);
    }
}

TEST_F(PlayerStateTest, TorsoRoutineReturnsAtOnceRemovingItsThreeArguments) {
    for (const char* followPed : {"bProcess_FollowPed=0", "bProcess_FollowPed=1"}) {
        const auto row = BeginRow(followPed);
        // The torso routine behaves the same with bProcess_FollowPed on or off.
        Start({"bTorsoFix=1", followPed});
        const SiteResult result =
            CallHostRoutine(TorsoRoutine, SecondCharacterAddress, {11, 22, 33});
        // Three 4-byte arguments, so 12 bytes come off the stack, as the host's callers expect of
        // this routine.
        EXPECT_EQ(result.removedBytes(), 12u);
        // The call is entered with EAX holding the calling site's address; it comes back so.
        EXPECT_EQ(result.eax, ScratchCode);
        EXPECT_EQ(result.fpuDepthChange(), 0);
        // The routine calls no host code.
        EXPECT_TRUE(CallLog().empty());
    }
}

}  // namespace
}  // namespace aiming_test
