// The only way either plug-in writes host memory: a handful of verbs, each of which makes its
// range writable for the write (PAGE_EXECUTE_READWRITE) and puts the old protection back.
//
// One rule for a protection change that Windows refuses: the write is made only where the
// page is writable already, and never otherwise (writing could fault). While the site journal
// is open (process attach), every write is recorded in it with what it held before, what it
// holds now and which change was refused; the start-up report shows them.
#pragma once

#include <cstdint>

#include "common/host_types.h"

// Makes [address, address + size) writable for the lifetime of the scope. writable says
// whether the write can be made: the change succeeded, or the range was writable already.
// The old protection is put back only after a change that succeeded.
struct HostUnprotectScope {
    HostAddress address;
    uint32_t size;
    uint32_t oldProtection;
    bool changed;
    bool writable;

    HostUnprotectScope(HostAddress address, uint32_t size);
    ~HostUnprotectScope();
    HostUnprotectScope(const HostUnprotectScope&) = delete;
    HostUnprotectScope& operator=(const HostUnprotectScope&) = delete;
};

// One byte at address.
void WriteHostByte(HostAddress address, uint8_t value);
// count bytes from source at address.
void WriteHostBytes(HostAddress address, const void* source, uint32_t count);
// count NOP bytes (0x90) at address; nothing at all for a count of 0.
void FillHostNops(HostAddress address, uint32_t count);
// CALL (JMP) rel32 at site to routine: the opcode byte, then the displacement, each under a
// protection change of its own.
void WriteHostCall(HostAddress site, const void* routine);
void WriteHostJump(HostAddress site, const void* routine);

// Where a CALL or JMP rel32 at the start of these bytes (read at site) leads; false when they
// start with neither. A site of more than five bytes may hold one followed by NOPs.
bool Rel32Target(HostAddress site, const uint8_t* bytes, uint32_t size, uint32_t& target);
