// The executables the camera plug-in tells apart by four bytes of their start-up code: each
// row's address is an executable's entry point plus 5, where those bytes are 0xB85548EC.
// Free of Windows: the settings inspector reads the same bytes from gta3.exe on disk.
#pragma once

#include <cstdint>

#include "common/game_versions.h"

constexpr uint32_t HostBuildSignature = 0xB85548EC;

struct BuildSignatureRow {
    uint32_t address;
    int32_t index;      // the build index the row stands for
    const char* build;  // which executable that is
    const char* words;  // the same in a player's words
    bool otherGame;     // an executable of another game, not of GTA 3
};

// In the order they are tried: the first match decides.
constexpr BuildSignatureRow BuildSignatureRows[] = {
    {0x5C1E75, 1, "1.0", GameVersion10Words, false},
    {0x5C2135, 2, "1.1", GameVersion11Words, false},
    {0x5C6FD5, 3, "1.1 (its second executable)", "1.1, the game as patched (its second executable)", false},
    {0x667BF5, 4, "not GTA 3: another game's executable", "not GTA 3 but another game", true},
    {0x667C45, 5, "not GTA 3: another build of that game", "not GTA 3 but another game", true},
    {0x666BA5, 6, "not GTA 3: a further build of that game", "not GTA 3 but another game", true},
};
constexpr int BuildProbeRowCount = sizeof BuildSignatureRows / sizeof BuildSignatureRows[0];
// The index of build 1.0, the one build the camera plug-in supports.
constexpr int32_t SupportedBuildIndex = 1;
