/*
 * Holds the expected host patch table, meaning CALL and JMP redirect groups plus raw byte writes,
 * each tagged with the installer that writes it. From that table it derives two things: the bytes
 * a plug-in should leave at each site, and which installer owns a given host address.
 * RedirectGroups and ByteWrites are function-local statics built on first use. InstallerWriting
 * and IsWrittenBy search them in that order, then the controls page range. PatchesOf walks both
 * tables to build Patch records, checking through GoogleTest expectations that each group's sites
 * agree on one routine inside the module.
 */
#include "simulated_host/kelvora_sites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "camera_plugin/host/host_interface.h"
#include "simulated_host/plugin_loader.h"

namespace sim::kelvora {

// Built once on the first call and returned by reference, so callers may hold references across
// calls. TorsoStub is the only entry with opcode 0xE9 (JMP); every other group is reached through
// 0xE8 (CALL).
const std::vector<RedirectGroup>& RedirectGroups() {
    static const std::vector<RedirectGroup> groups = {
        {"OnFootCameraDispatch", 0xE8, {OnFootCameraSite}, "InstallCameraHooks"},
        {"RotationPredicate", 0xE8, SiteList(RotationPredicateSites), "InstallCameraHooks"},
        {"AimPredicate", 0xE8, SiteList(AimPredicateSites), "InstallCameraHooks"},
        {"NoOperation", 0xE8, {NoOperationSite}, "InstallCameraHooks"},
        {"VehicleCameraEntry", 0xE8, SiteList(VehicleCameraSites), "InstallCameraHooks"},
        {"AimingHook", 0xE8, {CameraStepSite}, "InstallAimingHook"},
        {"DrawCrosshair", 0xE8, {CrosshairSite}, "InstallCrosshair"},
        {"FireHeldOverride", 0xE8, SiteList(FireHeldSites), "InstallPadOverrides"},
        {"FirePressedOverride", 0xE8, SiteList(FirePressedSites), "InstallPadOverrides"},
        {"RightStickXOverride", 0xE8, SiteList(RightStickXSites), "InstallPadOverrides"},
        {"RightStickYOverride", 0xE8, SiteList(RightStickYSites), "InstallPadOverrides"},
        {"WalkAxisAOverride", 0xE8, SiteList(WalkAxisASites), "InstallPadOverrides"},
        {"WalkAxisBOverride", 0xE8, SiteList(WalkAxisBSites), "InstallPadOverrides"},
        {"PlayerUpdateHook", 0xE8, {CharacterUpdateSite}, "InstallPlayerUpdateHook"},
        {"TorsoStub", 0xE9, {TorsoRoutine}, "InstallTorsoFix"},
        {"AimGuardHook", 0xE8, {ReleaseLockSite}, "InstallAimGuardHook"},
    };
    return groups;
}

// Linear strcmp search by routine name. An unknown name records a non-fatal test failure and
// returns a default-built group with null names and no sites.
const RedirectGroup& GroupOf(const char* routine) {
    for (const RedirectGroup& group : RedirectGroups())
        if (std::strcmp(group.routine, routine) == 0) return group;
    ADD_FAILURE() << "no site group for " << routine;
    static const RedirectGroup none{};
    return none;
}

// The vector lengths matter: InstallerWriting treats each write as covering address up to address
// + bytes.size(). For example, the first NOP fill covers two bytes and the next two cover seven
// each.
const std::vector<ByteWrite>& ByteWrites() {
    static const std::vector<ByteWrite> writes = {
        {CameraNopSites[0], std::vector<uint8_t>(2, 0x90), "InstallCameraHooks"},
        {CameraNopSites[1], std::vector<uint8_t>(7, 0x90), "InstallCameraHooks"},
        {CameraNopSites[2], std::vector<uint8_t>(7, 0x90), "InstallCameraHooks"},
        {CameraByteSite, {0xFF}, "InstallCameraHooks"},
        {CrosshairByteA, {0x00}, "InstallCrosshair"},
        {CrosshairByteB, {0x00}, "InstallCrosshair"},
    };
    return writes;
}

// The search order settles overlaps. Redirect sites come first, each covering five bytes (opcode
// plus rel32), so OnFootCameraSite + 4 still maps to InstallCameraHooks. Byte writes come next,
// then the controls page range.
std::string InstallerWriting(uint32_t address) {
    for (const RedirectGroup& group : RedirectGroups())
        for (uint32_t site : group.sites)
            if (address >= site && address < site + 5) return group.installer;
    for (const ByteWrite& write : ByteWrites())
        if (address >= write.address && address < write.address + write.bytes.size())
            return write.installer;
    if (address >= HostControlsPageAddress && address < HostControlsPageAddress + ControlsPageSize)
        return "InstallControlsPage";
    // IsWrittenBy compares this sentinel like any installer name.
    return "no installer";
}

bool IsWrittenBy(uint32_t address, const std::vector<std::string>& installers) {
    return std::find(installers.begin(), installers.end(), InstallerWriting(address)) !=
           installers.end();
}

// An empty installers list selects every group and every byte write, as the lambda's first test
// shows.
std::vector<Patch> PatchesOf(HMODULE module, const std::vector<std::string>& installers) {
    auto wanted = [&](const char* installer) {
        return installers.empty() ||
               std::find(installers.begin(), installers.end(), installer) != installers.end();
    };
    std::vector<Patch> patches;
    std::map<uint32_t, const char*> routines;
    for (const RedirectGroup& group : RedirectGroups()) {
        if (!wanted(group.installer)) continue;
        // The routine is read from where the group's first site leads in host memory now, and
        // every other site of the group is checked against it.
        const uint32_t routine = Rel32Target(group.sites[0]);
        EXPECT_TRUE(IsInsideModule(module, routine))
            << group.routine << " leads to 0x" << std::hex << routine << ", not into the plug-in";
        // Maps each routine address to the group that first reached it. A failed emplace means
        // another group already leads there, and other->second names that group.
        const auto [other, added] = routines.emplace(routine, group.routine);
        EXPECT_TRUE(added) << group.routine << " shares its routine with " << other->second;
        for (uint32_t site : group.sites) {
            EXPECT_EQ(At<uint8_t>(site), group.opcode)
                << group.routine << " site 0x" << std::hex << site;
            EXPECT_EQ(Rel32Target(site), routine)
                << group.routine << " site 0x" << std::hex << site << " leads elsewhere";
            // Each patch re-encodes the group's opcode with the displacement from this very site,
            // so sites of one group get different bytes for the same target.
            patches.push_back({site, Rel32Bytes(group.opcode, site, routine)});
        }
    }
    // Byte writes are appended after all redirects and copied exactly as listed.
    for (const ByteWrite& write : ByteWrites())
        if (wanted(write.installer)) patches.push_back({write.address, write.bytes});
    return patches;
}

}  // namespace sim::kelvora
