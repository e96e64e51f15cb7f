/*
 * Maps a plug-in DLL without letting Windows bind its imports or run its entry point. It then
 * binds each import itself, routing the names SeamDoubleFor knows to the seam's doubles, and calls
 * the entry point directly for attach and detach. LoadedPlugin copies the DLL, and optionally an
 * ini, into a fresh or given folder; its destructor undoes those steps. A process-wide list of
 * mapped modules lets IsInsideLoadedPlugin tell whether an address belongs to any plug-in
 * currently held.
 */
#include "simulated_host/plugin_loader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "simulated_host/windows_seam.h"

namespace sim {

namespace {

// The counter persists across calls and is joined with the process id, giving names such as
// simhost-1234-1, then simhost-1234-2. A leftover directory of the same name only moves the
// counter on; any other error throws. The result ends in a backslash so file names can be appended
// directly.
std::wstring MakeFreshDirectory(const std::string& parentFolder) {
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A given parentFolder must end in a backslash, like the temp path, because the directory name
    // is appended without a separator.
    const std::wstring parent = parentFolder.empty() ? std::wstring(temp) : Wide(parentFolder);
    for (;;) {
        std::wstring directory = parent + L"simhost-" +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(++counter);
        if (CreateDirectoryW(directory.c_str(), nullptr)) return directory + L"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + Utf8(directory));
    }
}

void WriteFile(const std::wstring& path, const std::string& text) {
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + Utf8(path));
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// An RVA is an offset from the image base, and the HMODULE's value is that base.
template <class T>
T* AtRva(HMODULE module, uint32_t rva) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(module) + rva);
}

const IMAGE_NT_HEADERS32* NtHeaders(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    return AtRva<const IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
}

// Resolves every import the way the Windows loader would, the seam functions excepted.
void BindImports(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& directory =
        NtHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A DLL that imports nothing has a zero-size import directory.
    if (directory.Size == 0) return;
    // The descriptor array ends at the first entry whose Name is zero.
    for (auto* descriptor = AtRva<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        const char* dllName = AtRva<const char>(module, descriptor->Name);
        HMODULE dll = LoadLibraryA(dllName);
        if (dll == nullptr) throw std::runtime_error(std::string("cannot load ") + dllName);
        // Names come from OriginalFirstThunk when it is present, otherwise from FirstThunk itself.
        // FirstThunk still holds names here because the DLL was mapped without resolving
        // references.
        auto* names = AtRva<IMAGE_THUNK_DATA32>(
            module, descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                   : descriptor->FirstThunk);
        auto* slots = AtRva<IMAGE_THUNK_DATA32>(module, descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            void* target = nullptr;
            // Imports by ordinal are taken straight from the DLL and never routed to a seam
            // double.
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) {
                target = reinterpret_cast<void*>(
                    GetProcAddress(dll, MAKEINTRESOURCEA(IMAGE_ORDINAL32(names->u1.Ordinal))));
            } else {
                const char* name =
                    AtRva<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name;
                // The seam's double takes precedence over the real export, so a VirtualProtect
                // import reaches SeamVirtualProtect.
                target = SeamDoubleFor(name);
                if (target == nullptr) target = reinterpret_cast<void*>(GetProcAddress(dll, name));
                if (target == nullptr)
                    throw std::runtime_error(std::string("unresolved import ") + name);
            }
            DWORD old;
            // The import address table may not be writable after mapping, so the four-byte slot is
            // opened for the store and its old protection restored.
            VirtualProtect(&slots->u1.Function, 4, PAGE_READWRITE, &old);
            slots->u1.Function = uint32_t(uintptr_t(target));
            VirtualProtect(&slots->u1.Function, 4, old, &old);
        }
    }
}

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

// A function-local static, so the list exists before the first LoadedPlugin uses it.
std::vector<HMODULE>& LoadedModules() {
    static std::vector<HMODULE> modules;
    return modules;
}

}  // namespace

bool IsInsideModule(HMODULE module, uint32_t address) {
    if (module == nullptr) return false;
    const uint32_t base = uint32_t(uintptr_t(module));
    // Subtracting before comparing avoids overflow near the top of the 32-bit range. For example,
    // with base 0x10000000 and SizeOfImage 0x5000, 0x10004FFF is inside and 0x10005000 is not.
    return address >= base && address - base < NtHeaders(module)->OptionalHeader.SizeOfImage;
}

bool IsInsideLoadedPlugin(uint32_t address) {
    const std::vector<HMODULE>& modules = LoadedModules();
    return std::any_of(modules.begin(), modules.end(),
                       [address](HMODULE module) { return IsInsideModule(module, address); });
}

std::string DistPath(const std::string& fileName) { return KELVORA_DIST_DIR "/" + fileName; }
std::string SimulatedHostPath(const std::string& fileName) {
    return KELVORA_SIMULATED_HOST_DIR "/" + fileName;
}

// Initialisation follows member order: wideDirectory_ comes first and widePath_ builds on it. With
// no fileName given, the source's name after its last slash or backslash is kept.
LoadedPlugin::LoadedPlugin(const std::string& sourcePath,
                           const std::optional<std::string>& iniText, const std::string& iniName,
                           const PluginPlacement& placement)
    : wideDirectory_(placement.inParentFolder ? Wide(placement.parentFolder)
                                              : MakeFreshDirectory(placement.parentFolder)),
      ownsDirectory_(!placement.inParentFolder),
      widePath_(wideDirectory_ + Wide(placement.fileName.empty()
                                          ? sourcePath.substr(sourcePath.find_last_of("/\\") + 1)
                                          : placement.fileName)),
      directory_(Utf8(wideDirectory_)),
      path_(Utf8(widePath_)) {
    if (!CopyFileW(Wide(sourcePath).c_str(), widePath_.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + sourcePath);
    if (iniText) {
        iniPath_ = wideDirectory_ + Wide(iniName);
        WriteFile(iniPath_, *iniText);
    }
    // prepare runs after the DLL and ini are in place but before mapping, so whatever it adds to
    // the folder is there when attach runs.
    if (placement.prepare) placement.prepare(directory_);
    // DONT_RESOLVE_DLL_REFERENCES maps the image without binding imports or calling the entry
    // point, leaving both to the steps below.
    module_ = LoadLibraryExW(widePath_.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (module_ == nullptr) throw std::runtime_error("cannot map " + path_);
    // Registered before attach, so IsInsideLoadedPlugin already counts the plug-in's addresses
    // during its own start-up.
    LoadedModules().push_back(module_);
    BindImports(module_);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    attachResult_ = Notify(DLL_PROCESS_ATTACH);
    QueryPerformanceCounter(&end);
    // Counter ticks are scaled to microseconds: 500 ticks at a frequency of 10,000,000 give 50.
    attachMicroseconds_ = double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart);
}

std::string LoadedPlugin::reportPath() const { return Utf8(wideReportPath()); }

std::wstring LoadedPlugin::wideReportPath() const {
    // Swaps the extension after the last dot, so a DLL at ...\gps.asi reports to ...\gps.log.
    return widePath_.substr(0, widePath_.find_last_of(L'.')) + L".log";
}

BOOL LoadedPlugin::Notify(DWORD reason) {
    const uint32_t entryRva = NtHeaders(module_)->OptionalHeader.AddressOfEntryPoint;
    // The entry point is found at its RVA and called with a null reserved argument.
    return AtRva<std::remove_pointer_t<EntryPoint>>(module_, entryRva)(module_, reason, nullptr);
}

// Detach runs while the module is still mapped and listed. The files are deleted only after
// FreeLibrary has released the image.
LoadedPlugin::~LoadedPlugin() {
    Notify(DLL_PROCESS_DETACH);
    std::vector<HMODULE>& modules = LoadedModules();
    modules.erase(std::find(modules.begin(), modules.end(), module_));
    FreeLibrary(module_);
    DeleteFileW(widePath_.c_str());
    if (!iniPath_.empty()) DeleteFileW(iniPath_.c_str());
    DeleteFileW(wideReportPath().c_str());
    RemoveDirectoryW(wideReportPath().c_str());  // a test may have put a folder there
    // A caller's folder is left in place. A fresh one is removed only if it is empty, so anything
    // else left in it keeps it.
    if (ownsDirectory_) RemoveDirectoryW(wideDirectory_.c_str());
}

std::unique_ptr<LoadedPlugin> LoadCameraPlugin(const std::optional<std::string>& iniText,
                                               const PluginPlacement& placement) {
    return std::make_unique<LoadedPlugin>(DistPath("iii_kelvora.asi"), iniText, "iii_kelvora.ini",
                                          placement);
}

std::unique_ptr<LoadedPlugin> LoadRouteGuide(const PluginPlacement& placement) {
    // The route guide is given no ini text.
    return std::make_unique<LoadedPlugin>(DistPath("gps.asi"), std::nullopt, "iii_kelvora.ini",
                                          placement);
}

std::string GameFolder() {
    char path[MAX_PATH];
    // Takes the path of the running executable and cuts it after the last separator, so the folder
    // ends in one.
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

}  // namespace sim
