// A stand-in for GInput under its module name "GInputIII.asi": its ordinal-1 export hands
// out an interface object with GInput's six-slot table (Microsoft layout), or null. Every
// slot checks that its object came in ECX, as a member function's does, and the bool slots
// leave garbage above AL, as a compiler may: a caller that reads more than AL sees it.
#include <cstdint>

#include "simulated_host/fake_ginput/fake_ginput.h"

namespace {

FakeGInputControl control;

struct Interface {
    const void* const* table;
};

extern Interface object;

// A bool in AL with the upper bytes of EAX not cleared.
constexpr uint32_t BoolWithGarbage(bool value) { return 0xA5C3E100u | (value ? 1u : 0u); }

void Enter(int slot, const Interface* self) {
    ++control.slotCalls[slot];
    if (self != &object) ++control.wrongThisCalls;
}

void* __thiscall Slot0(Interface* self, uint32_t) {
    Enter(0, self);
    return self;
}
uint32_t __thiscall Slot1(Interface* self) {
    Enter(1, self);
    return BoolWithGarbage(false);
}
uint32_t __thiscall Slot2IsPadActive(Interface* self) {
    Enter(2, self);
    return BoolWithGarbage(control.padActive != 0);
}
int32_t __thiscall Slot3(Interface* self) {
    Enter(3, self);
    return 0;
}
uint32_t __thiscall Slot4(Interface* self, uint32_t, uint32_t) {
    Enter(4, self);
    return 0;
}
uint32_t __thiscall Slot5(Interface* self, uint32_t, uint32_t) {
    Enter(5, self);
    return 0;
}

const void* const table[6] = {
    reinterpret_cast<const void*>(&Slot0), reinterpret_cast<const void*>(&Slot1),
    reinterpret_cast<const void*>(&Slot2IsPadActive), reinterpret_cast<const void*>(&Slot3),
    reinterpret_cast<const void*>(&Slot4), reinterpret_cast<const void*>(&Slot5)};

Interface object{table};

}  // namespace

extern "C" void* __cdecl GInputInterface() {
    ++control.exportCalls;
    return control.returnNull ? nullptr : &object;
}

extern "C" FakeGInputControl* __cdecl FakeGInputControlBlock() { return &control; }
