// Test programs for the test runner to judge. Most ctest entries built from this file pick
// two of the deliberately broken cases below, and the runner must report each of them
// failed although the program always ends with exit status 0; one entry runs the last
// case, which must pass.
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
    const int failed = RUN_ALL_TESTS();
    (void)failed;
    return 0;
}

// Exceptions that Wine raises and handles inside a test program must leave it running.
// Under qemu-i386 a page fault reached Wine as an illegal instruction, which its own
// guarded reads do not expect, and the program ended.
TEST(RunnerSelfCheck, ExceptionsRaisedInsideWineAreHandled) {
    EXPECT_TRUE(IsBadReadPtr(reinterpret_cast<const void*>(8), 4));
    static const int readable = 1;
    EXPECT_FALSE(IsBadReadPtr(&readable, sizeof readable));
    const auto output = reinterpret_cast<void(WINAPI*)(LPCSTR)>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "OutputDebugStringA")));
    ASSERT_NE(output, nullptr);
    for (int i = 0; i < 3; ++i) output("a line for a debugger that is not there\n");
}
