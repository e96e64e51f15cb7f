#include "common/site_journal.h"

#include <windows.h>

#include <cstring>

#include "common/host_range.h"
#include "common/startup_report.h"

SiteJournal Journal;
bool SiteJournalIsOpen = false;
bool FirstFrameCheckPending = false;

namespace {

char firstFrameReportPath[MAX_PATH];

uint32_t Shown(uint32_t size) { return size < JournalBytesShown ? size : JournalBytesShown; }

// The bytes at address, when they can be read.
bool ReadHostBytes(HostAddress address, uint32_t count, uint8_t* bytes) {
    if (!IsHostRangeAccessible(address, count, HostRangeAccess::Read)) return false;
    std::memcpy(bytes, reinterpret_cast<const void*>(uintptr_t(address)), count);
    return true;
}

// The module a CALL or JMP in these bytes leads into, when that is not the game itself;
// false when they hold none.
bool HolderOf(HostAddress site, const uint8_t* bytes, uint32_t size, char* holder,
              size_t room) {
    uint32_t target = 0;
    if (!Rel32Target(site, bytes, size, target) || InsideGameImage(target)) return false;
    if (!ModuleNameAt(target, holder, room))
        FormatText(holder, room, "code outside any module (0x%08X)", unsigned(target));
    return true;
}

}  // namespace

void OpenSiteJournal() {
    Journal.siteCount = 0;
    Journal.sitesNotListed = 0;
    Journal.groupCount = 0;
    SiteJournalIsOpen = true;
}

void CloseSiteJournal() { SiteJournalIsOpen = false; }

bool InstallGate(const char* name, bool installed, const char* whyNot) {
    if (SiteJournalIsOpen && Journal.groupCount < JournalGroupCapacity)
        Journal.groups[Journal.groupCount++] = {name, installed, installed ? nullptr : whyNot};
    return installed;
}

int JournalSiteBegin(HostAddress address, uint32_t size, SiteWrite kind) {
    if (Journal.siteCount == JournalSiteCapacity) {
        ++Journal.sitesNotListed;
        return -1;
    }
    JournalSite& site = Journal.sites[Journal.siteCount];
    site = JournalSite{};
    site.address = address;
    site.size = size;
    site.kind = kind;
    site.group = Journal.groupCount - 1;
    site.beforeReadable = ReadHostBytes(address, Shown(size), site.before);
    if (site.beforeReadable) HolderOf(address, site.before, size, site.holder, sizeof site.holder);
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
    if (site.written && site.protectionRefused == ProtectionRefusedAll)
        add(" (protection not changed; the page was writable already)");
    else if (site.written && site.protectionRefused == ProtectionRefusedDisplacement)
        add(" (protection changed for the opcode byte, not for the displacement, whose page "
            "was writable already)");
    else if (site.written && site.protectionRefused == ProtectionRefusedOpcode)
        add(" (protection changed for the displacement, not for the opcode byte, whose page "
            "was writable already)");
    if (site.holder[0]) add("  held by %s before: its hook is replaced", site.holder);
}

bool Rel32Target(HostAddress site, const uint8_t* bytes, uint32_t size, uint32_t& target) {
    if (size < 5 || (bytes[0] != 0xE8 && bytes[0] != 0xE9)) return false;
    uint32_t displacement;
    std::memcpy(&displacement, bytes + 1, 4);
    target = site + 5 + displacement;
    return true;
}

bool ModuleNameAt(uint32_t address, char* name, size_t size) {
    HMODULE module = nullptr;
    char path[MAX_PATH];
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(uintptr_t(address)), &module) ||
        module == nullptr || !ModulePath(module, path))
        return false;
    FormatText(name, size, "%s", FileNameOf(path));
    return true;
}

bool InsideGameImage(uint32_t address) {
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    if (base == nullptr) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const uint32_t start = uint32_t(uintptr_t(base));
    return address >= start && address - start < nt->OptionalHeader.SizeOfImage;
}

void ArmFirstFrameCheck(const char* reportPath) {
    FormatText(firstFrameReportPath, sizeof firstFrameReportPath, "%s", reportPath);
    FirstFrameCheckPending = true;
}

void CheckSitesNow() {
    FirstFrameCheckPending = false;
    StartupReport findings;
    int checked = 0;
    for (int i = 0; i < Journal.siteCount; ++i) {
        const JournalSite& site = Journal.sites[i];
        if (!site.written) continue;
        ++checked;
        const uint32_t shown = Shown(site.size);
        uint8_t now[JournalBytesShown];
        if (!ReadHostBytes(site.address, shown, now)) {
            ReportLine(findings, "first frame: 0x%06X can no longer be read",
                       unsigned(site.address));
            continue;
        }
        if (std::memcmp(now, site.after, shown) == 0) continue;
        char bytes[3 * JournalBytesShown + 1], holder[ModuleNameRoom] = "";
        FormatHexBytes(bytes, sizeof bytes, now, shown);
        const bool held = HolderOf(site.address, now, site.size, holder, sizeof holder);
        ReportLine(findings, "first frame: 0x%06X was taken over after start-up: it now holds %s%s%s",
                   unsigned(site.address), bytes, held ? ", held by " : "", held ? holder : "");
    }
    if (findings.length == 0)
        ReportLine(findings, "first frame: all %d sites still hold what the plug-in wrote", checked);
    AppendReportFile(firstFrameReportPath, findings);
    ReleaseReport(findings);
}
