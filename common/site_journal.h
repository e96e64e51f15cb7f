// The plug-in's own record of the host sites it wrote at start-up, for its start-up report:
// what each site held before (and which other module a replaced CALL or JMP led into), what
// it holds now, and whether the write could be made. The journal is open only while the
// plug-in attaches; writes made later (the aiming hook's branch bytes) are not recorded.
// After the report, the first frame checks once that every site the plug-in wrote still
// holds what it wrote, so that a mod loaded later that takes one over is named.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/host_types.h"

struct StartupReport;

enum class SiteWrite : uint8_t { Call, Jump, Nops, Bytes };

// Which protection changes of a site's write Windows refused. A CALL or JMP is written in two
// parts, the opcode byte and then the displacement, each under its own change; any other
// write is one part (ProtectionRefusedAll or none).
enum ProtectionRefusal : uint8_t {
    ProtectionRefusedNone = 0,
    ProtectionRefusedOpcode = 1,
    ProtectionRefusedDisplacement = 2,
    ProtectionRefusedAll = 3,
};

constexpr uint32_t JournalBytesShown = 8;
constexpr int JournalSiteCapacity = 96;
constexpr int JournalGroupCapacity = 32;
constexpr size_t ModuleNameRoom = 80;

struct JournalSite {
    HostAddress address;
    uint32_t size;
    SiteWrite kind;
    int group;                          // index into the groups; -1 for none
    bool beforeReadable;
    uint8_t protectionRefused;          // ProtectionRefusal bits
    bool written;
    uint8_t before[JournalBytesShown];  // the first bytes, up to JournalBytesShown
    uint8_t after[JournalBytesShown];
    char holder[ModuleNameRoom];        // a CALL or JMP there before led into this other module
    void* holderModule;                 // that module's handle; null for none
    bool heldByOtherCopy;               // that module is another copy of this plug-in
};

// One installer, or one part of one, with whether it was installed and why not.
struct JournalGroup {
    const char* name;
    bool installed;
    // Why not, in two parts: what it is about (a setting's key) and what is said of it
    // ("bProcess_FollowPed" and " is off"); null when installed.
    const char* whyNotSubject;
    const char* whyNot;
};

struct SiteJournal {
    JournalSite sites[JournalSiteCapacity];
    int siteCount;
    int sitesNotListed;  // written after the journal was full
    JournalGroup groups[JournalGroupCapacity];
    int groupCount;
};

extern SiteJournal Journal;
extern bool SiteJournalIsOpen;

// Opens the journal for the writes of process attach of the plug-in whose module handle is
// self; CloseSiteJournal ends it.
void OpenSiteJournal(void* self);
void CloseSiteJournal();

// Starts a group of sites and returns installed, so that an installer reads
//   if (!InstallGate("walk key", code != 0, "keyWalk", " gives no key code")) return;
bool InstallGate(const char* name, bool installed, const char* whyNotSubject = nullptr,
                 const char* whyNot = nullptr);

// Called by the write primitives around one site while the journal is open: Begin notes
// the bytes before (when readable) and returns the entry (-1 when the journal is full).
int JournalSiteBegin(HostAddress address, uint32_t size, SiteWrite kind);
void JournalSiteEnd(int entry, uint8_t protectionRefused, bool written);

// The report's text for one site: address, bytes before and after, and what is notable.
// A site that another copy of the plug-in held is not remarked on here: one line lists them
// all (ReportSitesOfOtherCopy).
void DescribeJournalSite(const JournalSite& site, char* text, size_t size);
// One line with the sites another copy of this plug-in held before; nothing when none.
void ReportSitesOfOtherCopy(StartupReport& report);
// "another copy of this plug-in is loaded: ..." when another copy of the plug-in self holds
// one of the sites written or lies in the game folder or its scripts\ folder.
void ReportOtherCopy(StartupReport& report, void* self);

// True when address lies inside the game's executable image.
bool InsideGameImage(uint32_t address);

// The first frame's check: each plug-in entry that the host calls every frame starts with
// CheckSitesOnFirstFrame(); only the first call does any work. ArmFirstFrameCheck makes it
// add its findings to the start-up report (AppendToStartupReport), and the ASI and DLL files
// that other mods loaded meanwhile.
extern bool FirstFrameCheckPending;
void ArmFirstFrameCheck();
void CheckSitesNow();
inline void CheckSitesOnFirstFrame() {
    if (FirstFrameCheckPending) CheckSitesNow();
}
