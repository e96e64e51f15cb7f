// What the inspector finds in a game folder, or beside a file it checks: where the camera
// plug-in and its settings file lie, files that look like them (iii_kelvora.ini.txt, a copy
// of the plug-in under another name), and which version of the game gta3.exe is.
#pragma once

#include <string>
#include <vector>

#include "camera_plugin/settings/settings_description.h"
#include "tools/kelvora-ini/ini_report.h"

// The two folders the plug-in may lie in, in the order the inspector prefers them.
enum GameSubfolder { InScripts = 0, InGameFolder = 1 };

struct GameLayout {
    std::string root;              // the game folder, ending in the separator
    std::string subfolder[2];      // "scripts\" and "" (relative to root)
    bool ini[2] = {}, plugin[2] = {};
    // Names of settings files the plug-in does not read (iii_kelvora.ini.txt ...), relative to
    // root.
    std::vector<std::string> twins;
    // Other files that are the camera plug-in under another name, relative to root: second
    // copies beside the plug-in.
    std::vector<std::string> copies;
    // The plug-in itself when it lies there under another name only; empty otherwise.
    std::string renamedPlugin;
};

// Looks at root and root's scripts folder.
GameLayout LookAtGameFolder(const InspectorSystem& system, const std::string& root);

// The folder of a file (ending in the separator, or empty), and its name.
std::string FolderOf(const std::string& path, char separator);
std::string NameOf(const std::string& path);

// The name a settings-file look-alike should have: iii_kelvora.ini for iii_kelvora.ini.txt;
// empty for a name that is no look-alike.
std::string IniNameFor(const std::string& name);

// Whether the file is the camera plug-in, told by its version resource.
bool IsCameraPluginFile(const InspectorSystem& system, const std::string& path);

// The warnings about a copy of the plug-in under another name, and about files named
// iii_kelvora.ini.txt and the like, in the layout.
std::vector<SettingsWarning> LookAlikeWarnings(const GameLayout& layout);

// The line that says which version of the game gta3.exe in root is and whether each plug-in
// supports it; empty when there is no gta3.exe.
std::string GameCheck(const InspectorSystem& system, const std::string& root);
