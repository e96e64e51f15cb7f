// The other modules in the game's process, for the start-up reports: a second copy of the
// plug-in itself (players who unpack a release over an older install end up with one in the
// game folder and one in scripts\), and the ASI and DLL files that other mods load from the
// game's folder. Found by looking at the files of the game folder and its scripts\ folder
// and asking which are loaded: kernel32 calls that Windows XP has.
#pragma once

#include <windows.h>

#include "common/report_writer.h"

// Another loaded module with the plug-in's own file name in the game folder or in its
// scripts folder, found into path; false for none.
bool FindOtherCopy(HMODULE self, PathText& path);
// True when module is another copy of self (the same file name, another module).
bool IsOtherCopy(HMODULE self, HMODULE module);

// One line for each ASI or DLL file loaded from the game's folder or its scripts\ folder,
// self excepted, with the file's size; one line saying so when there is none.
void ReportGameFolderModules(StartupReport& report, HMODULE self, const char* prefix);
