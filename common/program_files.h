// Whether a path lies in one of Windows's Program Files folders. A game installed there
// cannot write beside itself without administrator rights: Windows quietly keeps what it
// (or an editor) saves there in the user's VirtualStore folder instead, so a saved settings
// file or a report may not be where the player looks. Free of Windows: tested anywhere.
#pragma once

namespace program_files_detail {

template <class Char>
bool StartsFolder(const Char* text, const char* name) {
    for (; *name != '\0'; ++text, ++name) {
        const Char c = *text >= 'A' && *text <= 'Z' ? Char(*text - 'A' + 'a') : *text;
        const char n = *name >= 'A' && *name <= 'Z' ? char(*name - 'A' + 'a') : *name;
        if (c != Char(n)) return false;
    }
    return *text == '\\' || *text == '/';
}

}  // namespace program_files_detail

// "C:\Program Files\..." and "C:\Program Files (x86)\..." on any drive; the folders keep
// these names on every language of Windows (Explorer only shows them translated).
template <class Char>
bool UnderProgramFiles(const Char* path) {
    const bool drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    if (!drive) return false;
    return program_files_detail::StartsFolder(path + 3, "Program Files") ||
           program_files_detail::StartsFolder(path + 3, "Program Files (x86)");
}
