#include "common/loaded_modules.h"

#include <cwchar>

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
        if (const HMODULE module = GetModuleHandleW(path)) visit(path, module, found);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

bool IsOtherCopy(HMODULE self, HMODULE module) {
    PathText own, other;
    return module != nullptr && module != self && ModulePath(self, own) &&
           ModulePath(module, other) && SamePath(FileNameOf(own), FileNameOf(other));
}

bool FindOtherCopy(HMODULE self, PathText& path) {
    // Players put plug-ins into the game folder or its scripts\ folder.
    PathText own, game, scripts;
    if (!ModulePath(self, own) || !GameFolders(game, scripts)) return false;
    bool found = false;
    const wchar_t* const folders[] = {game, scripts};
    for (const wchar_t* folder : folders)
        ForEachLoadedFile(folder, FileNameOf(own),
                          [&](const wchar_t* file, HMODULE module, const WIN32_FIND_DATAW&) {
                              if (found || module == self) return;
                              std::wcscpy(path, file);
                              found = true;
                          });
    return found;
}

void ReportGameFolderModules(StartupReport& report, HMODULE self, const char* prefix) {
    PathText game, scripts;
    if (!GameFolders(game, scripts)) return;
    int listed = 0;
    const wchar_t* const folders[] = {game, scripts};
    const wchar_t* const patterns[] = {L"*.asi", L"*.dll"};
    for (const wchar_t* folder : folders)
        for (const wchar_t* pattern : patterns)
            ForEachLoadedFile(folder, pattern,
                              [&](const wchar_t* path, HMODULE module, const WIN32_FIND_DATAW& data) {
                                  if (module == self) return;
                                  if (listed++ == 0)
                                      ReportLine(report, "%sother ASI and DLL files loaded from the "
                                                         "game folder:", prefix);
                                  char shown[MAX_PATH], bytes[32];
                                  ShownPath(path, shown, sizeof shown);
                                  FormatGrouped(bytes, sizeof bytes,
                                                (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
                                  ReportLine(report, "  %s (%s bytes)", shown, bytes);
                              });
    if (listed == 0)
        ReportLine(report, "%sno other ASI or DLL files are loaded from the game folder or "
                           "scripts\\", prefix);
}
