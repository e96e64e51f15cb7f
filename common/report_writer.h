// A plug-in's start-up report: a short text file beside the plug-in (iii_kelvora.log beside
// iii_kelvora.asi), replaced at every start, that players read or paste when asking for
// help. Plain ASCII with CRLF line ends. Written from DllMain, under the loader lock, so
// only kernel32's file calls are used, and a report that cannot be written changes nothing
// else: no message, no retry. C strings and the C runtime's heap only: the route guide
// carries no C++ library. Paths are wide: the game may lie in a folder whose name the
// system's code page cannot spell.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct StartupReport {
    char* text = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    int warnings = 0;  // lines written by ReportWarning
};

using PathText = wchar_t[MAX_PATH];

// The first line, with the local date and time of the start: "gps 1.1.0 (route guide
// plug-in), scripts\gps.asi, in gta3.exe, started 2026-12-13 10:20:24".
void ReportHeading(StartupReport& report, HMODULE self, const char* name, const char* what);
// Writes the report beside the plug-in, replacing an older one, and frees it; true when it
// was written.
bool FinishStartupReport(StartupReport& report, HMODULE self);
// Adds the lines at the end of the report that FinishStartupReport wrote and frees them;
// nothing happens when none was written.
void AppendToStartupReport(StartupReport& report);
// Whether FinishStartupReport wrote a report to add to.
bool StartupReportWritten();

// Appends one line (printf-style); bytes outside printable ASCII become '?'.
void ReportLine(StartupReport& report, const char* format, ...)
    __attribute__((format(ms_printf, 2, 3)));
// The same, after "warning: ", counted for the summary.
void ReportWarning(StartupReport& report, const char* format, ...)
    __attribute__((format(ms_printf, 2, 3)));
// Puts a line before everything written so far.
void PutLineFirst(StartupReport& report, const char* line);
void ReleaseReport(StartupReport& report);

// The full path of a module (null: the game's executable); false when it cannot be had in
// full (path is then empty).
bool ModulePath(HMODULE module, PathText& path);
// The report's path for a module: its own path with the extension replaced by ".log".
bool ReportPathFor(HMODULE module, PathText& path);

// Replaces the file with the report; false when it cannot be written.
bool WriteReportFile(const wchar_t* path, const StartupReport& report);
// Adds the report at the end of an existing file; false when it cannot.
bool AppendReportFile(const wchar_t* path, const StartupReport& report);

// A path as the report shows it: relative to the game's folder when it lies inside it, so
// that a pasted report does not show the player's user name; characters outside ASCII as
// '?'.
void ShownPath(const wchar_t* path, char* text, size_t size);
// The part of path after the game's folder when it lies inside it (a suffix of path), else
// path itself.
const wchar_t* GameRelativePath(const wchar_t* path);
// The last part of a path.
const char* FileNameOf(const char* path);
const wchar_t* FileNameOf(const wchar_t* path);
// Equal apart from the case of ASCII letters and the kind of slash.
bool SamePath(const wchar_t* a, const wchar_t* b);

// printf-style into text, always ended, cut to fit. The C runtime's own formatting: the
// route guide carries no other.
void FormatText(char* text, size_t size, const char* format, ...)
    __attribute__((format(ms_printf, 3, 4)));

// The four bytes of a little-endian signature in memory order, or "unreadable".
void FormatSignature(char* text, size_t size, bool readable, uint32_t value);

// "E8 12 34 56 78" into text (at least 3 * count bytes).
void FormatHexBytes(char* text, size_t size, const uint8_t* bytes, uint32_t count);

// 1999998 -> "1,999,998".
void FormatGrouped(char* text, size_t size, uint64_t number);
