/*
 * Keeps a journal of the plug-in's writes into the game's code. For each site it records the bytes
 * before and after, whether the page's protection had to change, and which other module a CALL or
 * JMP already there led into. Calls go in this order: OpenSiteJournal, InstallGate before each
 * group of sites, JournalSiteBegin and JournalSiteEnd around each write, then CloseSiteJournal.
 * The report functions read the same global Journal. ArmFirstFrameCheck raises
 * FirstFrameCheckPending; CheckSitesNow clears it, compares the written sites again and appends
 * its findings to the report already on disk.
 */
#include "common/site_journal.h"

#include <windows.h>

#include <cstring>

#include "common/host_memory.h"
#include "common/host_range.h"
#include "common/loaded_modules.h"

SiteJournal Journal;
bool SiteJournalIsOpen = false;
bool FirstFrameCheckPending = false;

namespace {

// The plug-in's own module, set by OpenSiteJournal; HolderOf and CheckSitesNow use it to tell
// other copies from this one.
HMODULE journalOwner;

uint32_t Shown(uint32_t size) { return size < JournalBytesShown ? size : JournalBytesShown; }

// The bytes at address, when they can be read.
bool ReadHostBytes(HostAddress address, uint32_t count, uint8_t* bytes) {
    // Probing first keeps memcpy from faulting on an address this process does not map.
    if (!IsHostRangeAccessible(address, count, HostRangeAccess::Read)) return false;
    std::memcpy(bytes, reinterpret_cast<const void*>(uintptr_t(address)), count);
    return true;
}

// The module that holds address, and its file name as the report shows it
// ("widescreen.asi"); false when none does.
bool ModuleAt(uint32_t address, HMODULE& module, char* name, size_t size) {
    module = nullptr;
    PathText path;
    // FROM_ADDRESS finds the module whose image holds the address; UNCHANGED_REFCOUNT takes no
    // reference, so nothing has to be freed later.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(uintptr_t(address)), &module) ||
        module == nullptr || !ModulePath(module, path)) {
        module = nullptr;
        return false;
    }
    ShownPath(FileNameOf(path), name, size);
    return true;
}

// A CALL or JMP at the start of these bytes that leads outside the game.
struct Holder {
    HMODULE module;  // null for code outside any module
    bool otherCopy;  // another copy of this plug-in
};

// The module a CALL or JMP in these bytes leads into, when that is not the game itself;
// false when they hold none.
bool HolderOf(HostAddress site, const uint8_t* bytes, uint32_t size, char* name, size_t room,
              Holder& holder) {
    uint32_t target = 0;
    // Only a target outside the game's image counts: a jump from one place in the game to another
    // is the game's own code.
    if (!Rel32Target(site, bytes, size, target) || InsideGameImage(target)) return false;
    holder = Holder{nullptr, false};
    if (!ModuleAt(target, holder.module, name, room))
        FormatText(name, room, "code outside any module (0x%08X)", unsigned(target));
    // IsOtherCopy answers false for a null module, so code outside any module is never taken for
    // the other copy.
    holder.otherCopy = IsOtherCopy(journalOwner, holder.module);
    return true;
}

// "0x459A7C, 0x459A54, ..." of the sites that pass the test, into line; their count.
template <class Test>
int AddressList(StartupReport& line, Test test) {
    int count = 0;
    for (int i = 0; i < Journal.siteCount; ++i) {
        if (!test(Journal.sites[i])) continue;
        char text[16];
        FormatText(text, sizeof text, "%s0x%06X", count++ ? ", " : "",
                   unsigned(Journal.sites[i].address));
        // ReportLine supplies the '?' cleaning and the heap growth. The two CRLF bytes it adds are
        // taken back, so the list stays one unterminated run that callers print with %.*s and its
        // length.
        ReportLine(line, "%s", text);
        line.length -= 2;  // one line: no line end between the addresses
    }
    return count;
}

}  // namespace

void OpenSiteJournal(void* self) {
    journalOwner = static_cast<HMODULE>(self);
    Journal.siteCount = 0;
    Journal.sitesNotListed = 0;
    Journal.groupCount = 0;
    SiteJournalIsOpen = true;
}

void CloseSiteJournal() { SiteJournalIsOpen = false; }

bool InstallGate(const char* name, bool installed, const char* whyNotSubject,
                 const char* whyNot) {
    // Past JournalGroupCapacity a group goes unrecorded, but installed is still returned unchanged
    // to the caller; the reasons are kept only for a group that was not installed.
    if (SiteJournalIsOpen && Journal.groupCount < JournalGroupCapacity)
        Journal.groups[Journal.groupCount++] = {name, installed, installed ? nullptr : whyNotSubject,
                                                installed ? nullptr : whyNot};
    return installed;
}

int JournalSiteBegin(HostAddress address, uint32_t size, SiteWrite kind) {
    // A full journal counts the site in sitesNotListed and returns -1, which makes JournalSiteEnd
    // do nothing.
    if (Journal.siteCount == JournalSiteCapacity) {
        ++Journal.sitesNotListed;
        return -1;
    }
    JournalSite& site = Journal.sites[Journal.siteCount];
    site = JournalSite{};
    site.address = address;
    site.size = size;
    site.kind = kind;
    // The site belongs to the latest gate; before any gate the value is -1.
    site.group = Journal.groupCount - 1;
    site.beforeReadable = ReadHostBytes(address, Shown(size), site.before);
    Holder holder;
    // The holder is looked for in the bytes from before the write, so it names whatever held the
    // site before this plug-in.
    if (site.beforeReadable &&
        HolderOf(address, site.before, size, site.holder, sizeof site.holder, holder)) {
        site.holderModule = holder.module;
        site.heldByOtherCopy = holder.otherCopy;
    }
    return Journal.siteCount++;
}

void JournalSiteEnd(int entry, uint8_t protectionRefused, bool written) {
    if (entry < 0) return;
    JournalSite& site = Journal.sites[entry];
    site.protectionRefused = protectionRefused;
    site.written = written;
    ReadHostBytes(site.address, Shown(site.size), site.after);
}

void DescribeJournalSite(const JournalSite& site, char* text, size_t size) {
    const uint32_t shown = Shown(site.size);
    const char* more = site.size > shown ? " ..." : "";
    char before[3 * JournalBytesShown + 1], after[3 * JournalBytesShown + 1], length[24] = "";
    FormatHexBytes(before, sizeof before, site.before, shown);
    FormatHexBytes(after, sizeof after, site.after, shown);
    if (site.size > shown) FormatText(length, sizeof length, "%u bytes: ", unsigned(site.size));
    FormatText(text, size, "0x%06X  %s%s%s", unsigned(site.address), length,
               site.beforeReadable ? before : "unreadable", site.beforeReadable ? more : "");
    // add appends to the text already built. A site marked written shows its new bytes. A site not
    // marked written whose bytes still changed is reported as partly written. An unchanged or
    // unreadable site is reported as not written.
    auto add = [&](const char* format, auto... values) {
        const size_t used = std::strlen(text);
        FormatText(text + used, size - used, format, values...);
    };
    if (site.written)
        add(" -> %s%s", after, more);
    else if (site.beforeReadable && std::memcmp(site.before, site.after, shown) != 0)
        add(" -> %s%s (partly written: the protection of the rest could not be changed)", after,
            more);
    else
        add(" -> not written: the page's protection could not be changed");
    // protectionRefused tells which part's protection was left alone because its page was already
    // writable, so these notes follow only a write.
    if (site.written && site.protectionRefused == ProtectionRefusedAll)
        add(" (protection not changed; the page was writable already)");
    else if (site.written && site.protectionRefused == ProtectionRefusedDisplacement)
        add(" (protection changed for the opcode byte, not for the displacement, whose page "
            "was writable already)");
    else if (site.written && site.protectionRefused == ProtectionRefusedOpcode)
        add(" (protection changed for the displacement, not for the opcode byte, whose page "
            "was writable already)");
    // A holder that is the other copy is left out here; ReportSitesOfOtherCopy lists those sites
    // on one line.
    if (site.holder[0] && !site.heldByOtherCopy)
        add("  held by %s before: its hook is replaced", site.holder);
}

void ReportSitesOfOtherCopy(StartupReport& report) {
    StartupReport list;
    const int count = AddressList(list, [](const JournalSite& site) { return site.heldByOtherCopy; });
    if (count > 0)
        ReportLine(report, "%d sites held by the other copy before, now this copy's: %.*s", count,
                   int(list.length), list.text);
    ReleaseReport(list);
}

void ReportOtherCopy(StartupReport& report, void* self) {
    PathText other, own;
    bool found = false;
    // A journalled site held by the other copy gives its module directly; failing that, the game
    // folders are searched.
    for (int i = 0; i < Journal.siteCount && !found; ++i)
        if (Journal.sites[i].heldByOtherCopy)
            found = ModulePath(static_cast<HMODULE>(Journal.sites[i].holderModule), other);
    if (!found && !FindOtherCopy(static_cast<HMODULE>(self), other)) return;
    ModulePath(static_cast<HMODULE>(self), own);
    // Keep the copy the zip put there: named as released, in scripts\ if both are.
    const bool keepOwn = KeptCopyIsFirst(own, other, static_cast<HMODULE>(self));
    char shown[MAX_PATH], deleted[MAX_PATH], kept[MAX_PATH];
    ShownPath(other, shown, sizeof shown);
    ShownPath(keepOwn ? other : own, deleted, sizeof deleted);
    ShownPath(keepOwn ? own : other, kept, sizeof kept);
    ReportWarning(report, "another copy of this plug-in is loaded: %s. Two copies patch the "
                          "same places of the game: delete %s and keep %s", shown, deleted, kept);
}

bool InsideGameImage(uint32_t address) {
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    if (base == nullptr) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const uint32_t start = uint32_t(uintptr_t(base));
    // Because address >= start is tested first, the subtraction cannot wrap: with base 0x400000
    // and size 0x200000, 0x5FFFFF is inside and 0x600000 is not.
    return address >= start && address - start < nt->OptionalHeader.SizeOfImage;
}

void ArmFirstFrameCheck() { FirstFrameCheckPending = true; }

void CheckSitesNow() {
    FirstFrameCheckPending = false;
    StartupReport findings;
    int checked = 0, taken = 0;
    HMODULE otherCopy = nullptr;
    bool takenByOtherCopy[JournalSiteCapacity] = {};
    for (int i = 0; i < Journal.siteCount; ++i) {
        const JournalSite& site = Journal.sites[i];
        if (!site.written) continue;
        ++checked;
        const uint32_t shown = Shown(site.size);
        uint8_t now[JournalBytesShown];
        if (!ReadHostBytes(site.address, shown, now)) {
            ReportLine(findings, "first frame: 0x%06X can no longer be read",
                       unsigned(site.address));
            ++taken;
            continue;
        }
        if (std::memcmp(now, site.after, shown) == 0) continue;
        ++taken;
        char bytes[3 * JournalBytesShown + 1], name[ModuleNameRoom] = "";
        FormatHexBytes(bytes, sizeof bytes, now, shown);
        Holder holder{nullptr, false};
        // The holder is looked up in the bytes there now, to name whatever took the site.
        const bool held = HolderOf(site.address, now, site.size, name, sizeof name, holder);
        // Another copy of the plug-in takes every site: one line for all of them.
        if (held && holder.otherCopy) {
            takenByOtherCopy[i] = true;
            // Only one module is kept; when more than one copy took sites, the last one met is
            // named.
            otherCopy = holder.module;
            continue;
        }
        ReportLine(findings, "first frame: 0x%06X was taken over after start-up: it now holds %s%s%s",
                   unsigned(site.address), bytes, held ? ", held by " : "", held ? name : "");
    }
    if (otherCopy != nullptr) {
        PathText path;
        char shown[MAX_PATH] = "";
        if (ModulePath(otherCopy, path)) ShownPath(path, shown, sizeof shown);
        StartupReport list;
        const int count = AddressList(list, [&](const JournalSite& site) {
            // AddressList passes references into Journal.sites, so the pointer difference is the
            // site's index into takenByOtherCopy.
            return takenByOtherCopy[&site - Journal.sites];
        });
        ReportLine(findings, "first frame: another copy of this plug-in, %s, took over %d sites "
                             "after start-up: %.*s", shown, count, int(list.length), list.text);
        ReleaseReport(list);
    }
    if (taken == 0)
        ReportLine(findings, "first frame: all %d sites still hold what the plug-in wrote", checked);
    // The module list is written again at this check, so files loaded since start-up appear too.
    ReportGameFolderModules(findings, journalOwner, "first frame: ");
    // Nothing reaches disk when no start-up report was written, and findings is freed either way.
    AppendToStartupReport(findings);
}
