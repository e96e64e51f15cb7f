// Where the camera plug-in lies: its settings file and its report are found beside it.
#pragma once

// The plug-in's own directory, ending in a backslash. Computed at the first call. Wide: the
// game may lie in a folder whose name the system's code page cannot spell.
const wchar_t* PluginDirectory();
