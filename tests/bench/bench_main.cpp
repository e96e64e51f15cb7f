// Runs every registered frame case in the simulated host and prints ns per frame, heap
// allocations per frame and VirtualProtect calls per frame. Under qemu-i386 emulation the
// nanoseconds are not comparable with a native run, so each frame is also given as a
// multiple of two references measured in the same run: a call of a host double that does
// nothing (what the frames' host calls cost at the least), and one protection change with
// its restore, which every host write pays.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/bench/frame_bench.h"
#include "tests/sim/fixture.h"

namespace bench {
std::vector<FrameCase>& FrameCases() {
    static std::vector<FrameCase> cases;
    return cases;
}
}  // namespace bench

namespace {

constexpr uint32_t EmptyRoutine = sim::ScratchCode + 0x800;
constexpr uint32_t ProtectedByte = sim::ScratchData;
using EmptyHostRoutine = sim::PlainFake<EmptyRoutine, void()>;

constexpr int WarmUpCalls = 100;

// Nanoseconds per call of step.
template <class Step>
double NanosecondsPer(int count, Step step) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) step();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / count;
}

const char* WayOf32BitCode() {
    const char* mode = std::getenv("KELVORA_32BIT_MODE");
    if (mode == nullptr) return "not told (run outside ./test.sh)";
    return std::strcmp(mode, "emulated") == 0 ? "emulated with qemu-i386" : mode;
}

// The route frame in three parts: the mask (the radar frame site alone), the band (the
// frame less the same frame without one) and the rest: the host's route search call, the
// hotkeys, the destination and the marker.
void PrintRouteSplit(const std::map<std::string, double>& timeOf, double protection) {
    const auto full = timeOf.find(bench::RouteFrame);
    const auto noBand = timeOf.find(bench::RouteFrameWithoutBand);
    const auto mask = timeOf.find(bench::RouteMaskAlone);
    if (full == timeOf.end() || noBand == timeOf.end() || mask == timeOf.end()) return;
    const double band = full->second - noBand->second;
    const double rest = noBand->second - mask->second;
    std::printf("\nroute frame %.3f x protection (goal: at most %.0f, %s): search call and the"
                " rest %.3f, band %.3f, mask %.3f\n",
                full->second / protection, bench::RouteFrameGoal,
                full->second / protection <= bench::RouteFrameGoal ? "met" : "NOT MET",
                rest / protection, band / protection, mask->second / protection);
}

// Process attach of the camera plug-in with every option on, with and without its start-up
// report, and of the route guide (which always writes one): the median of several loads.
void PrintStartUpFigures(double protection) {
    constexpr int Loads = 15;
    const std::string ini =
        "bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nbTorsoFix=1\nkeyWalk=0x12\n"
        "fRightStickVerticalSensitivity=1\nfRightStickHorizontalSensitivity=1\n";
    auto median = [&](auto load) {
        std::vector<double> times;
        for (int i = 0; i < Loads; ++i) {
            sim::ResetHostMemory();
            sim::ResetSeam();
            sim::PoseAsCameraBuild10();
            sim::PokeBytes(0x60F428, {0x52, 0x6F, 0x63, 0x6B});  // "Rock"
            times.push_back(load()->attachMicroseconds());
        }
        std::sort(times.begin(), times.end());
        return times[Loads / 2];
    };
    const double withReport = median([&] { return sim::LoadCameraPlugin(ini); });
    const double withoutReport =
        median([&] { return sim::LoadCameraPlugin("bStartupReport=0\n" + ini); });
    const double guide = median([] { return sim::LoadRouteGuide(); });
    std::printf("\nstart-up (process attach, median of %d):\n", Loads);
    std::printf("  camera plug-in, everything on: with report %.0f us, without %.0f us, "
                "ratio %.2f\n", withReport, withoutReport, withReport / withoutReport);
    std::printf("  route guide, with its report: %.0f us (%.1f x protection)\n", guide,
                guide * 1000.0 / protection);
}

}  // namespace

extern "C" __declspec(dllexport) int RunTests(int argc, char** argv) {
    int frames = 20000;
    if (argc > 1) frames = std::atoi(argv[1]);
    std::printf("32-bit code: %s\n", WayOf32BitCode());

    sim::ResetHostMemory();
    sim::Recording = false;
    EmptyHostRoutine::Place();
    const auto emptyHostCall = [] { reinterpret_cast<void(__cdecl*)()>(EmptyRoutine)(); };
    const auto protectionChange = [] {
        DWORD old = 0;
        VirtualProtect(sim::Ptr<void>(ProtectedByte), 1, PAGE_EXECUTE_READWRITE, &old);
        VirtualProtect(sim::Ptr<void>(ProtectedByte), 1, old, &old);
    };
    NanosecondsPer(WarmUpCalls, emptyHostCall);
    const double hostCall = NanosecondsPer(frames, emptyHostCall);
    NanosecondsPer(WarmUpCalls, protectionChange);
    const double protection = NanosecondsPer(frames, protectionChange);
    std::printf("references: host double call %.1f ns, protection change and restore %.1f ns\n\n",
                hostCall, protection);

    std::printf("%-32s %10s %8s %9s %12s %12s\n", "frame", "ns/frame", "allocs", "protects",
                "x host call", "x protection");
    std::map<std::string, double> timeOf;
    for (const bench::FrameCase& frameCase : bench::FrameCases()) {
        sim::ResetHostMemory();
        sim::ResetSeam();
        sim::Recording = true;
        std::function<void()> frame = frameCase.setUp();
        sim::Recording = false;
        NanosecondsPer(WarmUpCalls, frame);
        sim::ResetSeam();
        const double ns = NanosecondsPer(frames, frame);
        std::printf("%-32s %10.1f %8.3f %9.2f %12.1f %12.3f\n", frameCase.name.c_str(), ns,
                    double(sim::Seam().allocations) / frames,
                    double(sim::Seam().protectCalls.size()) / frames, ns / hostCall,
                    ns / protection);
        timeOf[frameCase.name] = ns;
        frame = nullptr;
    }
    PrintRouteSplit(timeOf, protection);
    std::printf("\nallocs, protects: per frame; x host call, x protection: the frame's time as a\n"
                "multiple of each reference, comparable between native and emulated runs\n");
    PrintStartUpFigures(protection);
    std::printf("benchmark complete: %zu frame cases\n", bench::FrameCases().size());
    std::fflush(stdout);
    return 0;
}
