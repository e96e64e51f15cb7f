#pragma once

#include <cstdint>
#include <string>

// The plug-in's own directory, ending in a backslash. Computed at the first call.
const char* PluginDirectory();

// Where the settings came from, for the start-up report.
struct SettingsSource {
    std::string path;
    bool found;        // the file could be read
    std::string text;  // its start, as the plug-in reads it
    uint64_t fileBytes;
};

// Reads iii_kelvora.ini from the plug-in's directory into Settings.
SettingsSource LoadSettings();
