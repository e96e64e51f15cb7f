// kelvora-ini: reads an iii_kelvora.ini with the camera plug-in's own parser and explains
// what the plug-in will make of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <ostream>
#include <string>
#include <string_view>

struct SettingsDescription;

// Exit statuses.
constexpr int InspectClean = 0;
constexpr int InspectWarnings = 1;
constexpr int InspectUnreadable = 2;

// Prints whether the plug-in will be active with the text, the settings record it yields
// (each field, its value, and the line it came from or what a missing key gives) and a
// warning for each surprising line. Returns InspectClean or InspectWarnings.
int InspectSettingsText(std::string_view text, std::ostream& out);
// Prints a description as above.
int PrintDescription(const SettingsDescription& description, std::ostream& out);

// What the inspector asks of the system it runs on; the tests give their own.
struct InspectorSystem {
    std::string programFolder;  // the folder of kelvora-ini.exe, ending in separator
    char separator;             // between folders: '\\' on Windows
    std::function<bool(const std::string& path)> isFile;
    std::function<bool(const std::string& path)> isFolder;
    // The names of the files in a folder (ending in separator), not its subfolders; none
    // when it cannot be read.
    std::function<std::vector<std::string>(const std::string& folder)> listFolder;
    // At most limit bytes of a file; nothing when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path, size_t limit)> readFile;
    // Started with a console of its own (a double-click, or a file dropped on it): the
    // window closes when the program ends, so it waits for Enter first.
    bool ownsConsole;
    std::function<void()> waitForEnter;
    // Told what the inspection found before it is printed (the tests see the warnings' ids).
    std::function<void(const SettingsDescription&)> described;
};
// The system the program runs on.
InspectorSystem ThisSystem();

// The command line: kelvora-ini [--help] [FILE]. Without FILE, the iii_kelvora.ini beside
// the program (scripts\iii_kelvora.ini, else iii_kelvora.ini), with a warning when the
// plug-in found there reads another one.
int RunInspector(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 const InspectorSystem& system);
int RunInspector(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
