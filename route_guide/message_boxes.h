// Every message box the route guide shows.
#pragma once

#include "common/player_message.h"

// The game is neither version 1.0 nor 1.1: nothing is patched. The words are the plug-in's
// since its first release; gps.log beside it says what to do.
constexpr PlayerMessage UnknownBuildMessage = {"gps.asi", "Unknown GTA 3 version"};
