// A stand-in for another mod of the game, loaded as "othermod.asi": it takes a host call
// site over the way such mods do, by writing a CALL rel32 into its own code there. The
// tests and the sandbox use it to see the plug-ins name the mods whose sites they share.
#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" __declspec(dllexport) void __cdecl OtherModHook() {}

// Writes CALL OtherModHook at site, as another mod's installer would.
extern "C" __declspec(dllexport) void __cdecl OtherModTakeSite(uint32_t site) {
    uint8_t call[5] = {0xE8};
    const uint32_t displacement = uint32_t(uintptr_t(&OtherModHook)) - site - 5;
    std::memcpy(call + 1, &displacement, 4);
    void* at = reinterpret_cast<void*>(uintptr_t(site));
    DWORD old = 0;
    VirtualProtect(at, sizeof call, PAGE_EXECUTE_READWRITE, &old);
    std::memcpy(at, call, sizeof call);
    VirtualProtect(at, sizeof call, old, &old);
}
