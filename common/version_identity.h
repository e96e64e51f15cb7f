// Which program a file is, told by its version resource rather than its name: a copy of a
// plug-in renamed by Explorer ("iii_kelvora - Copy.asi") is still the plug-in. Free of
// Windows and of the C++ library (the route guide carries none): the plug-ins read the
// resource of a loaded module, the inspector a file's bytes.
#pragma once

#include <cstddef>
#include <cstring>

// The value of "OriginalFilename" in the version resource these bytes hold (the resource
// itself, or a whole executable with one), in ASCII, into name; false when they hold none.
inline bool OriginalFileName(const char* bytes, size_t size, char* name, size_t room) {
    static constexpr char Key[] = "OriginalFilename";
    constexpr size_t KeyBytes = 2 * sizeof Key;  // UTF-16 little-endian, with its zero
    if (room == 0) return false;
    name[0] = '\0';
    for (size_t at = 0; at + KeyBytes <= size; ++at) {
        bool match = true;
        for (size_t k = 0; k < sizeof Key && match; ++k)
            match = bytes[at + 2 * k] == Key[k] && bytes[at + 2 * k + 1] == '\0';
        if (!match) continue;
        // The value follows, aligned to four bytes: skip the zero padding.
        size_t i = at + KeyBytes, used = 0;
        while (i + 1 < size && bytes[i] == '\0' && bytes[i + 1] == '\0') i += 2;
        for (; i + 1 < size && (bytes[i] != '\0' || bytes[i + 1] != '\0') && used + 1 < room; i += 2)
            name[used++] = bytes[i + 1] == '\0' && bytes[i] > 0 ? bytes[i] : '?';
        name[used] = '\0';
        return used > 0;
    }
    return false;
}

// The same, compared without regard to the case of ASCII letters.
inline bool NamesOriginalFile(const char* bytes, size_t size, const char* fileName) {
    char name[64];
    if (!OriginalFileName(bytes, size, name, sizeof name)) return false;
    for (size_t i = 0;; ++i) {
        const char a = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
        const char b = fileName[i] >= 'A' && fileName[i] <= 'Z' ? char(fileName[i] - 'A' + 'a')
                                                               : fileName[i];
        if (a != b) return false;
        if (a == '\0') return true;
    }
}
