#include <windows.h>

#include <cwchar>
#include <string>

#include "camera_plugin/startup/settings_file.h"
#include "camera_plugin/startup/startup.h"

const wchar_t* PluginDirectory() {
    static wchar_t directory[MAX_PATH];
    static bool computed = false;
    if (computed) return directory;

    HMODULE self = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&PluginDirectory), &self)) {
        MessageBoxA(nullptr, "FILESYSTEM\nUnable to retrieve kelvora dir path", "kelvora", MB_OK);
        self = nullptr;  // the host executable's directory is used instead
    }
    const DWORD length = GetModuleFileNameW(self, directory, MAX_PATH);
    directory[length < MAX_PATH ? length : MAX_PATH - 1] = L'\0';
    if (wchar_t* lastBackslash = std::wcsrchr(directory, L'\\')) lastBackslash[1] = L'\0';
    computed = true;
    return directory;
}

uint32_t ReadSettingsFileAt(const wchar_t* path, std::string& text, uint64_t& fileBytes) {
    text.clear();
    fileBytes = 0;
    // Other programs keep every access (an editor may hold the file open).
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    // The limit and one byte more tell whether the file goes on (ReadSettingsStart).
    text.resize(SettingsFileByteLimit + 1);
    // A read error ends the text where it happened.
    DWORD count = 0;
    size_t used = 0;
    while (used < text.size() &&
           ReadFile(file, &text[used], DWORD(text.size() - used), &count, nullptr) && count > 0)
        used += count;
    text.resize(used);
    LARGE_INTEGER size;
    fileBytes = GetFileSizeEx(file, &size) && uint64_t(size.QuadPart) > used
                    ? uint64_t(size.QuadPart)
                    : used;
    CloseHandle(file);
    return 0;
}

SettingsSource LoadSettings() {
    SettingsSource source{std::wstring(PluginDirectory()) + L"iii_kelvora.ini", false, {}, 0};
    source.found = ReadSettingsFileAt(source.path.c_str(), source.text, source.fileBytes) == 0;
    SettingsFile file = ParseSettingsText(source.text);
    ApplySettingsFile(file, Settings);
    return source;
}
