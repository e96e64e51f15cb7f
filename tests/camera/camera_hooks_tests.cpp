// The camera hooks: what the installer writes into the host for each pair of camera
// switches, and what the routines reached from those sites answer.
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/camera/camera_test_support.h"

namespace camtest {
namespace {

// A host byte range: a byte at address a counts as inside when site.address <= a < site.address +
// size, the test that Within applies.
struct Site {
    uint32_t address;
    uint32_t size;
};

// The camera hooks' groups in the list of sites: the vehicle entry under its own switch,
// the rest on foot.
bool IsVehicleGroup(const RedirectGroup& group) {
    // The match is on the routine name's exact text. A group is ruled by the vehicle switch only
    // when its routine is VehicleCameraEntry; every other InstallCameraHooks group falls under the
    // on-foot switch.
    return std::strcmp(group.routine, "VehicleCameraEntry") == 0;
}

// Every host byte range the camera hooks may write, on foot and in vehicles.
std::vector<Site> CameraHookSites(bool onFoot, bool vehicle) {
    std::vector<Site> sites;
    // Each redirect site counts as 5 bytes: the CALL opcode and its 32-bit displacement, the same
    // shape CameraPatches builds with Rel32Bytes(0xE8, ...).
    for (const RedirectGroup& group : RedirectGroups())
        if (std::strcmp(group.installer, "InstallCameraHooks") == 0 &&
            (IsVehicleGroup(group) ? vehicle : onFoot))
            for (uint32_t site : group.sites) sites.push_back({site, 5});
    // The installer's raw byte writes follow the on-foot switch alone, and each range is as long
    // as the bytes it writes.
    if (onFoot)
        for (const ByteWrite& write : ByteWrites())
            if (std::strcmp(write.installer, "InstallCameraHooks") == 0)
                sites.push_back({write.address, uint32_t(write.bytes.size())});
    return sites;
}

// The routines the CALLs of each group reach.
struct Targets {
    // One target per group. Targets{} leaves a field 0 when its switch is off, so CameraPatches
    // reads only the fields of the groups it writes.
    uint32_t dispatch, rotation, aim, noOperation, vehicle;
};

// Builds the full expected write list for one pair of switches. Each CALL site gets 0xE8 plus a
// displacement to its group's target; the raw byte writes are copied as listed. ExpectedChanges
// then measures these against the snapshot.
std::vector<Patch> CameraPatches(bool onFoot, bool vehicle, const Targets& t) {
    std::vector<Patch> patches;
    if (onFoot) {
        patches.push_back({OnFootCameraSite, Rel32Bytes(0xE8, OnFootCameraSite, t.dispatch)});
        for (const ByteWrite& write : ByteWrites())
            if (std::strcmp(write.installer, "InstallCameraHooks") == 0)
                patches.push_back({write.address, write.bytes});
        for (uint32_t site : RotationPredicateSites)
            patches.push_back({site, Rel32Bytes(0xE8, site, t.rotation)});
        for (uint32_t site : AimPredicateSites)
            patches.push_back({site, Rel32Bytes(0xE8, site, t.aim)});
        patches.push_back({NoOperationSite, Rel32Bytes(0xE8, NoOperationSite, t.noOperation)});
    }
    if (vehicle)
        for (uint32_t site : VehicleCameraSites)
            patches.push_back({site, Rel32Bytes(0xE8, site, t.vehicle)});
    return patches;
}

// The addresses made writable, in order: a CALL is written opcode first, then its
// displacement.
std::vector<uint32_t> WriteOrder(bool onFoot, bool vehicle) {
    std::vector<uint32_t> order;
    // Each CALL site is made writable twice: once at site for the opcode and once at site + 1 for
    // the displacement.
    auto call = [&](uint32_t site) { order.insert(order.end(), {site, site + 1}); };
    if (onFoot) {
        call(OnFootCameraSite);
        // The raw byte sites are made writable once each, in this fixed order, between the
        // dispatch CALL and the predicate CALLs.
        order.insert(order.end(),
                     {CameraNopSites[0], CameraByteSite, CameraNopSites[1], CameraNopSites[2]});
        for (uint32_t site : RotationPredicateSites) call(site);
        for (uint32_t site : AimPredicateSites) call(site);
        call(NoOperationSite);
    }
    if (vehicle)
        for (uint32_t site : VehicleCameraSites) call(site);
    return order;
}

class CameraHooksTest : public CameraTest {
protected:
    // Checks that the CALLs of each group written reach one routine inside the module, a
    // different one per group, and returns them.
    Targets CallTargets(bool onFoot, bool vehicle, HMODULE module) {
        // The group's target is the first site's. Every site must hold 0xE8 and reach that same
        // address, so sites must not be empty, because front() is read.
        auto groupTarget = [&](const std::vector<uint32_t>& sites) {
            const uint32_t target = Rel32Target(sites.front());
            for (uint32_t site : sites) {
                EXPECT_EQ(At<uint8_t>(site), 0xE8) << std::hex << site;
                EXPECT_EQ(Rel32Target(site), target) << std::hex << site;
            }
            EXPECT_TRUE(IsInsideModule(module, target)) << std::hex << target;
            return target;
        };
        Targets t{};
        // The set is filled only on foot. With the vehicle switch alone, the vehicle target is
        // checked against an empty set and any address passes that count.
        std::set<uint32_t> distinct;
        if (onFoot) {
            t.dispatch = groupTarget({OnFootCameraSite});
            t.rotation = groupTarget(GroupOf("RotationPredicate").sites);
            t.aim = groupTarget(GroupOf("AimPredicate").sites);
            t.noOperation = groupTarget({NoOperationSite});
            distinct.insert({t.dispatch, t.rotation, t.aim, t.noOperation});
            // Four entries means no two on-foot groups share a routine. Dispatch and noOperation
            // at one address, for example, would leave a size of 3.
            EXPECT_EQ(distinct.size(), 4u);
        }
        if (vehicle) {
            t.vehicle = groupTarget(GroupOf("VehicleCameraEntry").sites);
            EXPECT_EQ(distinct.count(t.vehicle), 0u);
        }
        return t;
    }

    // Keeps only the changed bytes that fall inside one of the sites. Bytes written by the
    // plug-in's other installers are therefore left out of the comparison.
    static ByteMap Within(const ByteMap& bytes, const std::vector<Site>& sites) {
        ByteMap inside;
        for (const auto& [address, value] : bytes)
            for (const Site& site : sites)
                if (address >= site.address && address < site.address + site.size)
                    inside[address] = value;
        return inside;
    }
};

struct Switches {
    bool onFoot, vehicle;
};
std::string Name(const Switches& s) {
    return std::string(s.onFoot ? "on foot" : "not on foot") +
           (s.vehicle ? ", in vehicles" : ", not in vehicles");
}
// All four combinations of the on-foot and vehicle switches, each run as its own row.
constexpr Switches AllSwitches[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// Both switches are written out explicitly as 1 or 0 in every row, so no row relies on a default.
const char* OnFootLine(const Switches& s) {
    return s.onFoot ? "bProcess_FollowPed=1" : "bProcess_FollowPed=0";
}
const char* VehicleLine(const Switches& s) {
    return s.vehicle ? "bProcess_FollowVeh=1" : "bProcess_FollowVeh=0";
}

TEST_F(CameraHooksTest, InstallerWritesExactlyItsTableForEachPairOfSwitches) {
    for (const Switches& s : AllSwitches) {
        const auto row = BeginRow(Name(s));
        const HostSnapshot before = SnapshotHost();
        // The seam is reset before each load, so the protect calls read below start from this
        // row's install.
        ResetSeam();
        LoadProbe({OnFootLine(s), VehicleLine(s)});
        const Targets t = CallTargets(s.onFoot, s.vehicle, probe->module());
        // Equality means every changed host byte is an expected patch and no expected patch is
        // missing.
        EXPECT_EQ(ChangedBytes(before), ExpectedChanges(before, CameraPatches(s.onFoot, s.vehicle, t)));
        std::vector<uint32_t> writable;
        // Only calls that make memory PAGE_EXECUTE_READWRITE are kept. Their addresses must match
        // WriteOrder in sequence, not merely as a set.
        for (const ProtectCall& call : Seam().protectCalls)
            if (call.newProtection == PAGE_EXECUTE_READWRITE) writable.push_back(call.address);
        EXPECT_EQ(writable, WriteOrder(s.onFoot, s.vehicle));
    }
}

TEST_F(CameraHooksTest, ThePlugInRegistersTheCameraHooksUnderTheirTwoSwitches) {
    for (const Switches& s : AllSwitches) {
        const auto row = BeginRow(Name(s));
        const HostSnapshot before = SnapshotHost();
        // Every other feature switch is turned off. The comparison still covers the camera hook
        // ranges of both switches, so a group switched off must leave its sites unchanged.
        LoadCameraPlugin({OnFootLine(s), VehicleLine(s), "bTorsoFix=0", "bForceAutoAim=0",
                          "bControlVehParts=0", "bNoAutoFoc=0", "bIVOnFootCamera=0",
                          "bIVVehicleCamera=0", "bDynamicFOV=0"});
        const Targets t = CallTargets(s.onFoot, s.vehicle, plugin->module());
        EXPECT_EQ(Within(ChangedBytes(before), CameraHookSites(true, true)),
                  ExpectedChanges(before, CameraPatches(s.onFoot, s.vehicle, t)));
    }
}

TEST_F(CameraHooksTest, OnFootDispatchFollowsTheAimFlag) {
    struct Case {
        uint8_t aiming;
        size_t sightLines, pivotRoutineCalls;
    };
    // The follow camera tests two lines of sight; the aiming camera three, with the
    // host's pivot routine between the last two; any other flag value skips the frame.
    for (const Case c : {Case{0, 2, 0}, Case{1, 3, 1}, Case{2, 0, 0}}) {
        const auto row = BeginRow(testing::Message() << "aim flag " << int(c.aiming));
        LoadProbe({"fFOV=70"});
        cam.target = &world.character->entity;
        camera.zoomStep = 2.0f;
        SetAimFlags(c.aiming, 0);
        CallLog().clear();
        // Two 0xAA bytes at the start of cam. A handled frame must clear them to 0, 0, which shows
        // the update reached that record.
        PokeBytes(Addr(&cam), {0xAA, 0xAA});
        // A full copy of the camera object, so the skipped frame (flag 2) can be shown to change
        // no byte of it.
        const std::vector<uint8_t> before = ReadBytes(Addr(&camera), sizeof(HostCameraObject));
        // Entered with target (1, 2, 3), heading 0.5 and the host's second cam record, as the
        // follow camera scene passes it.
        EnterCameraSite(OnFootCameraSite, {1.0f, 2.0f, 3.0f}, 0.5f, Addr(&camera.cams[1]));
        EXPECT_EQ(sightCalls.size(), c.sightLines);
        EXPECT_EQ(CamPivotRoutine::calls.size(), c.pivotRoutineCalls);
        // Flag values above 1 skip the frame entirely: the camera object stays byte for byte the
        // same and no call is logged.
        if (c.aiming > 1) {
            EXPECT_EQ(ReadBytes(Addr(&camera), sizeof(HostCameraObject)), before);
            EXPECT_TRUE(CallLog().empty());
        } else {
            EXPECT_EQ(ReadBytes(Addr(&cam), 2), (std::vector<uint8_t>{0, 0}));
            EXPECT_EQ(ReadBytes(Addr(&camera.cams[1]), 2), (std::vector<uint8_t>{0, 0}))
                << "the host's record is not the one updated";
        }
    }
}

TEST_F(CameraHooksTest, RotationPredicateAnswersWhetherTheCharacterFacesTheCamera) {
    struct Case {
        uint8_t controlLock, facesCamera, answer;
    };
    // Answer 1 only when the control lock byte is 0 and the facing flag is exactly 1. Lock 0x80 or
    // facing flag 2, for example, both give 0.
    const Case cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 0, 0}, {0, 2, 0}, {0x80, 1, 0}};
    for (const Case& c : cases) {
        const auto row = BeginRow(testing::Message() << "control lock " << int(c.controlLock)
                                                     << ", facing flag " << int(c.facesCamera));
        LoadProbe({});
        At<uint8_t>(HostControlLockAddress) = c.controlLock;
        SetAimFlags(0, c.facesCamera);
        for (uint32_t site : RotationPredicateSites) {
            // Only AL is checked. The routine must pop no argument bytes and must leave the FPU
            // stack depth as it found it.
            const SiteResult result = EnterHostSite(site, 0x9F6400, {});
            EXPECT_EQ(result.eax & 0xFF, c.answer) << std::hex << site;
            EXPECT_EQ(result.removedBytes(), 0u);
            EXPECT_EQ(result.fpuDepthChange(), 0);
        }
    }
}

TEST_F(CameraHooksTest, AimPredicateAnswersOnlyForAnUnlockedAimingCharacterInCamModeFour) {
    struct Case {
        const char* what;
        uint8_t controlLock, targetLock;
        int16_t mode;
        uint8_t aiming;
        int32_t state;
        uint8_t focusedRecord;
        uint8_t answer;
    };
    // Each row changes one condition from "all hold". Only that row and states 34 and 45 answer 1.
    // Mode 0x104 has 4 in its low byte yet answers 0, so the whole 16-bit mode is compared.
    const Case cases[] = {
        {"all hold", 0, 0, 4, 1, 0, 0, 1},
        {"control locked", 1, 0, 4, 1, 0, 0, 0},
        {"locked on", 0, 1, 4, 1, 0, 0, 0},
        {"lock byte 2", 0, 2, 4, 1, 0, 0, 0},  // only 0 is no lock
        {"cam mode 5", 0, 0, 5, 1, 0, 0, 0},
        {"cam mode 0x104", 0, 0, 0x104, 1, 0, 0, 0},
        {"not aiming", 0, 0, 4, 0, 0, 0, 0},
        {"state 24", 0, 0, 4, 1, 24, 0, 0},
        {"state 25", 0, 0, 4, 1, 25, 0, 0},
        {"state 32", 0, 0, 4, 1, 32, 0, 0},
        {"state 35", 0, 0, 4, 1, 35, 0, 0},
        {"state 44", 0, 0, 4, 1, 44, 0, 0},
        {"state 34", 0, 0, 4, 1, 34, 0, 1},
        {"state 45", 0, 0, 4, 1, 45, 0, 1},
        {"no focused character", 0, 0, 4, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.what);
        LoadProbe({});
        At<uint8_t>(HostControlLockAddress) = c.controlLock;
        world.character->targetLock = c.targetLock;
        cam.mode = c.mode;
        SetAimFlags(c.aiming, 0);
        world.character->state = c.state;
        // Setting this byte to 1 is the "no focused character" case, which must answer 0.
        At<uint8_t>(HostPlayerIndexAddress) = c.focusedRecord;
        for (uint32_t site : AimPredicateSites) {
            const SiteResult result = EnterHostSite(site, 0x9F6400, {});
            EXPECT_EQ(result.eax & 0xFF, c.answer) << std::hex << site;
            EXPECT_EQ(result.removedBytes(), 0u);
            EXPECT_EQ(result.fpuDepthChange(), 0);
        }
    }
}

// Loaded with no settings lines, the plug-in has not raised the aim flags. Even with cam mode 4
// set, both predicates answer 0 at every site.
TEST_F(CameraHooksTest, PlugInPredicatesAnswerZeroUntilTheAimFlagsAreRaised) {
    LoadCameraPlugin({});
    cam.mode = 4;
    for (uint32_t site : RotationPredicateSites) EXPECT_EQ(EnterHostSite(site, 0, {}).eax & 0xFF, 0u);
    for (uint32_t site : AimPredicateSites)
        EXPECT_EQ(EnterHostSite(site, 0x9F6400, {}).eax & 0xFF, 0u);
}

// The no-operation routine must pop nothing, keep the FPU depth, write no host byte and make no
// logged call.
TEST_F(CameraHooksTest, NoOperationChangesNothing) {
    LoadCameraPlugin({});
    const HostSnapshot before = SnapshotHost();
    CallLog().clear();
    const SiteResult result = EnterHostSite(NoOperationSite, 0x9F6400, {});
    EXPECT_EQ(result.removedBytes(), 0u);
    EXPECT_EQ(result.fpuDepthChange(), 0);
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(CallLog().empty());
}

}  // namespace
}  // namespace camtest
