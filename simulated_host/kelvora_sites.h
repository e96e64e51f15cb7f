// The camera plug-in's host sites, written out once, from the host's tables and
// independently of the plug-in, for every test that enters, watches or checks them: a wrong
// address in the plug-in shows up as a site left unwritten or a call that never arrives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulated_host/host_memory.h"

namespace sim::kelvora {

// The build probe: the four bytes EC 48 55 B8 at one of six addresses, tried in this order
// (the first is build 1.0, the second 1.1).
constexpr uint32_t BuildSignature = 0xB85548EC;
constexpr uint32_t BuildProbeAddresses[] = {0x5C1E75, 0x5C2135, 0x5C6FD5,
                                            0x667BF5, 0x667C45, 0x666BA5};
constexpr uint32_t Build10SignatureAt = BuildProbeAddresses[0];
constexpr uint32_t Build11SignatureAt = BuildProbeAddresses[1];

// CALL sites, by the routine of the plug-in they reach.
constexpr uint32_t OnFootCameraSite = 0x459A7C;
constexpr uint32_t VehicleCameraSites[] = {0x459A54, 0x459B36, 0x459A16};
constexpr uint32_t RotationPredicateSites[] = {0x4F2685, 0x469292, 0x4C7673,
                                               0x4F03D5, 0x4D76CE, 0x45DB98};
constexpr uint32_t AimPredicateSites[] = {0x4E6562, 0x55D88B, 0x560C25};
constexpr uint32_t NoOperationSite = 0x468E46;
constexpr uint32_t CameraStepSite = 0x46D500;  // the aiming hook
constexpr uint32_t CrosshairSite = 0x505EA9;
constexpr uint32_t FireHeldSites[] = {0x4F203A, 0x4F20AB};
constexpr uint32_t FirePressedSites[] = {0x4F20DB, 0x4F2086};
constexpr uint32_t RightStickXSites[] = {0x45A1C8, 0x45AF7A, 0x46007A, 0x468E5D};
constexpr uint32_t RightStickYSites[] = {0x45A1E8, 0x45AF9A, 0x46009A, 0x468E71};
constexpr uint32_t WalkAxisASites[] = {0x493CEA, 0x4F13E2, 0x487ED6, 0x4CA5CF, 0x468EA4,
                                       0x493C8A, 0x4F1987, 0x4CA779, 0x487E51, 0x493D4A,
                                       0x493C2A, 0x4F3226, 0x4F181D, 0x4C791A};
constexpr uint32_t WalkAxisBSites[] = {0x4F3246, 0x4C7938, 0x4F1832, 0x4F13F8,
                                       0x4CA5F3, 0x468EBC, 0x4CA7A0, 0x4F199D};
constexpr uint32_t CharacterUpdateSite = 0x4E72FC;
constexpr uint32_t ReleaseLockSite = 0x4F22A0;
// A JMP at the start of a host routine.
constexpr uint32_t TorsoRoutine = 0x4EDDB0;

// Bytes written at start-up.
constexpr uint32_t CameraNopSites[] = {0x459A65, 0x469226, 0x469260};  // 2, 7 and 7 NOPs
constexpr uint32_t CameraByteSite = 0x4F1F74;                           // 0xFF
constexpr uint32_t CrosshairByteA = 0x50554D;                           // 0
constexpr uint32_t CrosshairByteB = 0x505628;                           // 0
constexpr uint32_t ControlsPageSite = 0x614E3C;  // the controls page record
constexpr uint32_t ControlsPageSize = 388;

// The branch bytes every aiming pass rewrites.
constexpr uint32_t MouseAimBranchA = 0x468D09;
constexpr uint32_t MouseAimBranchB = 0x468D92;
constexpr uint32_t AimingBranch = 0x4D73DC;

// Every CALL and JMP the plug-in writes with every option on, grouped by the routine they
// reach, with the installer that writes them.
struct RedirectGroup {
    const char* routine;
    uint8_t opcode;  // 0xE8 CALL, 0xE9 JMP
    std::vector<uint32_t> sites;
    const char* installer;
};
const std::vector<RedirectGroup>& RedirectGroups();
// The group of a routine by its name.
const RedirectGroup& GroupOf(const char* routine);

// Every other write at start-up (NOP fills and single bytes), the controls page aside.
struct ByteWrite {
    uint32_t address;
    std::vector<uint8_t> bytes;
    const char* installer;
};
const std::vector<ByteWrite>& ByteWrites();

// The installer that writes the host byte at address, or "no installer".
std::string InstallerWriting(uint32_t address);

// The patches of these installers (all when the list is empty), each CALL and JMP aimed
// where the site leads now; a group's sites must all lead to one routine inside module,
// and no two groups to the same one (failures name the group).
std::vector<Patch> PatchesOf(HMODULE module, const std::vector<std::string>& installers = {});
// Whether address lies in one of the sites or bytes the given installers write.
bool IsWrittenBy(uint32_t address, const std::vector<std::string>& installers);

template <size_t N>
std::vector<uint32_t> SiteList(const uint32_t (&sites)[N]) {
    return {sites, sites + N};
}

}  // namespace sim::kelvora
