/*
 * Provides the doubles that BindImports routes plug-in imports to. Each double records its call in
 * one shared WindowsSeam, may fail the call when a test asks, and otherwise forwards to the real
 * Windows or CRT function. Tests read and configure that state through Seam() and clear it with
 * ResetSeam(), while SeamDoubleFor maps an import name to its double. Utf8 and Wide convert
 * between wide paths and the UTF-8 strings the records hold.
 */
#include "simulated_host/windows_seam.h"

#include "simulated_host/host_fake.h"

#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// One process-wide state, shared by every double and by the tests, accessed without locking.
WindowsSeam seam;

BOOL WINAPI SeamVirtualProtect(LPVOID address, SIZE_T size, DWORD protection, PDWORD old) {
    const uint32_t at = uint32_t(uintptr_t(address));
    // A refused call is still recorded, with its success flag false, and sets ERROR_ACCESS_DENIED
    // without touching memory protection.
    if (seam.failProtect && seam.failProtect(at, uint32_t(size))) {
        seam.protectCalls.push_back({at, uint32_t(size), protection, false});
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const BOOL result = VirtualProtect(address, size, protection, old);
    seam.protectCalls.push_back({at, uint32_t(size), protection, result != FALSE});
    return result;
}

SIZE_T WINAPI SeamVirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
    ++seam.virtualQueryCalls;
    return VirtualQuery(address, info, size);
}

int WINAPI SeamMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    seam.messageBoxes.push_back(
        {text ? text : "", caption ? caption : "", type, owner != nullptr});
    return IDOK;
}

SHORT WINAPI SeamGetKeyState(int key) {
    seam.keyStateQueries.push_back(key);
    auto found = seam.keyStates.find(key);
    return found == seam.keyStates.end() ? 0 : found->second;
}

BOOL WINAPI SeamGetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
    // The name is recorded empty when it is null, or when the FROM_ADDRESS flag says the pointer
    // is an address rather than a string.
    ModuleLookup lookup{flags, (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || name == nullptr
                                   ? std::string()
                                   : std::string(name)};
    seam.moduleLookups.push_back(lookup);
    if (seam.failModuleLookup && seam.failModuleLookup(lookup)) {
        // On refusal, module is cleared before the error is set.
        if (module) *module = nullptr;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return GetModuleHandleExA(flags, name, module);
}

FARPROC WINAPI SeamGetProcAddress(HMODULE module, LPCSTR name) {
    // A pointer with a zero high word is an ordinal, not a string; it is recorded as "#" plus its
    // number, so ordinal 5 becomes "#5".
    if (HIWORD(uintptr_t(name)) == 0)
        seam.procLookups.push_back(std::string("#").append(std::to_string(uintptr_t(name))));
    else
        seam.procLookups.push_back(name);
    return GetProcAddress(module, name);
}

// Every allocation call adds one to the count, whether or not it succeeds.
void* __cdecl SeamMalloc(size_t size) {
    ++seam.allocations;
    return std::malloc(size);
}
void* __cdecl SeamCalloc(size_t count, size_t size) {
    ++seam.allocations;
    return std::calloc(count, size);
}
void* __cdecl SeamRealloc(void* block, size_t size) {
    ++seam.allocations;
    return std::realloc(block, size);
}

// Records the open; false when the test makes it fail.
bool OpenAllowed(const FileOpen& open) {
    seam.fileOpens.push_back(open);
    // Without a failCreateFile hook, every open is allowed.
    if (!seam.failCreateFile || !seam.failCreateFile(open)) return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

HANDLE WINAPI SeamCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
    // The record is pushed before the real open, so its opened flag is set through back()
    // afterwards. A refused open stays recorded and never reaches CreateFileA.
    if (!OpenAllowed({path ? path : "", access, disposition})) return INVALID_HANDLE_VALUE;
    const HANDLE file = CreateFileA(path, access, share, security, disposition, flags, templateFile);
    seam.fileOpens.back().opened = file != INVALID_HANDLE_VALUE;
    return file;
}

HANDLE WINAPI SeamCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!OpenAllowed({path ? Utf8(path) : "", access, disposition})) return INVALID_HANDLE_VALUE;
    const HANDLE file = CreateFileW(path, access, share, security, disposition, flags, templateFile);
    seam.fileOpens.back().opened = file != INVALID_HANDLE_VALUE;
    return file;
}

BOOL WINAPI SeamWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                          LPOVERLAPPED overlapped) {
    ++seam.fileWrites;
    // The write is counted before the failure check, so failed writes are counted too.
    if (seam.failWriteFile) {
        if (written) *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(file, data, size, written, overlapped);
}

// A path longer than the buffer: the buffer full, the path cut.
template <class Char>
DWORD CutPath(Char* path, DWORD length, DWORD size) {
    // With cutting off, or a zero size, the real length passes through unchanged. Otherwise the
    // tail is padded: a 10-character path in a 16-character buffer gets x at 10 to 14 and a
    // terminator at 15, and the call returns 16 with ERROR_INSUFFICIENT_BUFFER, the way Windows
    // reports truncation.
    if (!seam.cutModulePaths || size == 0) return length;
    for (DWORD i = length; i + 1 < size; ++i) path[i] = Char('x');
    path[size - 1] = Char(0);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

DWORD WINAPI SeamGetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
    return CutPath(path, GetModuleFileNameA(module, path, size), size);
}

DWORD WINAPI SeamGetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size) {
    return CutPath(path, GetModuleFileNameW(module, path, size), size);
}

void WINAPI SeamGetLocalTime(LPSYSTEMTIME time) { *time = seam.localTime; }

DWORD WINAPI SeamGetTickCount() { return seam.tickCount; }

BOOL WINAPI SeamGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
    if (Recording) seam.fileAttributeQueries.push_back(path ? Utf8(path) : "");
    if (!GetFileAttributesExW(path, level, data)) return FALSE;
    if (level == GetFileExInfoStandard) {
        FILETIME& written = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(data)->ftLastWriteTime;
        // Shifts the last-write time by fileTimeShift in 100-nanosecond FILETIME units, so
        // 10,000,000 moves it one second later. The 64-bit sum is then split back into its two
        // halves.
        const uint64_t time =
            ((uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime) + seam.fileTimeShift;
        written.dwLowDateTime = DWORD(time);
        written.dwHighDateTime = DWORD(time >> 32);
    }
    return TRUE;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
    // Two-pass conversion: the call with a null buffer returns the needed size, and the second
    // fills a string of exactly that size. Explicit lengths keep any terminator out of the count.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), size);
    return text;
}

WindowsSeam& Seam() { return seam; }
// Assigns a fresh WindowsSeam, clearing every record, hook and setting at once.
void ResetSeam() { seam = WindowsSeam(); }

// Exact, case-sensitive name match. Any other import gets null, so BindImports falls back to the
// real export.
void* SeamDoubleFor(const char* importName) {
    struct Binding {
        const char* name;
        void* address;
    };
    static const Binding bindings[] = {
        {"VirtualProtect", reinterpret_cast<void*>(&SeamVirtualProtect)},
        {"VirtualQuery", reinterpret_cast<void*>(&SeamVirtualQuery)},
        {"MessageBoxA", reinterpret_cast<void*>(&SeamMessageBoxA)},
        {"GetKeyState", reinterpret_cast<void*>(&SeamGetKeyState)},
        {"GetModuleHandleExA", reinterpret_cast<void*>(&SeamGetModuleHandleExA)},
        {"GetProcAddress", reinterpret_cast<void*>(&SeamGetProcAddress)},
        {"malloc", reinterpret_cast<void*>(&SeamMalloc)},
        {"calloc", reinterpret_cast<void*>(&SeamCalloc)},
        {"realloc", reinterpret_cast<void*>(&SeamRealloc)},
        {"CreateFileA", reinterpret_cast<void*>(&SeamCreateFileA)},
        {"WriteFile", reinterpret_cast<void*>(&SeamWriteFile)},
        {"GetModuleFileNameA", reinterpret_cast<void*>(&SeamGetModuleFileNameA)},
        {"CreateFileW", reinterpret_cast<void*>(&SeamCreateFileW)},
        {"GetModuleFileNameW", reinterpret_cast<void*>(&SeamGetModuleFileNameW)},
        {"GetLocalTime", reinterpret_cast<void*>(&SeamGetLocalTime)},
        {"GetTickCount", reinterpret_cast<void*>(&SeamGetTickCount)},
        {"GetFileAttributesExW", reinterpret_cast<void*>(&SeamGetFileAttributesExW)},
    };
    for (const Binding& binding : bindings)
        if (std::strcmp(binding.name, importName) == 0) return binding.address;
    return nullptr;
}

}  // namespace sim
