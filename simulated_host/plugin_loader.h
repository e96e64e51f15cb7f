// Loads a built plug-in into the simulated host the way an ASI loader would, except that
// its Windows imports of the seam functions are bound to the seam's doubles.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sim {

// Whether address lies in the image of the loaded module (a routine or variable of it).
bool IsInsideModule(HMODULE module, uint32_t address);
// Whether address lies in a plug-in or probe DLL that a LoadedPlugin holds now.
bool IsInsideLoadedPlugin(uint32_t address);

// Absolute Windows path of a file in dist/ (the built plug-ins).
std::string DistPath(const std::string& fileName);
// Absolute Windows path of a file beside the simulated host's executable (the stand-ins such
// as GInput, and the test probes).
std::string SimulatedHostPath(const std::string& fileName);

// Where a plug-in's fresh folder is made, and what a test puts into it before the plug-in
// attaches.
struct PluginPlacement {
    std::string parentFolder;  // UTF-8, ending in a backslash; empty: the temporary folder
    std::function<void(const std::string& folder)> prepare;
    // The plug-in goes into parentFolder itself instead of a fresh folder inside it (which
    // must then not hold the plug-in or its files yet).
    bool inParentFolder = false;
    // The plug-in's file name there, as a player may have renamed it; empty: the built one's.
    std::string fileName = {};
};

class LoadedPlugin {
public:
    // Copies the DLL at sourcePath into a fresh directory, writes the ini beside it when
    // given (iniName, iniText), maps the DLL, binds its imports and runs its process attach.
    LoadedPlugin(const std::string& sourcePath, const std::optional<std::string>& iniText,
                 const std::string& iniName = "iii_kelvora.ini",
                 const PluginPlacement& placement = {});
    // Runs process detach, unloads the DLL and removes the directory.
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    HMODULE module() const { return module_; }
    // Whether address lies in the DLL's image.
    bool Contains(uint32_t address) const { return IsInsideModule(module_, address); }
    // An export of the DLL (test probes only; the plug-ins export nothing).
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // Paths in UTF-8 (the same as the system's code page for plain ASCII names), and wide.
    const std::string& directory() const { return directory_; }
    const std::string& path() const { return path_; }
    const std::wstring& wideDirectory() const { return wideDirectory_; }
    // The start-up report the plug-in writes beside itself (iii_kelvora.log, gps.log).
    std::string reportPath() const;
    std::wstring wideReportPath() const;
    BOOL attachResult() const { return attachResult_; }
    // How long its process attach took (the benchmark's start-up figures).
    double attachMicroseconds() const { return attachMicroseconds_; }
    // Calls the DLL's entry point again with another reason.
    BOOL Notify(DWORD reason);

private:
    std::wstring wideDirectory_;
    bool ownsDirectory_;
    std::wstring widePath_;
    std::string directory_;
    std::string path_;
    std::wstring iniPath_;
    HMODULE module_ = nullptr;
    BOOL attachResult_ = FALSE;
    double attachMicroseconds_ = 0;
};

// Loads the camera plug-in with the given ini text (none: no ini file).
std::unique_ptr<LoadedPlugin> LoadCameraPlugin(const std::optional<std::string>& iniText,
                                               const PluginPlacement& placement = {});
// Loads the route guide.
std::unique_ptr<LoadedPlugin> LoadRouteGuide(const PluginPlacement& placement = {});

// The folder of the simulated host's executable, the game's folder as the plug-ins see it.
std::string GameFolder();

}  // namespace sim
