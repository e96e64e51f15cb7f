// The Windows calls a plug-in makes, as the tests see them. The loader binds the plug-in's
// imports of these functions to the doubles below; everything else reaches Windows itself.
// Each double records its calls and passes through to Windows unless told otherwise.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct ProtectCall {
    uint32_t address;
    uint32_t size;
    uint32_t newProtection;
    bool succeeded;
};

struct MessageBoxCall {
    std::string text;
    std::string caption;
    uint32_t type;
    bool hasOwner;
};

struct ModuleLookup {
    uint32_t flags;
    std::string name;  // empty for a lookup by address
};

struct FileOpen {
    std::string path;      // in UTF-8
    uint32_t access;       // GENERIC_WRITE, FILE_APPEND_DATA ...
    uint32_t disposition;  // CREATE_ALWAYS, OPEN_EXISTING ...
    bool opened = false;   // the file was opened
};

struct WindowsSeam {
    // VirtualProtect: fails (without changing anything) where failProtect answers true.
    std::vector<ProtectCall> protectCalls;
    std::function<bool(uint32_t address, uint32_t size)> failProtect;
    int virtualQueryCalls = 0;

    std::vector<MessageBoxCall> messageBoxes;  // never shown; answered IDOK

    // GetKeyState: answered from keyStates (0 for keys not listed).
    std::map<int, int16_t> keyStates;
    std::vector<int> keyStateQueries;

    // GetModuleHandleExA: fails where failModuleLookup answers true.
    std::vector<ModuleLookup> moduleLookups;
    std::function<bool(const ModuleLookup&)> failModuleLookup;

    // GetProcAddress: names, or "#n" for ordinal n.
    std::vector<std::string> procLookups;

    // Heap allocations through the C runtime (malloc, calloc, realloc).
    int allocations = 0;

    // CreateFileA and CreateFileW (the settings file and the start-up reports): fail where
    // failCreateFile answers true; WriteFile fails (as on a full disk) while failWriteFile is
    // set.
    std::vector<FileOpen> fileOpens;
    std::function<bool(const FileOpen&)> failCreateFile;
    bool failWriteFile = false;
    int fileWrites = 0;

    // GetModuleFileNameA and W answer as for a path longer than the buffer while set: the
    // buffer full, the path cut.
    bool cutModulePaths = false;

    // GetLocalTime: the start-up reports' date and time.
    SYSTEMTIME localTime{2026, 12, 0, 13, 10, 20, 24, 0};

    // GetTickCount: the clock the tests set.
    DWORD tickCount = 0x00100000;
    // GetFileAttributesExW (the look at the settings file): recorded (while Recording), and
    // passed through with fileTimeShift (in 100 ns steps) added to the last-write time, so
    // that a test saving a file gives it a new time without waiting for the file system's
    // clock.
    std::vector<std::string> fileAttributeQueries;  // paths in UTF-8
    uint64_t fileTimeShift = 0;
};

// A wide Windows text in UTF-8, and back.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// The seam's state; Reset() before each test.
WindowsSeam& Seam();
void ResetSeam();

// The double bound in place of an import of the given name, or null for none.
void* SeamDoubleFor(const char* importName);

}  // namespace sim
