#pragma once

#include <cstdint>
#include <string>

// The plug-in's own directory, ending in a backslash. Computed at the first call. Wide: the
// game may lie in a folder whose name the system's code page cannot spell.
const wchar_t* PluginDirectory();

// Where the settings came from, for the start-up report.
struct SettingsSource {
    std::wstring path;
    bool found;        // the file could be read
    std::string text;  // its start, as the plug-in reads it
    uint64_t fileBytes;
};

// Reads the start of the file at path (as ReadSettingsStart does) and its length in bytes;
// 0 when it was opened, else the Windows error that kept it from being opened (text is then
// empty). A read error ends the text where it happened.
uint32_t ReadSettingsFileAt(const wchar_t* path, std::string& text, uint64_t& fileBytes);

// Reads iii_kelvora.ini from the plug-in's directory into Settings.
SettingsSource LoadSettings();
