/*
 * Binds the pad bridge once. It finds an already loaded GInputIII.asi, calls its ordinal-1 export
 * for the interface object, and records in PadBridgeBound which step failed. On any failure a
 * static do-nothing bridge, whose slot-2 query answers false, becomes active.
 */
#include "camera_plugin/host/pad_bridge.h"

#include <windows.h>

PadBridge* ActivePadBridge = nullptr;
PadBridgeBinding PadBridgeBound = PadBridgeBinding::NotBound;
void* GInputModule = nullptr;

namespace {

// The do-nothing bridge: pad input is never in use.
void* __thiscall NullDestroy(PadBridge* self, uint32_t) { return self; }
bool __thiscall NullQuery(PadBridge*) { return false; }
int32_t __thiscall NullQuery3(PadBridge*) { return -1; }
uint32_t __thiscall NullOperation(PadBridge*, uint32_t, uint32_t) { return 0; }

constexpr PadBridgeTable NullPadBridgeTable = {NullDestroy, NullQuery,     NullQuery,
                                               NullQuery3,  NullOperation, NullOperation};

// Built on first use and shared by every caller.
PadBridge& NullPadBridge() {
    static PadBridge bridge{&NullPadBridgeTable};
    return bridge;
}

using GInputInterfaceExport = PadBridge* (__cdecl*)();

PadBridge* FindGInput() {
    HMODULE ginput = nullptr;
    // Flags 0 take a reference that is never released: GInput stays loaded.
    if (!GetModuleHandleExA(0, "GInputIII.asi", &ginput) || ginput == nullptr) {
        PadBridgeBound = PadBridgeBinding::NoGInput;
        return nullptr;
    }
    GInputModule = ginput;
    // Looked up by ordinal 1, not by name.
    FARPROC exported = GetProcAddress(ginput, MAKEINTRESOURCEA(1));
    if (exported == nullptr) {
        PadBridgeBound = PadBridgeBinding::NoExport;
        return nullptr;
    }
    PadBridge* bridge = reinterpret_cast<GInputInterfaceExport>(reinterpret_cast<void*>(exported))();
    // A null object from the export is a failure of its own.
    PadBridgeBound = bridge != nullptr ? PadBridgeBinding::GInput : PadBridgeBinding::NoObject;
    return bridge;
}

}  // namespace

void BindPadBridge() {
    // Once bound, later calls change neither the bridge nor the report.
    if (ActivePadBridge != nullptr) return;
    PadBridge* ginput = FindGInput();
    ActivePadBridge = ginput != nullptr ? ginput : &NullPadBridge();
}
