#include "camera_plugin/settings/settings_loading.h"

#include <windows.h>

#include "camera_plugin/startup/plugin_directory.h"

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
    SettingsSource source{std::wstring(PluginDirectory()) + L"iii_kelvora.ini", false, {}};
    std::string text;
    uint64_t fileBytes = 0;
    source.found = ReadSettingsFileAt(source.path.c_str(), text, fileBytes) == 0;
    source.parsed = ParseSettings(std::move(text), fileBytes);
    Settings = source.parsed.record;
    return source;
}
