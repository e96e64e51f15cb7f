// A stand-in for another mod of the game, loaded as "othermod.asi": it takes a host site
// over the way such mods do, by writing a CALL or JMP rel32 into its own code there (NOPs
// after it on a longer site). The tests and the sandbox use it to see the plug-ins name the
// mods whose sites they share.
#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" __declspec(dllexport) void __cdecl OtherModHook() {}

// Writes opcode (0xE8 CALL or 0xE9 JMP) with the displacement to OtherModHook at site, then
// NOPs up to length bytes, as another mod's installer would.
extern "C" __declspec(dllexport) void __cdecl OtherModTakeSiteWith(uint32_t site, uint8_t opcode,
                                                                   uint32_t length) {
    uint8_t code[16];
    if (length < 5 || length > sizeof code) return;
    std::memset(code, 0x90, sizeof code);
    code[0] = opcode;
    const uint32_t displacement = uint32_t(uintptr_t(&OtherModHook)) - site - 5;
    std::memcpy(code + 1, &displacement, 4);
    void* at = reinterpret_cast<void*>(uintptr_t(site));
    DWORD old = 0;
    VirtualProtect(at, length, PAGE_EXECUTE_READWRITE, &old);
    std::memcpy(at, code, length);
    VirtualProtect(at, length, old, &old);
}

// Writes CALL OtherModHook at site.
extern "C" __declspec(dllexport) void __cdecl OtherModTakeSite(uint32_t site) {
    OtherModTakeSiteWith(site, 0xE8, 5);
}
