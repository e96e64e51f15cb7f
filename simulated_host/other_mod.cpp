/*
 * Wraps the othermod.asi DLL, which is either loaded in place from the simulated host folder or
 * copied under a new name into the game folder and deleted with the object. TakeSite and hook look
 * up the DLL's exports by name on each call.
 */
#include "simulated_host/other_mod.h"

#include <stdexcept>

#include "simulated_host/plugin_loader.h"

namespace sim {

OtherMod::OtherMod() : module_(LoadLibraryA(SimulatedHostPath("othermod.asi").c_str())) {
    if (module_ == nullptr) throw std::runtime_error("cannot load othermod.asi");
}

// CopyFileA with FALSE overwrites any existing file of that name in the game folder.
OtherMod::OtherMod(const std::string& fileName) : copy_(GameFolder() + fileName) {
    if (!CopyFileA(SimulatedHostPath("othermod.asi").c_str(), copy_.c_str(), FALSE))
        throw std::runtime_error("cannot copy othermod.asi to " + copy_);
    module_ = LoadLibraryA(copy_.c_str());
    if (module_ == nullptr) throw std::runtime_error("cannot load " + copy_);
}

OtherMod::~OtherMod() {
    FreeLibrary(module_);
    // An empty copy_ marks the in-place load, which has no file of its own to delete.
    if (!copy_.empty()) DeleteFileA(copy_.c_str());
}

void OtherMod::TakeSite(uint32_t site, uint8_t opcode, uint32_t length) const {
    auto take = reinterpret_cast<void(__cdecl*)(uint32_t, uint8_t, uint32_t)>(
        reinterpret_cast<void*>(GetProcAddress(module_, "OtherModTakeSiteWith")));
    take(site, opcode, length);
}

uint32_t OtherMod::hook() const {
    return uint32_t(uintptr_t(GetProcAddress(module_, "OtherModHook")));
}

}  // namespace sim
