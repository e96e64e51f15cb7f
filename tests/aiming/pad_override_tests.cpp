// The pad overrides, entered through the host's pad-query call sites they take over: which
// sites each setting installs, and the answers of the fire, right-stick and walk overrides.
#include <algorithm>
#include <vector>

#include "tests/aiming/aiming_scene.h"

namespace aiming_test {
namespace {

// The held sites come first and the pressed sites after them; the install test compares the
// written sites in order, so this order is the one bProcess_FollowPed must produce.
const std::vector<uint32_t> FireSites =
    JoinSites({SiteList(FireHeldSites), SiteList(FirePressedSites)});
// The X sites first, then the Y sites: the order bProcess_FollowVeh alone is expected to write
// them in.
const std::vector<uint32_t> StickSites =
    JoinSites({SiteList(RightStickXSites), SiteList(RightStickYSites)});
// Axis A sites, then axis B sites: the twenty-two walk sites that a valid keyWalk installs, in
// their expected order.
const std::vector<uint32_t> WalkSites =
    JoinSites({SiteList(WalkAxisASites), SiteList(WalkAxisBSites)});

// The settings given to Load, and the sites of the six pad groups expected to hold a CALL
// afterwards, in the order SitesWritten reports them; an empty list means none of them may change.
struct InstallCase {
    std::vector<const char*> settings;
    std::vector<uint32_t> sitesInOrder;
};

TEST_F(AimingTest, EachGroupOfPadOverridesIsInstalledUnderItsOwnSettingInOrder) {
    // All six groups in one list, so that each case also checks that the groups it does not name
    // are left untouched.
    const std::vector<uint32_t> allSites =
        JoinSites({SiteList(FireHeldSites), SiteList(FirePressedSites), SiteList(RightStickXSites),
                   SiteList(RightStickYSites), SiteList(WalkAxisASites), SiteList(WalkAxisBSites)});
    // The walk sites appear only for a hexadecimal key other than zero: "keyWalk=12" without the
    // prefix, "0x0" and an empty value install nothing. The last row turns on all three settings
    // and expects every group in allSites order.
    const InstallCase cases[] = {
        {{"bProcess_FollowPed=1"}, FireSites},
        {{"bProcess_FollowVeh=1"}, StickSites},
        {{"keyWalk=0x12"}, WalkSites},
        {{"keyWalk=12"}, {}},
        {{"keyWalk=0x0"}, {}},
        {{"keyWalk="}, {}},
        {{"bProcess_FollowPed=1", "bProcess_FollowVeh=1", "keyWalk=0xA0"}, allSites},
    };
    for (const InstallCase& c : cases) {
        const auto row = BeginRow(
            testing::PrintToString(std::vector<std::string>(c.settings.begin(), c.settings.end())));
        Load(c.settings);
        // Compared as vectors, so a site written out of order or written twice fails as well as a
        // missing one.
        EXPECT_EQ(SitesWritten(allSites), c.sitesInOrder);
        for (uint32_t site : allSites) {
            const bool written = std::find(c.sitesInOrder.begin(), c.sitesInOrder.end(), site) !=
                                 c.sitesInOrder.end();
            // A written site must start with CALL (0xE8); an unwritten one must still hold
            // HostCodeFill, which shows a stray write to another group.
            EXPECT_EQ(At<uint8_t>(site), written ? 0xE8 : HostCodeFill) << std::hex << site;
            if (written) {
                // The CALL must land inside the plug-in's image, not somewhere else in the host.
                EXPECT_TRUE(InsidePlugin(Rel32Target(site))) << std::hex << site;
            }
        }
    }
}

TEST_F(AimingTest, SitesOfOneQueryShareTheirOverrideAndNoTwoQueriesShareOne) {
    // All three settings on, so all six groups are patched and can be compared.
    Start({"bProcess_FollowPed=1", "bProcess_FollowVeh=1", "keyWalk=0x12"});
    std::vector<uint32_t> routines;
    for (const std::vector<uint32_t>& group :
         {SiteList(FireHeldSites), SiteList(FirePressedSites), SiteList(RightStickXSites),
          SiteList(RightStickYSites), SiteList(WalkAxisASites), SiteList(WalkAxisBSites)}) {
        // The first site's CALL target stands as the group's routine; every other site of the
        // group must call the same one.
        const uint32_t routine = Rel32Target(group.front());
        for (uint32_t site : group) EXPECT_EQ(Rel32Target(site), routine) << std::hex << site;
        // The routine must not match that of an earlier group, so after the loop there are six
        // distinct routines.
        EXPECT_EQ(std::find(routines.begin(), routines.end(), routine), routines.end());
        routines.push_back(routine);
    }
}

// Enters the override at site as host code would, with another pad object as `this`.
int32_t Ask(uint32_t site) {
    // `this` is a pad other than pad 0, so the tests below can see whether the override passes the
    // caller's pad on or uses pad 0 instead.
    const SiteResult result = EnterHostSite(site, OtherPadAddress, {});
    // No bytes removed from the stack and an unchanged x87 depth: the override leaves the caller's
    // stack as the host's own query would.
    EXPECT_EQ(result.removedBytes(), 0u) << std::hex << site;
    EXPECT_EQ(result.fpuDepthChange(), 0) << std::hex << site;
    // The answer is EAX read as signed, since the stick and walk answers can be negative.
    return int32_t(result.eax);
}

// One row: whether the pass aims, the pad fields written after it, what the host's fire queries
// answer, and the answers expected at every held and pressed site.
struct FireCase {
    const char* name;
    bool aims = false;
    uint8_t controlLock = 0;
    int16_t padMode = 0;
    int16_t button08 = 0, previous08 = 0;
    int32_t hostHeld = 0, hostPressed = 0;
    int32_t held = 0, pressed = 0;
};

TEST_F(AimingTest, FireOverridesAnswerTheHostOrButton08WhileAimingWithTheMouse) {
    // The traced rows: outside aiming, host answers 5 and 7 come back as 1 and 1; control lock 1
    // gives 0 and 0; lock 2 gives held 1 but pressed 0. While aiming, button 0x08 gives held 1
    // with pressed 1 only on the frame it goes down; pad mode 4 or lock 2 gives nothing.
    const FireCase cases[] = {
        {.name = "host fire input", .hostHeld = 5, .hostPressed = 7, .held = 1, .pressed = 1},
        {.name = "control lock 1", .controlLock = 1, .hostHeld = 1, .hostPressed = 1},
        {.name = "control lock 2", .controlLock = 2, .hostHeld = 1, .hostPressed = 1, .held = 1},
        {.name = "control lock 2, aiming, button 0x08",
         .aims = true,
         .controlLock = 2,
         .button08 = 1},
        {.name = "aiming, button 0x08 goes down",
         .aims = true,
         .button08 = 1,
         .held = 1,
         .pressed = 1},
        {.name = "aiming, button 0x08 stays down",
         .aims = true,
         .button08 = 1,
         .previous08 = 1,
         .held = 1},
        {.name = "aiming, button 0x08 up", .aims = true, .previous08 = 1},
        {.name = "aiming with pad mode 4, button 0x08", .aims = true, .padMode = 4, .button08 = 1},
        {.name = "not aiming, button 0x08", .button08 = 1},
    };
    for (const FireCase& c : cases) {
        const auto row = BeginRow(c.name);
        Start({"bProcess_FollowPed=1"});
        ReadyToAim();
        // Making the host's aim query answer 0 is what keeps the pass from aiming.
        if (!c.aims) PadAimHeld::answer = [](HostPad*) { return 0; };
        Pass();
        // ASSERT stops the row, since every expected answer depends on the aiming state.
        ASSERT_EQ(Aiming(), c.aims);
        Pad().controlLock = c.controlLock;
        Pad().padMode = c.padMode;
        Pad().button08 = c.button08;
        Pad().previousButton08 = c.previous08;
        PadFireHeld::answer = [&c](HostPad*) { return c.hostHeld; };
        PadFirePressed::answer = [&c](HostPad*) { return c.hostPressed; };
        // Cleared so the pad check below sees only this row's queries.
        PadFireHeld::calls.clear();
        for (uint32_t site : FireHeldSites) EXPECT_EQ(Ask(site), c.held) << std::hex << site;
        for (uint32_t site : FirePressedSites) EXPECT_EQ(Ask(site), c.pressed) << std::hex << site;
        // Any host fire query that the override makes must go to pad 0, whatever `this` the site
        // was entered with.
        for (const auto& call : PadFireHeld::calls)
            EXPECT_EQ(std::get<0>(call), Ptr<HostPad>(HostPad0Address));
    }
}

// The bridge state given to Start, a control lock, and whether the sites return the host's
// readings or 0.
struct StickCase {
    const char* name;
    Bridge bridge;
    uint8_t controlLock;
    bool hostAnswers;
};

TEST_F(AimingTest, RightStickOverridesPassTheHostReadingOnlyForABridgedPadInUse) {
    // Only an active bridge with no control lock passes 77 and -66 through; no bridge, an inactive
    // one or lock 1 or 2 answers 0.
    const StickCase cases[] = {
        {"no GInput", Bridge::None, 0, false},
        {"pad not in use", Bridge::Inactive, 0, false},
        {"pad in use", Bridge::Active, 0, true},
        {"pad in use, control lock 1", Bridge::Active, 1, false},
        {"pad in use, control lock 2", Bridge::Active, 2, false},
    };
    for (const StickCase& c : cases) {
        const auto row = BeginRow(c.name);
        Start({"bProcess_FollowVeh=1"}, c.bridge);
        Pad().controlLock = c.controlLock;
        PadRightStickX::answer = [](HostPad*) { return 77; };
        PadRightStickY::answer = [](HostPad*) { return -66; };
        for (uint32_t site : RightStickXSites) EXPECT_EQ(Ask(site), c.hostAnswers ? 77 : 0);
        for (uint32_t site : RightStickYSites) EXPECT_EQ(Ask(site), c.hostAnswers ? -66 : 0);
        // The host's stick queries, when they are made, receive pad 0 rather than the pad that Ask
        // passed.
        for (const auto& call : PadRightStickX::calls)
            EXPECT_EQ(std::get<0>(call), Ptr<HostPad>(HostPad0Address));
        for (const auto& call : PadRightStickY::calls)
            EXPECT_EQ(std::get<0>(call), Ptr<HostPad>(HostPad0Address));
    }
}

// One axis's plus and minus words, what the seam reports for key 0x12, and the answer expected at
// every site of either axis.
struct WalkCase {
    int16_t plus, minus;
    int16_t keyState;
    int32_t answer;
};

TEST_F(AimingTest, WalkOverridesHalveTheDirectionWordsAndScaleThemWhileTheWalkKeyIsHeld) {
    // Only the high bit 0x8000 means held. The rows fit (plus - minus) halved and cut toward zero,
    // with each word scaled by 0.4 while the key is held: 255 gives 127.5, so 127; held, 255 * 0.4
    // = 102, halved 51.
    constexpr int16_t Held = int16_t(0x8000), Up = 0, Toggled = 1;
    // clang-format off
    const WalkCase cases[] = {
        // plus word, minus word, walk key, answer
        {255, 0,   Up,      127},
        {255, 0,   Held,    51},
        {0,   255, Up,      -127},
        {0,   255, Held,    -51},
        {255, 255, Up,      0},
        {255, 255, Held,    0},
        {1,   0,   Up,      0},
        {3,   0,   Up,      1},
        {3,   0,   Held,    0},
        {0,   3,   Up,      -1},   // -1.5 cut toward zero
        {255, 0,   Toggled, 127},  // only the high bit counts as held
        {14,  9,   Held,    0},    // 5.5999999 - 3.6000001 = 1.9999998 halved: 0.99999988
                                   // (in double: 1.0000000149, that is 1)
    };
    // clang-format on
    for (const WalkCase& c : cases) {
        const auto row =
            BeginRow(testing::Message() << c.plus << " - " << c.minus << ", key " << c.keyState);
        Start({"keyWalk=0x12"});
        // The state the seam returns when the override asks for key 0x12.
        Seam().keyStates[0x12] = c.keyState;
        Pad().walkAPlus = c.plus;
        Pad().walkAMinus = c.minus;
        // With 99 in the other axis's words, an override that read the wrong pair would give a
        // different answer.
        Pad().walkBPlus = Pad().walkBMinus = 99;  // axis A reads only its own words
        for (uint32_t site : WalkAxisASites) EXPECT_EQ(Ask(site), c.answer) << std::hex << site;
        Pad().walkBPlus = c.plus;
        Pad().walkBMinus = c.minus;
        Pad().walkAPlus = Pad().walkAMinus = 99;
        for (uint32_t site : WalkAxisBSites) EXPECT_EQ(Ask(site), c.answer) << std::hex << site;
        // Each of the twenty-two Ask calls queries key 0x12 once, and no other key is queried.
        EXPECT_EQ(Seam().keyStateQueries, std::vector<int>(22, 0x12));
        // Without a bridge the answers come only from the pad words; the host's walk queries are
        // never made.
        EXPECT_TRUE(PadWalkAxisA::calls.empty());
        EXPECT_TRUE(PadWalkAxisB::calls.empty());
    }
}

TEST_F(AimingTest, WithABridgedPadInUseTheWalkAnswersAreTheHostsAndTheKeyChangesNothing) {
    Start({"keyWalk=0x12"}, Bridge::Active);
    PadWalkAxisA::answer = [](HostPad*) { return 42; };
    PadWalkAxisB::answer = [](HostPad*) { return -17; };
    // From the words alone, 255 would give 127; 42 and -17 show that the host's answers are used.
    Pad().walkAPlus = Pad().walkBPlus = 255;
    for (int16_t key : {int16_t(0), int16_t(0x8000)}) {
        Seam().keyStates[0x12] = key;
        Seam().keyStateQueries.clear();
        EXPECT_EQ(Ask(WalkAxisASites[0]), 42);
        EXPECT_EQ(Ask(WalkAxisBSites[0]), -17);
        // The key is queried even though its state does not change the answer.
        EXPECT_EQ(Seam().keyStateQueries.size(), 2u);  // still asked on every query
    }
    // One axis A call for each key state, both on pad 0.
    ASSERT_EQ(PadWalkAxisA::calls.size(), 2u);
    EXPECT_EQ(std::get<0>(PadWalkAxisA::calls[0]), Ptr<HostPad>(HostPad0Address));
    EXPECT_EQ(std::get<0>(PadWalkAxisB::calls[1]), Ptr<HostPad>(HostPad0Address));
}

TEST_F(AimingTest, ALockedControlStopsTheWalkBeforeTheKeyIsAsked) {
    for (uint8_t lock : {1, 2}) {
        const auto row = BeginRow(testing::Message() << "control lock " << int(lock));
        // The bridge is active and the host answers 42, so a 0 here comes from the lock alone.
        Start({"keyWalk=0x12"}, Bridge::Active);
        PadWalkAxisA::answer = [](HostPad*) { return 42; };
        Pad().walkAPlus = 255;
        Pad().controlLock = lock;
        EXPECT_EQ(Ask(WalkAxisASites[0]), 0);
        EXPECT_EQ(Ask(WalkAxisBSites[0]), 0);
        // The lock is checked before the key query and before the host query: neither is made.
        EXPECT_TRUE(Seam().keyStateQueries.empty());
        EXPECT_TRUE(PadWalkAxisA::calls.empty());
    }
}

}  // namespace
}  // namespace aiming_test
