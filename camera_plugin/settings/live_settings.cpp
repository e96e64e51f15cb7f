#include "camera_plugin/settings/live_settings.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "camera_plugin/settings/settings_description.h"
#include "camera_plugin/settings/settings_reader.h"
#include "camera_plugin/settings/settings_table.h"
#include "common/report_writer.h"

bool LiveSettingsWatched = false;

namespace {

// What a look sees of the file: whether it is there, and its last-write time and size.
struct FileStamp {
    bool present;
    FILETIME written;
    DWORD sizeLow, sizeHigh;
};

bool operator==(const FileStamp& a, const FileStamp& b) {
    if (a.present != b.present) return false;
    return !a.present ||
           (a.written.dwLowDateTime == b.written.dwLowDateTime &&
            a.written.dwHighDateTime == b.written.dwHighDateTime && a.sizeLow == b.sizeLow &&
            a.sizeHigh == b.sizeHigh);
}

// What keeps a saved file from being used; each is reported once for one state of the file.
enum class Problem { None, Gone, Unreadable, Utf16, NoSettings };

struct Watch {
    PathText path;
    DWORD lastLook;
    FileStamp inForce;  // the file the settings in force came from
    FileStamp seen;     // the file at the last look
    FileStamp reportedStamp;
    Problem reported;
    bool walkKeyInstalled;  // start-up's keyWalk gave a key: the walk key's hooks are in
};
Watch watch;

FileStamp StampOf(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileStamp{false, {}, 0, 0};
    return FileStamp{true, data.ftLastWriteTime, data.nFileSizeLow, data.nFileSizeHigh};
}

// "2026-12-13 10:21:05 iii_kelvora.ini: " with what follows.
void ReportEvent(StartupReport& report, const char* what) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ReportLine(report, "%04u-%02u-%02u %02u:%02u:%02u iii_kelvora.ini %s", now.wYear, now.wMonth,
               now.wDay, now.wHour, now.wMinute, now.wSecond, what);
}

// A file that cannot be used keeps every value in force; said once for each state of the
// file.
void ReportProblem(const FileStamp& stamp, Problem problem, const char* what) {
    if (watch.reported == problem && watch.reportedStamp == stamp) return;
    watch.reported = problem;
    watch.reportedStamp = stamp;
    if (!StartupReportWritten()) return;  // nothing to add to: no text is made
    StartupReport report;
    ReportEvent(report, what);
    AppendToStartupReport(report);
}

// Whether a record gives a walk key: whether the walk key's hooks are installed is decided
// at start, between a key and none.
bool GivesWalkKey(const SettingsRecord& record) {
    for (const SettingKey& key : SettingKeys)
        if (key.use == SettingUse::WalkKey && WalkKeyCode(record.*key.text) != 0) return true;
    return false;
}

// A value as the change list shows it. Two floats that print alike are shown in full, so
// that a change is never shown as "1 -> 1".
std::string ChangedValue(const SettingKey& key, const SettingsRecord& record,
                         const SettingsRecord& other) {
    std::string shown = ShownValue(key, record);
    if (key.kind == SettingKind::Float && shown == ShownValue(key, other)) {
        char text[32];
        FormatText(text, sizeof text, "%.9g", double(record.*key.number));
        shown = text;
    }
    return shown;
}

// The settings a new file gives, as if the game had started with it, except those that
// decide at start what is installed: they keep their values until the next start, and every
// save that gives another value says again that it needs a restart.
void TakeUp(const ParsedSettings& parsed) {
    SettingsRecord next = parsed.record;
    const bool walkKeyApplies = GivesWalkKey(next) == watch.walkKeyInstalled;
    StartupReport report;
    int changed = 0;
    for (const SettingKey& key : SettingKeys) {
        if (SameValue(key, next, Settings)) continue;
        const bool restart =
            key.use == SettingUse::AtStart || (key.use == SettingUse::WalkKey && !walkKeyApplies);
        if (changed++ == 0) ReportEvent(report, "was saved: settings taken up");
        ReportLine(report, "  %s: %s -> %s%s", key.key,
                   ChangedValue(key, Settings, next).c_str(),
                   ChangedValue(key, next, Settings).c_str(), restart ? ": needs a restart" : "");
        if (restart) CopyValue(key, Settings, next);
    }
    if (changed == 0) ReportEvent(report, "was saved: no setting changed");
    Settings = std::move(next);
    for (const SettingsWarning& warning : DescribeSettings(parsed).warnings)
        ReportLine(report, "  warning: %s", FormatSettingsWarning(warning).c_str());
    AppendToStartupReport(report);
}

void TakeUpFile(const FileStamp& stamp) {
    if (!stamp.present) {
        watch.inForce = stamp;
        ReportProblem(stamp, Problem::Gone, "is gone: the settings in force stay until it is back");
        return;
    }
    std::string text;
    uint64_t fileBytes = 0;
    if (const uint32_t error = ReadSettingsFileAt(watch.path, text, fileBytes)) {
        // Tried again at the next look: another program may hold it only for a moment.
        char what[200];
        FormatText(what, sizeof what,
                   "cannot be read (%s, Windows error %u): the settings in force stay; it is "
                   "read again once it can be",
                   error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                       ? "another program holds it"
                       : "it cannot be opened",
                   unsigned(error));
        ReportProblem(stamp, Problem::Unreadable, what);
        return;
    }
    watch.inForce = stamp;
    if (LooksLikeUtf16(text)) {
        ReportProblem(stamp, Problem::Utf16,
                      "was saved as UTF-16 (Notepad calls it \"Unicode\"), which the plug-in "
                      "cannot read: the settings in force stay. Save it again with Encoding "
                      "\"ANSI\"");
        return;
    }
    const ParsedSettings parsed = ParseSettings(std::move(text), fileBytes);
    if (parsed.file.entries.empty()) {
        // An editor that empties the file before writing it anew; or a file of comments only.
        ReportProblem(stamp, Problem::NoSettings,
                      "holds no settings (it is empty, or holds only comments): the settings "
                      "in force stay");
        return;
    }
    watch.reported = Problem::None;
    TakeUp(parsed);
}

}  // namespace

void WatchSettingsFile(const SettingsSource& source) {
    if (source.path.size() >= MAX_PATH) return;
    std::wcscpy(watch.path, source.path.c_str());
    watch.inForce = watch.seen = StampOf(watch.path);
    watch.reported = Problem::None;
    watch.walkKeyInstalled = GivesWalkKey(Settings);
    watch.lastLook = GetTickCount();
    LiveSettingsWatched = true;
}

void LookAtSettingsWhenDue() {
    // Unsigned difference: right across the clock's wrap after 49.7 days.
    const DWORD now = GetTickCount();
    if (now - watch.lastLook < LiveSettingsLookIntervalMs) return;
    watch.lastLook = now;
    const FileStamp stamp = StampOf(watch.path);
    if (stamp == watch.inForce) {
        watch.seen = stamp;
        return;
    }
    // Changed since the last look: an editor may still be writing it.
    if (!(stamp == watch.seen)) {
        watch.seen = stamp;
        return;
    }
    TakeUpFile(stamp);
}
