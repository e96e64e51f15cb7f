// Entry of a test DLL run by the simulated host.
#include <gtest/gtest.h>

#include "simulated_host/enter_site.h"
#include "simulated_host/host_faults.h"

extern "C" __declspec(dllexport) int RunTests(int argc, char** argv) {
    if (!sim::TakeHostX87ControlFromEnvironment()) return 1;
    sim::InstallHostFaultHandler();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
