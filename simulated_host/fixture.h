// The base of every test in the simulated host: host memory reset, the Windows seam and
// the call log emptied, no stand-in GInput loaded.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <source_location>
#include <string>

#include "simulated_host/fake_ginput/fake_ginput.h"
#include "simulated_host/enter_site.h"
#include "simulated_host/host_fake.h"
#include "simulated_host/host_memory.h"
#include "simulated_host/plugin_loader.h"
#include "simulated_host/windows_seam.h"

namespace sim {

class SimHostTest : public testing::Test {
protected:
    // A fresh host. Fixtures extend both: SetUp builds their scene, TearDown unloads what
    // they loaded before calling this one, which runs the end-of-test checks.
    void SetUp() override;
    void TearDown() override;

    // Loads the stand-in GInput (it stays loaded until the test or row ends). Loaded
    // already, its calls so far are checked before its counters start again.
    FakeGInputControl& LoadFakeGInput();

    // One row of a table, on a host of its own. Made at the start of the row, it ends what
    // came before (TearDown: the end-of-test checks) and gives the row the host SetUp gives
    // a test, the fixture's scene included; at the end of the row it runs the end-of-test
    // checks on what the row left, while the row's name still marks every failure.
    //
    //   for (const Case& c : cases) {
    //       const auto row = BeginRow(c.name);
    //       ...
    class TableRow {
    public:
        TableRow(SimHostTest& test, const std::string& name, const std::source_location& where);
        ~TableRow();
        TableRow(const TableRow&) = delete;
        TableRow& operator=(const TableRow&) = delete;

    private:
        SimHostTest& test_;
        testing::ScopedTrace trace_;
    };
    TableRow BeginRow(const std::string& name,
                      std::source_location where = std::source_location::current()) {
        return TableRow(*this, name, where);
    }
    TableRow BeginRow(const testing::Message& name,
                      std::source_location where = std::source_location::current()) {
        return TableRow(*this, name.GetString(), where);
    }

private:
    // GInput's slots are member functions: every call so far handed the object over in ECX.
    static void ExpectGInputCalledWithItsObject();
};

}  // namespace sim
