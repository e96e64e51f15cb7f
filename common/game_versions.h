// The game's versions in a player's words, as the reports and the inspector name them.
#pragma once

constexpr const char* GameVersion10Words = "1.0, the game as first released";
constexpr const char* GameVersion11Words = "1.1, the game as patched";
