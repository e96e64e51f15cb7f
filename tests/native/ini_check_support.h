// What the native tests of the settings inspector share: the bytes of a file the inspector
// takes for the camera plug-in, and its output read back with the wrapped lines joined.
#pragma once

#include <sstream>
#include <string>

// A version resource's "OriginalFilename" naming the plug-in, in UTF-16, as the built
// plug-in holds it; the inspector tells the plug-in by this, whatever the file is called.
inline std::string PluginFileBytes() {
    std::string bytes = "MZ";
    for (const char* text : {"OriginalFilename", "", "iii_kelvora.asi"}) {
        for (const char* c = text; *c; ++c) bytes += {*c, '\0'};
        bytes += std::string(2, '\0');
    }
    return bytes;
}

// The output with each line the inspector wrapped at 100 characters (the rest in lines
// indented by four spaces) joined again.
inline std::string Unwrapped(const std::string& output) {
    std::string joined;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) == 0 && !joined.empty()) {
            joined.back() = ' ';
            joined += line.substr(4) + "\n";
        } else {
            joined += line + "\n";
        }
    }
    return joined;
}
