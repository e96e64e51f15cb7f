// Deliberately broken test programs for the test runner to judge. Each ctest entry built
// from this file picks two of the cases below; the runner must report every one of them
// failed, although the program always ends with exit status 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

TEST(RunnerSelfCheck, Passes) {}

TEST(RunnerSelfCheck, FailsOnce) { ADD_FAILURE() << "a deliberate failure"; }

// Ends the process before GoogleTest can print its summary or write its report.
TEST(RunnerSelfCheck, EndsProcessWithStatus0) {
    std::fflush(stdout);
    ExitProcess(0);
}

// Unlike the real test programs, the result of the run is thrown away: exit status 0.
extern "C" __declspec(dllexport) int RunTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    (void)RUN_ALL_TESTS();
    return 0;
}
