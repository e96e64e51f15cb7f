// The other modules in the game's process, for the start-up reports: a second copy of the
// plug-in itself (players who unpack a release over an older install end up with one in the
// game folder and one in scripts\), and the ASI and DLL files that other mods load from the
// game's folder. Found by looking at the files of the game folder and its scripts\ folder
// and asking which are loaded: kernel32 calls that Windows XP has.
#pragma once

#include <windows.h>

#include "common/report_writer.h"

// Another copy of the plug-in loaded from an ASI file in the game folder or in its scripts
// folder, under any name (a copy Explorer made is "iii_kelvora - Copy.asi"), found into
// path; false for none.
bool FindOtherCopy(HMODULE self, PathText& path);
// True when module is another copy of self: another module whose version resource names the
// same original file (without a resource: one of the same file name).
bool IsOtherCopy(HMODULE self, HMODULE module);

// Of two copies of the plug-in (self's at first), whether the first is the one to keep: the
// one named as released ("iii_kelvora.asi"), and of two so named the one in scripts\.
bool KeptCopyIsFirst(const wchar_t* first, const wchar_t* second, HMODULE self);

// One line for each ASI or DLL file loaded from the game's folder or its scripts\ folder,
// self excepted, with the file's size; one line saying so when there is none.
void ReportGameFolderModules(StartupReport& report, HMODULE self, const char* prefix);
// The file names of the same files, ", " between them, cut to fit text; their count.
int ListGameFolderModules(HMODULE self, char* text, size_t size);
