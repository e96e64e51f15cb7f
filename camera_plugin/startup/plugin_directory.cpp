/*
 * Finds the folder of the module that holds this code by asking Windows which module contains this
 * function's own address, then keeps that folder in a static buffer that later calls return
 * unchanged.
 */
#include <windows.h>

#include <cwchar>

#include "camera_plugin/startup/message_boxes.h"
#include "camera_plugin/startup/plugin_directory.h"

const wchar_t* PluginDirectory() {
    static wchar_t directory[MAX_PATH];
    static bool computed = false;
    if (computed) return directory;

    HMODULE self = nullptr;
    // With the reference count unchanged, the handle needs no FreeLibrary.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&PluginDirectory), &self)) {
        MessageBoxA(nullptr, FolderUnknownMessage.text, FolderUnknownMessage.caption, MB_OK);
        self = nullptr;  // the host executable's directory is used instead
    }
    const DWORD length = GetModuleFileNameW(self, directory, MAX_PATH);
    // A path cut at MAX_PATH comes back as MAX_PATH characters, so the last slot takes the
    // terminator instead.
    directory[length < MAX_PATH ? length : MAX_PATH - 1] = L'\0';
    // Cutting after the last backslash drops the file name but keeps the backslash.
    if (wchar_t* lastBackslash = std::wcsrchr(directory, L'\\')) lastBackslash[1] = L'\0';
    computed = true;
    return directory;
}
