// A plug-in's start-up report: a short text file beside the plug-in (iii_kelvora.log beside
// iii_kelvora.asi), replaced at every start, that players read or paste when asking for
// help. Plain ASCII with CRLF line ends. Written from DllMain, under the loader lock, so
// only kernel32's file calls are used, and a report that cannot be written changes nothing
// else: no message, no retry. C strings and the C runtime's heap only: the route guide
// carries no C++ library.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct StartupReport {
    char* text = nullptr;
    size_t length = 0;
    size_t capacity = 0;
};

// The first line: "gps 1.0.0 (route guide plug-in), scripts\gps.asi, in gta3.exe".
void ReportHeading(StartupReport& report, HMODULE self, const char* name, const char* what);
// Writes the report beside the plug-in and frees it; with checkFirstFrame the first frame
// then adds what became of the sites written (a report that was not written gets nothing).
void FinishStartupReport(StartupReport& report, HMODULE self, bool checkFirstFrame);

// Appends one line (printf-style); bytes outside printable ASCII become '?'.
void ReportLine(StartupReport& report, const char* format, ...)
    __attribute__((format(ms_printf, 2, 3)));
void ReleaseReport(StartupReport& report);

// The full path of a module (null: the game's executable); false when it cannot be had in
// full (path is then empty).
bool ModulePath(HMODULE module, char (&path)[MAX_PATH]);
// The report's path for a module: its own path with the extension replaced by ".log".
bool ReportPathFor(HMODULE module, char (&path)[MAX_PATH]);

// Replaces the file with the report; false when it cannot be written.
bool WriteReportFile(const char* path, const StartupReport& report);
// Adds the report at the end of an existing file; false when it cannot.
bool AppendReportFile(const char* path, const StartupReport& report);

// A path as the report shows it: relative to the game's folder when it lies inside it (a
// suffix of path), so that a pasted report does not show the player's user name.
const char* GameRelativePath(const char* path);
// The last part of a path.
const char* FileNameOf(const char* path);

// printf-style into text, always ended, cut to fit. The C runtime's own formatting: the
// route guide carries no other.
void FormatText(char* text, size_t size, const char* format, ...)
    __attribute__((format(ms_printf, 3, 4)));

// The four bytes of a little-endian signature in memory order, or "unreadable".
void FormatSignature(char* text, size_t size, bool readable, uint32_t value);

// "E8 12 34 56 78" into text (at least 3 * count bytes).
void FormatHexBytes(char* text, size_t size, const uint8_t* bytes, uint32_t count);
