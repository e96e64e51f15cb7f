// The stand-in for another mod of the game (othermod.asi, tests/other_mod): loaded for the
// life of the object, it takes host call sites over with a CALL into its own code.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sim {

class OtherMod {
public:
    OtherMod();
    ~OtherMod();
    OtherMod(const OtherMod&) = delete;
    OtherMod& operator=(const OtherMod&) = delete;

    // Writes CALL rel32 at site to the mod's own routine.
    void TakeSite(uint32_t site) const;
    // The routine its CALLs reach.
    uint32_t hook() const;

private:
    HMODULE module_;
};

}  // namespace sim
