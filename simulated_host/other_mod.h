// The stand-in for another mod of the game (othermod.asi, simulated_host/othermod): loaded for the
// life of the object, it takes host sites over with a CALL or JMP into its own code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace sim {

class OtherMod {
public:
    OtherMod();
    // A copy of the mod under another file name in the game folder, deleted again with the
    // object.
    explicit OtherMod(const std::string& fileName);
    ~OtherMod();
    OtherMod(const OtherMod&) = delete;
    OtherMod& operator=(const OtherMod&) = delete;

    static constexpr uint8_t Call = 0xE8, Jump = 0xE9;
    // Writes CALL (or JMP) rel32 at site to the mod's own routine, and NOPs after it up to
    // length bytes.
    void TakeSite(uint32_t site, uint8_t opcode = Call, uint32_t length = 5) const;
    // The routine its CALLs reach.
    uint32_t hook() const;

private:
    HMODULE module_;
    std::string copy_;  // the copy's path, when it is one
};

}  // namespace sim
