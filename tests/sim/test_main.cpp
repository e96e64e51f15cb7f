// Entry of a test DLL run by the simulated host.
#include <gtest/gtest.h>

#include "tests/sim/enter_site.h"

extern "C" __declspec(dllexport) int RunTests(int argc, char** argv) {
    if (!sim::TakeHostX87ControlFromEnvironment()) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
