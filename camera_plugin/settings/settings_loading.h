// Reading iii_kelvora.ini beside the plug-in, at start-up and again when it is saved.
#pragma once

#include <cstdint>
#include <string>

#include "camera_plugin/settings/settings_reader.h"

// Where the settings came from, read and parsed once: for the start-up report and the live
// reload.
struct SettingsSource {
    std::wstring path;
    bool found;  // the file could be read
    ParsedSettings parsed;
};

// Reads the start of the file at path (as ReadSettingsStart does) and its length in bytes;
// 0 when it was opened, else the Windows error that kept it from being opened (text is then
// empty). A read error ends the text where it happened.
uint32_t ReadSettingsFileAt(const wchar_t* path, std::string& text, uint64_t& fileBytes);

// Reads iii_kelvora.ini from the plug-in's directory into Settings.
SettingsSource LoadSettings();
