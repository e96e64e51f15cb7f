// The top of a start-up report, what a helper asks for first: a one-line summary, and the
// system the game runs on.
#pragma once

#include <windows.h>

#include "common/report_writer.h"

// Puts "summary: <state>; <count> warnings; other mods loaded before it: A.asi, B.dll" before
// everything written so far. The warnings counted are the report's own (ReportWarning) and
// extraWarnings more (those the report lists in another form).
void PutSummaryFirst(StartupReport& report, HMODULE self, const char* state, int extraWarnings);

// "system: Windows 10.0 build 19045; game folder not under Program Files", with Wine's
// version where the game runs in it, and what a game under Program Files means.
void ReportSystem(StartupReport& report);
