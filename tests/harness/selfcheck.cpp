// Test programs for the test runner to judge. Most ctest entries built from this file pick
// two of the deliberately broken cases below, and the runner must report each of them
// failed although the program always ends with exit status 0, without starting it again;
// one entry runs the handled-exceptions case, which must pass, and one makes the program
// crash before its tests on its first start only, which the runner must start again.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(RunnerSelfCheck, Passes) {}

TEST(RunnerSelfCheck, FailsOnce) { ADD_FAILURE() << "a deliberate failure"; }

// Ends the process before GoogleTest can print its summary or write its report.
TEST(RunnerSelfCheck, EndsProcessWithStatus0) {
    std::fflush(stdout);
    ExitProcess(0);
}

// An access violation that nothing handles. (Page zero may be mapped in the simulated
// host's process, so the page is reserved without access.)
static void WriteToNoAccessPage() {
    void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    *static_cast<volatile int*>(page) = 1;
}

// Ends the program with an access violation, before GoogleTest starts, on the first start
// that the runner makes: its marker is left in the folder the runner keeps for both starts.
static void CrashOnFirstStart() {
    const char* state = std::getenv("KELVORA_RUN_STATE");
    if (state == nullptr) {
        std::printf("KELVORA_RUN_STATE is not set: not run by the test runner\n");
        ExitProcess(3);
    }
    const std::string marker = std::string(state) + "\\started-once";
    if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    const HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot leave the marker %s (error %lu)\n", marker.c_str(), GetLastError());
        ExitProcess(3);
    }
    CloseHandle(file);
    std::printf("first start: crashing before GoogleTest starts\n");
    std::fflush(stdout);
    WriteToNoAccessPage();
}

// An access violation in a test: Wine ends the program at once, with no debugger.
TEST(RunnerSelfCheck, CrashesInATest) {
    std::fflush(stdout);
    WriteToNoAccessPage();
}

// Waits for an event that nothing sets: the program stays idle for ever.
TEST(RunnerSelfCheck, WaitsForEver) {
    std::fflush(stdout);
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, nullptr), INFINITE);
}

// Unlike the real test programs, the result of the run is thrown away: exit status 0.
extern "C" __declspec(dllexport) int RunTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash-before-tests-on-first-start") == 0) {
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            CrashOnFirstStart();
            break;
        }
    }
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
