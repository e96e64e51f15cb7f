// A message box a plug-in shows the player. Each plug-in lists all of its own in one header;
// the guide's "Messages" section explains every one of them.
#pragma once

struct PlayerMessage {
    const char* caption;
    const char* text;
};
