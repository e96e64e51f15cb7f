/*
 * Builds the start-up report in one heap buffer that grows by doubling, appends printf-style lines
 * with CRLF ends, and writes it through kernel32 to a .log file named after the module. ReportLine
 * and FormatText both format through FormatInto, which keeps the output of msvcrt's _vsnprintf
 * ended. The path helpers (ModulePath, ReportPathFor, GameRelativePath, FileNameOf) supply the
 * heading and the file name. FinishStartupReport is the last call on a report: it writes the file,
 * may arm the first-frame check, and always frees the buffer.
 */
#include "common/startup_report.h"

#include <cstdarg>
#include <stdio.h>
#include <cstdlib>
#include <cstring>

#include "common/site_journal.h"

namespace {

// Room for the text and a line of up to extra bytes; false when the heap has none.
bool Reserve(StartupReport& report, size_t extra) {
    // When the text and extra already fit, nothing changes; otherwise the capacity starts at 4096
    // and doubles until both fit, so length 4000 and extra 514 give 8192.
    if (report.length + extra <= report.capacity) return true;
    size_t capacity = report.capacity ? report.capacity : 4096;
    while (capacity < report.length + extra) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(report.text, capacity));
    // On failure the old buffer and capacity stay, so the text so far is kept and only the
    // caller's line is lost.
    if (grown == nullptr) return false;
    report.text = grown;
    report.capacity = capacity;
    return true;
}

// Upper-cases ASCII letters and turns a forward slash into a backslash, so a folder prefix matches
// whatever case or slash the two paths use.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c == '/' ? '\\' : c; }

// The handle is closed whether or not the write succeeds; the result is true only when every byte
// was written.
bool WriteAll(HANDLE file, const StartupReport& report) {
    DWORD written = 0;
    const bool ok = WriteFile(file, report.text, DWORD(report.length), &written, nullptr) &&
                    written == report.length;
    CloseHandle(file);
    return ok;
}

}  // namespace

namespace {

// _vsnprintf from msvcrt: -1 when the text does not fit, and then no terminating NUL.
int FormatInto(char* text, size_t size, const char* format, va_list arguments) {
    const int length = _vsnprintf(text, size, format, arguments);
    // Forces an end even when the text was cut, so for any size of at least one the buffer is a C
    // string.
    if (size > 0) text[size - 1] = '\0';
    return length;
}

}  // namespace

void FormatText(char* text, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatInto(text, size, format, arguments);
    va_end(arguments);
}

void ReportLine(StartupReport& report, const char* format, ...) {
    // Room for the longest line the plug-ins write, and more for a long settings value.
    for (size_t room = 512; room <= 65536; room *= 4) {
        // The two extra bytes hold the CRLF, which overwrites the NUL that FormatInto leaves at
        // line[length]; the report text as a whole is never NUL-terminated, and only length
        // counts.
        if (!Reserve(report, room + 2)) return;
        char* line = report.text + report.length;
        va_list arguments;
        va_start(arguments, format);
        const int length = FormatInto(line, room, format, arguments);
        va_end(arguments);
        // A cut line is retried with four times the room, trying 512, 2048, 8192 and 32768 bytes;
        // a line too long for all of them is dropped without trace.
        if (length < 0 || size_t(length) >= room) continue;
        // With a signed char, bytes 0x80 and up are negative and so caught by the first test,
        // along with control characters and DEL.
        for (int i = 0; i < length; ++i)
            if (line[i] < 0x20 || line[i] > 0x7E) line[i] = '?';
        std::memcpy(line + length, "\r\n", 2);
        report.length += size_t(length) + 2;
        return;
    }
}

void ReportHeading(StartupReport& report, HMODULE self, const char* name, const char* what) {
    char plugin[MAX_PATH], game[MAX_PATH];
    ModulePath(self, plugin);
    ModulePath(nullptr, game);
    ReportLine(report, "%s %s (%s), %s, in %s", name, KELVORA_VERSION, what,
               GameRelativePath(plugin), FileNameOf(game));
}

void FinishStartupReport(StartupReport& report, HMODULE self, bool checkFirstFrame) {
    char path[MAX_PATH];
    // The first-frame check is armed only when the file was written, so its findings always have a
    // report to go to.
    if (ReportPathFor(self, path) && WriteReportFile(path, report) && checkFirstFrame)
        ArmFirstFrameCheck(path);
    ReleaseReport(report);
}

void FormatSignature(char* text, size_t size, bool readable, uint32_t value) {
    // Splits value least significant byte first, the order it lies in memory: 0x11223344 shows as
    // "44 33 22 11".
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    if (readable)
        FormatHexBytes(text, size, bytes, 4);
    else
        FormatText(text, size, "unreadable");
}

void ReleaseReport(StartupReport& report) {
    std::free(report.text);
    // Resets length and capacity along with the pointer, so the next Reserve allocates afresh.
    report = StartupReport{};
}

bool ModulePath(HMODULE module, char (&path)[MAX_PATH]) {
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    // A full buffer means the path was cut.
    if (length == 0 || length >= MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    path[length] = '\0';
    return true;
}

bool ReportPathFor(HMODULE module, char (&path)[MAX_PATH]) {
    if (!ModulePath(module, path)) return false;
    // Only the file name is searched for a dot, so a dot in a folder name is left alone:
    // scripts\gps.asi becomes scripts\gps.log, and a name without a dot gets .log appended.
    char* name = const_cast<char*>(FileNameOf(path));
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    // The four characters of ".log" and the end must still fit in MAX_PATH.
    if (std::strlen(path) + 4 >= MAX_PATH) return false;
    std::strcat(path, ".log");
    return true;
}

bool WriteReportFile(const char* path, const StartupReport& report) {
    // CREATE_ALWAYS truncates an earlier report, and FILE_SHARE_READ lets others read the file
    // while it is open.
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return WriteAll(file, report);
}

bool AppendReportFile(const char* path, const StartupReport& report) {
    // OPEN_EXISTING makes this fail when the file is gone, and FILE_APPEND_DATA puts every write
    // at the end.
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return WriteAll(file, report);
}

const char* GameRelativePath(const char* path) {
    char game[MAX_PATH];
    if (!ModulePath(nullptr, game)) return path;
    // For C:\Games\GTA3\gta3.exe this is 14, and C:\games\gta3\scripts\gps.asi comes back as
    // scripts\gps.asi; the result points into path.
    const size_t folderLength = size_t(FileNameOf(game) - game);  // with its backslash
    // A path no longer than the folder, or a game path without a folder, is returned whole.
    if (folderLength == 0 || std::strlen(path) <= folderLength) return path;
    for (size_t i = 0; i < folderLength; ++i)
        if (FoldCase(path[i]) != FoldCase(game[i])) return path;
    return path + folderLength;
}

const char* FileNameOf(const char* path) {
    const char* name = path;
    // The last slash of either kind wins; a path without one is its own name, and one ending in a
    // slash gives an empty name.
    for (const char* at = path; *at; ++at)
        if (*at == '\\' || *at == '/') name = at + 1;
    return name;
}

void FormatHexBytes(char* text, size_t size, const uint8_t* bytes, uint32_t count) {
    static const char Digits[] = "0123456789ABCDEF";
    size_t used = 0;
    // The test used + 3 < size keeps room for a space, two digits and the end: four bytes need 12
    // bytes, and with 11 only three bytes are shown.
    for (uint32_t i = 0; i < count && used + 3 < size; ++i) {
        if (i) text[used++] = ' ';
        text[used++] = Digits[bytes[i] >> 4];
        text[used++] = Digits[bytes[i] & 15];
    }
    text[used] = '\0';
}
