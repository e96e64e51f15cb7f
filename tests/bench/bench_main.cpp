// Runs every registered frame case in the simulated host and prints ns per frame, heap
// allocations per frame and VirtualProtect calls per frame. Under qemu-i386 emulation the
// nanoseconds are not comparable with a native run, so each frame is also given as a
// multiple of two references measured in the same run: a call of a host double that does
// nothing (what the frames' host calls cost at the least), and one protection change with
// its restore, which every host write pays. The counts are the plug-ins' rules as well: a
// frame that allocates, or makes other protection changes than its case names, fails the
// benchmark after the figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/bench/frame_bench.h"
#include "simulated_host/fixture.h"
#include "simulated_host/guide_host.h"
#include "simulated_host/host_faults.h"

namespace bench {
std::vector<FrameCase>& FrameCases() {
    static std::vector<FrameCase> cases;
    return cases;
}

std::vector<std::string>& Failures() {
    static std::vector<std::string> failures;
    return failures;
}

void Fail(const std::string& what) { Failures().push_back(what); }
}  // namespace bench

namespace {

constexpr uint32_t EmptyRoutine = sim::ScratchCode + 0x800;
constexpr uint32_t ProtectedByte = sim::ScratchData;
using EmptyHostRoutine = sim::PlainFake<EmptyRoutine, void()>;

constexpr int WarmUpCalls = 100;

// Nanoseconds per call of step over count calls: the fastest of the rounds they are made in.
// The code does the same work in every round; a slower round is one in which the machine
// served something else (other processes, another virtual machine on the same host).
constexpr int Rounds = 9;

template <class Step>
double NanosecondsPer(int count, Step step) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double perCall[Rounds] = {};
    int rounds = 0;
    for (int done = 0; done < count; ++rounds) {
        const int calls = rounds == Rounds - 1 ? count - done : std::max(1, count / Rounds);
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < calls; ++i) step();
        QueryPerformanceCounter(&end);
        perCall[rounds] =
            double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / calls;
        done += calls;
    }
    return *std::min_element(perCall, perCall + rounds);
}

bool RunsEmulated() {
    const char* mode = std::getenv("KELVORA_32BIT_MODE");
    return mode != nullptr && std::strcmp(mode, "emulated") == 0;
}

const char* WayOf32BitCode() {
    const char* mode = std::getenv("KELVORA_32BIT_MODE");
    if (mode == nullptr) return "not told (run outside ./test.sh)";
    return RunsEmulated() ? "emulated with qemu-i386" : mode;
}

// The route frame in three parts: the mask (the radar frame site alone), the band (the
// frame less the same frame without one) and the rest: the host's route search call, the
// hotkeys, the destination and the marker. Then a segment of the band: with the simulated
// host, and the plug-in's own work (the host's per-segment routines as bare returns).
void PrintRouteSplit(const std::map<std::string, double>& timeOf, double hostCall,
                     double protection) {
    const auto full = timeOf.find(bench::RouteFrame);
    const auto noBand = timeOf.find(bench::RouteFrameWithoutBand);
    const auto mask = timeOf.find(bench::RouteMaskAlone);
    const auto bare = timeOf.find(bench::RouteFrameBareHost);
    const auto bareNoBand = timeOf.find(bench::RouteFrameBareHostWithoutBand);
    if (full == timeOf.end() || noBand == timeOf.end() || mask == timeOf.end() ||
        bare == timeOf.end() || bareNoBand == timeOf.end())
        return;
    const double band = full->second - noBand->second;
    const double rest = noBand->second - mask->second;
    std::printf("\nroute frame %.3f x protection (goal: at most %.0f, %s): search call and the"
                " rest %.3f, band %.3f, mask %.3f\n",
                full->second / protection, bench::RouteFrameGoal,
                full->second / protection <= bench::RouteFrameGoal ? "met" : "NOT MET",
                rest / protection, band / protection, mask->second / protection);
    const double segment = band / bench::RouteSegments;
    const double own = (bare->second - bareNoBand->second) / bench::RouteSegments;
    std::printf("a segment of the band: %.1f ns (%.1f x host call, %.4f x protection) with the"
                " simulated host;\n  the plug-in's own work %.1f ns (%.1f x host call, %.4f x"
                " protection) with the host's routines as bare returns,\n  goal natively at most"
                " %.0f ns (%s)\n",
                segment, segment / hostCall, segment / protection, own, own / hostCall,
                own / protection, bench::RouteSegmentGoalNs,
                RunsEmulated() ? "not measurable here: 32-bit code runs emulated"
                : own <= bench::RouteSegmentGoalNs ? "met"
                                                    : "NOT MET");
}

// bLiveSettings: what a look at the settings file adds to a frame, and a frame that takes a
// saved file up (the pair of frames less a frame with a look).
void PrintLiveSettingsFigures(const std::map<std::string, double>& timeOf, double protection) {
    const auto plain = timeOf.find(bench::FollowCameraFrame);
    const auto look = timeOf.find(bench::FollowCameraWithLook);
    const auto pair = timeOf.find(bench::FollowCameraLookAndReload);
    if (plain == timeOf.end() || look == timeOf.end() || pair == timeOf.end()) return;
    const double reload = pair->second - look->second;
    std::printf("\nsettings file (bLiveSettings): a frame with a look %.3f x protection (the look "
                "%.3f);\n  a frame that takes a saved file up %.3f x protection\n",
                look->second / protection, (look->second - plain->second) / protection,
                reload / protection);
}

// The follow camera turned by the stick per frame and per second: what bFpsIndependentStick
// costs a frame.
void PrintStickFigures(const std::map<std::string, double>& timeOf, double protection) {
    const auto perFrame = timeOf.find(bench::FollowCameraStickPerFrame);
    const auto perSecond = timeOf.find(bench::FollowCameraStickPerSecond);
    if (perFrame == timeOf.end() || perSecond == timeOf.end()) return;
    std::printf("\nright stick (bFpsIndependentStick): per frame %.3f x protection, per second "
                "%.3f x protection (%+.1f %%)\n",
                perFrame->second / protection, perSecond->second / protection,
                100.0 * (perSecond->second / perFrame->second - 1.0));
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
            sim::gps::Build10::PoseAsBuild();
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
    sim::InstallHostFaultHandler();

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
        const int allocations = sim::Seam().allocations;
        const size_t protects = sim::Seam().protectCalls.size();
        std::printf("%-32s %10.1f %8.3f %9.2f %12.1f %12.3f\n", frameCase.name.c_str(), ns,
                    double(allocations) / frames, double(protects) / frames, ns / hostCall,
                    ns / protection);
        if (!frameCase.reference) {
            if (allocations != 0)
                bench::Fail(frameCase.name + ": " + std::to_string(allocations) +
                            " heap allocations in " + std::to_string(frames) + " frames");
            if (protects != size_t(frameCase.protectionChanges) * size_t(frames))
                bench::Fail(frameCase.name + ": " + std::to_string(protects) +
                            " protection changes in " + std::to_string(frames) + " frames, not " +
                            std::to_string(frameCase.protectionChanges) + " a frame");
        }
        timeOf[frameCase.name] = ns;
        frame = nullptr;
    }
    PrintRouteSplit(timeOf, hostCall, protection);
    PrintLiveSettingsFigures(timeOf, protection);
    PrintStickFigures(timeOf, protection);
    std::printf("\nallocs, protects: per frame; x host call, x protection: the frame's time as a\n"
                "multiple of each reference, comparable between native and emulated runs\n");
    PrintStartUpFigures(protection);
    for (const std::string& failure : bench::Failures()) std::printf("FAILED: %s\n", failure.c_str());
    std::printf("benchmark complete: %zu frame cases, %zu rules broken\n",
                bench::FrameCases().size(), bench::Failures().size());
    std::fflush(stdout);
    return bench::Failures().empty() ? 0 : 1;
}
