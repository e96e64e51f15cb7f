#include "simulated_host/fixture.h"

namespace sim {

namespace {

// Null when the module is not loaded, so callers skip their checks.
FakeGInputControl* LoadedGInputControl() {
    HMODULE ginput = GetModuleHandleA("GInputIII.asi");
    if (ginput == nullptr) return nullptr;
    return reinterpret_cast<FakeGInputControlBlockFn>(
        reinterpret_cast<void*>(GetProcAddress(ginput, "FakeGInputControlBlock")))();
}

void UnloadFakeGInput() {
    // The camera plug-in takes a reference it never gives back; drop them all.
    while (HMODULE ginput = GetModuleHandleA("GInputIII.asi")) FreeLibrary(ginput);
}

}  // namespace

void SimHostTest::SetUp() {
    UnloadFakeGInput();
    ResetHostMemory();
    ResetSeam();
    CallLog().clear();
    Recording = true;
}

void SimHostTest::TearDown() {
    ExpectGInputCalledWithItsObject();
    UnloadFakeGInput();
}

void SimHostTest::ExpectGInputCalledWithItsObject() {
    if (const FakeGInputControl* control = LoadedGInputControl()) {
        EXPECT_EQ(control->wrongThisCalls, 0) << "GInput slots called without their object";
    }
}

FakeGInputControl& SimHostTest::LoadFakeGInput() {
    ExpectGInputCalledWithItsObject();
    HMODULE ginput = LoadLibraryA(SimulatedHostPath("GInputIII.asi").c_str());
    EXPECT_NE(ginput, nullptr);
    FakeGInputControl* control = LoadedGInputControl();
    *control = FakeGInputControl{};
    return *control;
}

SimHostTest::TableRow::TableRow(SimHostTest& test, const std::string& name,
                                const std::source_location& where)
    : test_(test), trace_(where.file_name(), int(where.line()), name) {
    // Tearing down first runs the previous row's checks and unloads its GInput.
    test_.TearDown();
    test_.SetUp();
}

SimHostTest::TableRow::~TableRow() { test_.TearDown(); }

}  // namespace sim
