#include "common/loaded_modules.h"

#include <cstring>
#include <cwchar>

#include "common/version_identity.h"

namespace {

// The game's folder (with its backslash) and its scripts\ folder; false when the game's
// path cannot be had.
bool GameFolders(PathText& game, PathText& scripts) {
    if (!ModulePath(nullptr, game)) return false;
    const size_t length = size_t(FileNameOf(game) - game);
    game[length] = L'\0';
    if (length + 9 >= MAX_PATH) return false;
    std::wcscpy(scripts, game);
    std::wcscat(scripts, L"scripts\\");
    return true;
}

// Calls visit(path, data) for each file in folder matching pattern ("*.asi") that this
// process has loaded as a module.
template <class Visit>
void ForEachLoadedFile(const wchar_t* folder, const wchar_t* pattern, Visit visit) {
    PathText search;
    if (std::wcslen(folder) + std::wcslen(pattern) >= MAX_PATH) return;
    std::wcscpy(search, folder);
    std::wcscat(search, pattern);
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(search, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        PathText path;
        if (std::wcslen(folder) + std::wcslen(found.cFileName) >= MAX_PATH ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        std::wcscpy(path, folder);
        std::wcscat(path, found.cFileName);
        // GetModuleHandleW answers only for a module already loaded under that path and adds no
        // reference, so there is nothing to free; files that are only on disk are passed over.
        if (const HMODULE module = GetModuleHandleW(path)) visit(path, module, found);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The original file name in a loaded module's version resource; false when it has none.
bool ModuleOriginalName(HMODULE module, char* name, size_t room) {
    // Resource 1 of type 16 (RT_VERSION) is the version resource; OriginalFileName picks the name
    // out of its bytes, bounded by SizeofResource.
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    if (found == nullptr) return false;
    const HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    return bytes != nullptr && OriginalFileName(static_cast<const char*>(bytes),
                                                SizeofResource(module, found), name, room);
}

}  // namespace

bool IsOtherCopy(HMODULE self, HMODULE module) {
    // A null module, which HolderOf passes for code outside any module, and self itself are never
    // a copy.
    if (module == nullptr || module == self) return false;
    // Told by the version resource, whatever the file is called; a module without one by
    // its file name.
    char own[64], other[64];
    // When self has an original name, a module without one is never a copy, even under the same
    // file name. Only when self lacks one do file names decide, compared without regard to case or
    // slash kind.
    if (ModuleOriginalName(self, own, sizeof own))
        return ModuleOriginalName(module, other, sizeof other) && std::strcmp(own, other) == 0;
    PathText ownPath, otherPath;
    return ModulePath(self, ownPath) && ModulePath(module, otherPath) &&
           SamePath(FileNameOf(ownPath), FileNameOf(otherPath));
}

bool KeptCopyIsFirst(const wchar_t* first, const wchar_t* second, HMODULE self) {
    char released[64] = "";
    // Without a resource, released stays empty, so no file name matches it and the folder test
    // decides.
    ModuleOriginalName(self, released, sizeof released);
    wchar_t wide[64];
    size_t i = 0;
    // The ASCII name is widened one byte per character, up to 63, so that SamePath can compare it
    // with the wide file names.
    for (; released[i] != '\0' && i + 1 < 64; ++i) wide[i] = wchar_t(released[i]);
    wide[i] = L'\0';
    const bool firstReleased = SamePath(FileNameOf(first), wide);
    const bool secondReleased = SamePath(FileNameOf(second), wide);
    // When exactly one of the two is named as released, that one is kept, whichever folder it is
    // in.
    if (firstReleased != secondReleased) return firstReleased;
    auto inScripts = [](const wchar_t* path) {
        static constexpr wchar_t Scripts[] = L"scripts\\";
        const wchar_t* name = FileNameOf(path);
        if (name - path < 9) return false;
        for (int i = 0; i < 9; ++i)
            if ((name[i - 9] | 0x20) != (Scripts[i] | 0x20)) return false;
        return true;
    };
    return inScripts(first) || !inScripts(second);
}

bool FindOtherCopy(HMODULE self, PathText& path) {
    // Players put plug-ins into the game folder or its scripts\ folder.
    PathText own, game, scripts;
    if (!ModulePath(self, own) || !GameFolders(game, scripts)) return false;
    bool found = false;
    const wchar_t* const folders[] = {game, scripts};
    // The game folder is searched before scripts\, and the found flag keeps the first copy met, so
    // later matches leave path as it is.
    for (const wchar_t* folder : folders)
        ForEachLoadedFile(folder, L"*.asi",
                          [&](const wchar_t* file, HMODULE module, const WIN32_FIND_DATAW&) {
                              if (found || !IsOtherCopy(self, module)) return;
                              std::wcscpy(path, file);
                              found = true;
                          });
    return found;
}

namespace {

// Calls visit(path, module, data) for each ASI and DLL file loaded from the game folder or
// its scripts\ folder, self excepted.
template <class Visit>
void ForEachGameFolderModule(HMODULE self, Visit visit) {
    PathText game, scripts;
    if (!GameFolders(game, scripts)) return;
    const wchar_t* const folders[] = {game, scripts};
    const wchar_t* const patterns[] = {L"*.asi", L"*.dll"};
    for (const wchar_t* folder : folders)
        for (const wchar_t* pattern : patterns)
            ForEachLoadedFile(folder, pattern,
                              [&](const wchar_t* path, HMODULE module, const WIN32_FIND_DATAW& data) {
                                  // Self is left out by handle, not by name, so another copy of
                                  // the plug-in is still listed.
                                  if (module != self) visit(path, data);
                              });
}

}  // namespace

void ReportGameFolderModules(StartupReport& report, HMODULE self, const char* prefix) {
    int listed = 0;
    ForEachGameFolderModule(self, [&](const wchar_t* path, const WIN32_FIND_DATAW& data) {
        // The heading goes out with the first file only, so a walk that finds nothing leaves just
        // the one-line message below.
        if (listed++ == 0)
            ReportLine(report, "%sother ASI and DLL files loaded from the game folder:", prefix);
        char shown[MAX_PATH], bytes[32];
        ShownPath(path, shown, sizeof shown);
        // The two 32-bit halves are joined into the full size, which is then shown with digit
        // groups.
        FormatGrouped(bytes, sizeof bytes, (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        ReportLine(report, "  %s (%s bytes)", shown, bytes);
    });
    if (listed == 0)
        ReportLine(report, "%sno other ASI or DLL files are loaded from the game folder or "
                           "scripts\\", prefix);
}

int ListGameFolderModules(HMODULE self, char* text, size_t size) {
    int count = 0;
    size_t used = 0;
    if (size > 0) text[0] = '\0';
    ForEachGameFolderModule(self, [&](const wchar_t* path, const WIN32_FIND_DATAW&) {
        char name[MAX_PATH];
        ShownPath(FileNameOf(path), name, sizeof name);
        // Once text is full, FormatText cuts each further name to nothing, but count still takes
        // in every file, so the count can exceed the names shown.
        if (used < size) {
            FormatText(text + used, size - used, "%s%s", count > 0 ? ", " : "", name);
            used += std::strlen(text + used);
        }
        ++count;
    });
    return count;
}
