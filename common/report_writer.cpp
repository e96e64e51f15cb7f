/*
 * Builds a start-up report in one growing heap buffer and writes it beside the plug-in with
 * kernel32 file calls. The buffer is counted by length, not NUL-terminated, and ReleaseReport must
 * free it. FinishStartupReport writes the report, frees it and remembers the file's path, which
 * AppendToStartupReport later uses to add lines. The path and formatting helpers serve both the
 * report and its callers.
 */
#include "common/report_writer.h"

#include <cstdarg>
#include <stdio.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Where this plug-in's report was written at start-up; empty when it was not.
PathText writtenReportPath;

// Room for the text and a line of up to extra bytes; false when the heap has none.
bool Reserve(StartupReport& report, size_t extra) {
    if (report.length + extra <= report.capacity) return true;
    // Capacity starts at 4096 and doubles until the need fits: 4000 bytes used plus 514 needed is
    // 4514, so the buffer grows to 8192.
    size_t capacity = report.capacity ? report.capacity : 4096;
    while (capacity < report.length + extra) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(report.text, capacity));
    // realloc leaves the old block in place on failure, so the report keeps its text and only the
    // new line is lost.
    if (grown == nullptr) return false;
    report.text = grown;
    report.capacity = capacity;
    return true;
}

wchar_t FoldCase(wchar_t c) {
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c == L'/' ? L'\\' : c;
}

bool WriteAll(HANDLE file, const StartupReport& report) {
    DWORD written = 0;
    const bool ok = WriteFile(file, report.text, DWORD(report.length), &written, nullptr) &&
                    written == report.length;
    CloseHandle(file);
    return ok;
}

// _vsnprintf from msvcrt: -1 when the text does not fit, and then no terminating NUL.
int FormatInto(char* text, size_t size, const char* format, va_list arguments) {
    const int length = _vsnprintf(text, size, format, arguments);
    // Setting the last byte to NUL ends the text even when _vsnprintf filled the buffer without
    // ending it.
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
        // Two more bytes for the CRLF, which overwrites the NUL the formatter leaves after the
        // line.
        if (!Reserve(report, room + 2)) return;
        char* line = report.text + report.length;
        // Rooms of 512, 2048, 8192 and 32768 bytes are tried; a line that fits none of them is
        // dropped. The arguments are restarted for each try, because a consumed va_list cannot be
        // used again.
        va_list arguments;
        va_start(arguments, format);
        const int length = FormatInto(line, room, format, arguments);
        va_end(arguments);
        if (length < 0 || size_t(length) >= room) continue;
        // With a signed char, bytes above 0x7F are negative and fail the first test; with an
        // unsigned char they fail the second. Either way every non-ASCII byte becomes '?'.
        for (int i = 0; i < length; ++i)
            if (line[i] < 0x20 || line[i] > 0x7E) line[i] = '?';
        std::memcpy(line + length, "\r\n", 2);
        report.length += size_t(length) + 2;
        return;
    }
}

void ReportWarning(StartupReport& report, const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // Formatted first into its own buffer, so the warning's text is cut at 1023 characters. It
    // then goes to ReportLine as a %s argument, so percent signs in it are not read a second time.
    FormatInto(line, sizeof line, format, arguments);
    va_end(arguments);
    ReportLine(report, "warning: %s", line);
    ++report.warnings;
}

void PutLineFirst(StartupReport& report, const char* line) {
    StartupReport first;
    ReportLine(first, "%s", line);
    if (first.length > 0 && Reserve(report, first.length)) {
        // memmove is used because the source and destination overlap: the old text moves up by the
        // new line's length.
        std::memmove(report.text + first.length, report.text, report.length);
        std::memcpy(report.text, first.text, first.length);
        report.length += first.length;
    }
    ReleaseReport(first);
}

void ReportHeading(StartupReport& report, HMODULE self, const char* name, const char* what) {
    PathText plugin, game;
    ModulePath(self, plugin);
    ModulePath(nullptr, game);
    char shownPlugin[MAX_PATH], gameName[MAX_PATH];
    ShownPath(plugin, shownPlugin, sizeof shownPlugin);
    ShownPath(FileNameOf(game), gameName, sizeof gameName);
    // The date tells a report left from an earlier start (one that could not be replaced)
    // from this start's.
    SYSTEMTIME now;
    GetLocalTime(&now);
    ReportLine(report, "%s %s (%s), %s, in %s, started %04u-%02u-%02u %02u:%02u:%02u", name,
               KELVORA_VERSION, what, shownPlugin, gameName, now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond);
}

bool FinishStartupReport(StartupReport& report, HMODULE self) {
    PathText path;
    const bool written = ReportPathFor(self, path) && WriteReportFile(path, report);
    // The path is remembered only on success, and that is what StartupReportWritten and
    // AppendToStartupReport test.
    if (written) std::wcscpy(writtenReportPath, path);
    ReleaseReport(report);
    return written;
}

bool StartupReportWritten() { return writtenReportPath[0] != L'\0'; }

void AppendToStartupReport(StartupReport& report) {
    if (writtenReportPath[0] != L'\0') AppendReportFile(writtenReportPath, report);
    ReleaseReport(report);
}

void FormatSignature(char* text, size_t size, bool readable, uint32_t value) {
    // Least significant byte first, as x86 stores the value: 0x12345678 shows as 78 56 34 12.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    if (readable)
        FormatHexBytes(text, size, bytes, 4);
    else
        FormatText(text, size, "unreadable");
}

void ReleaseReport(StartupReport& report) {
    std::free(report.text);
    report = StartupReport{};
}

bool ModulePath(HMODULE module, PathText& path) {
    // GetModuleFileNameW returns MAX_PATH when it cuts the path and may then leave it
    // unterminated, which is why that case also fails.
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A full buffer means the path was cut.
    if (length == 0 || length >= MAX_PATH) {
        path[0] = L'\0';
        return false;
    }
    path[length] = L'\0';
    return true;
}

bool ReportPathFor(HMODULE module, PathText& path) {
    if (!ModulePath(module, path)) return false;
    wchar_t* name = const_cast<wchar_t*>(FileNameOf(path));
    // The dot is searched for only in the file name, so a dot in a folder name stays; gps.asi
    // becomes gps.log, and a name without a dot gets .log added.
    if (wchar_t* dot = std::wcsrchr(name, L'.')) *dot = L'\0';
    if (std::wcslen(path) + 4 >= MAX_PATH) return false;
    std::wcscat(path, L".log");
    return true;
}

bool WriteReportFile(const wchar_t* path, const StartupReport& report) {
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return WriteAll(file, report);
}

bool AppendReportFile(const wchar_t* path, const StartupReport& report) {
    // OPEN_EXISTING never creates the file, and FILE_APPEND_DATA makes every write land at its
    // end.
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return WriteAll(file, report);
}

void ShownPath(const wchar_t* path, char* text, size_t size) {
    if (size == 0) return;
    const wchar_t* shown = GameRelativePath(path);
    size_t used = 0;
    for (; shown[used] != L'\0' && used + 1 < size; ++used)
        text[used] = shown[used] >= 0x20 && shown[used] < 0x7F ? char(shown[used]) : '?';
    text[used] = '\0';
}

const wchar_t* GameRelativePath(const wchar_t* path) {
    PathText game;
    if (!ModulePath(nullptr, game)) return path;
    const size_t folderLength = size_t(FileNameOf(game) - game);  // with its backslash
    // A path no longer than the folder is returned whole, so the result is never empty. With the
    // game at C:\Games\Game\game.exe, c:/games/game/scripts/gps.asi gives scripts/gps.asi.
    if (folderLength == 0 || std::wcslen(path) <= folderLength) return path;
    for (size_t i = 0; i < folderLength; ++i)
        if (FoldCase(path[i]) != FoldCase(game[i])) return path;
    return path + folderLength;
}

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '\\' || *at == '/') name = at + 1;
    return name;
}

const wchar_t* FileNameOf(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at; ++at)
        if (*at == L'\\' || *at == L'/') name = at + 1;
    return name;
}

bool SamePath(const wchar_t* a, const wchar_t* b) {
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    return *a == *b;
}

void FormatHexBytes(char* text, size_t size, const uint8_t* bytes, uint32_t count) {
    static const char Digits[] = "0123456789ABCDEF";
    size_t used = 0;
    for (uint32_t i = 0; i < count && used + 3 < size; ++i) {
        if (i) text[used++] = ' ';
        text[used++] = Digits[bytes[i] >> 4];
        text[used++] = Digits[bytes[i] & 15];
    }
    text[used] = '\0';
}

void FormatGrouped(char* text, size_t size, uint64_t number) {
    char digits[32];
    FormatText(digits, sizeof digits, "%I64u", number);
    const size_t count = std::strlen(digits);
    size_t used = 0;
    for (size_t i = 0; i < count && used + 2 < size; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: 1234567 has
        // seven digits, so commas come before its 2nd and 5th digits, giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0) text[used++] = ',';
        text[used++] = digits[i];
    }
    if (size > 0) text[used < size ? used : size - 1] = '\0';
}
