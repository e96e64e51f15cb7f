// Every message box the camera plug-in shows.
#pragma once

#include "common/player_message.h"

// Windows did not name the plug-in's own file: the settings are looked for beside the
// game's executable instead. The words are the plug-in's since its first release.
constexpr PlayerMessage FolderUnknownMessage = {"kelvora",
                                                "FILESYSTEM\nUnable to retrieve kelvora dir path"};

// The game is not version 1.0 (or not GTA 3): nothing is patched. The %s is the name of the
// switch that turns the plug-in off, from the settings table.
constexpr PlayerMessage RefusalMessage = {
    "kelvora",
    "The camera plug-in iii_kelvora.asi works only with version 1.0 of GTA 3, and this game "
    "is another version, so the plug-in changes nothing and the game runs as usual.\n\n"
    "To use the plug-in, play version 1.0 of the game (iii_kelvora.log beside the plug-in "
    "names the version found). To stop this message, delete iii_kelvora.asi or set "
    "%s = 0 in iii_kelvora.ini."};
