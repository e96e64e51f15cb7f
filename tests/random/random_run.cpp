/*
 * Builds the machinery of the random host tests: seeded values for host memory, the run's settings
 * read once from the environment, and a watch that runs episodes on a worker thread and turns
 * hangs, faults and explicit failures into one report. A Generator decides per frame whether it is
 * wild and writes values through Put. Its WildValues list remembers each place holding an
 * out-of-range value until that place is overwritten or repaired. ThisRun caches the settings on
 * its first call, and EpisodeCount and RunsEpisode derive from them which episodes run.
 * FrameWatch::Run publishes itself through the single activeWatch pointer and a vectored handler,
 * so two Runs must never overlap.
 */
#include "tests/random/random_run.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simulated_host/worker_thread.h"

namespace randomhost {

// Stream goes into the high 32 bits and episode into the low 32, so distinct (stream, episode)
// pairs under one run seed start distinct generators. The first output is discarded and the second
// is mixed once more with the episode. The result depends only on the three arguments, which is
// what lets one episode replay alone.
uint64_t EpisodeSeed(uint64_t runSeed, uint32_t stream, uint32_t episode) {
    Rng mix(runSeed ^ (uint64_t(stream) << 32) ^ episode);
    mix.Next();
    return mix.Next() ^ (uint64_t(episode) * 0xD1B54A32D192ED03ull);
}

// Draws one of 20 cases. Two give +0, one gives -0, one a Tiny value, and one an exact value (0
// when it lies beyond range). One gives a uniform value within ±min(range, 1), and the other 14 a
// uniform value over ±range. Example: with range 0.2, an Exact pick of 0.5 becomes 0.
float CleanFloat(Rng& rng, float range) {
    // FLT_TRUE_MIN and ±1e-40 are denormals and FLT_MIN is the smallest normal, so both sides of
    // the denormal boundary occur.
    static constexpr float Tiny[] = {FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-40f,
                                     -1e-40f,      FLT_MIN,       -FLT_MIN};
    static constexpr float Exact[] = {1.0f, -1.0f, 0.5f, -0.5f, 0.25f, 0.1f, -0.1f, 2.0f};
    switch (rng.Below(20)) {
        case 0:
        case 1: return 0.0f;
        case 2: return -0.0f;
        case 3: return rng.Pick(Tiny);
        case 4: {
            const float exact = rng.Pick(Exact);
            return std::fabs(exact) <= range ? exact : 0.0f;
        }
        case 5: {
            // Clamping to 1 samples small magnitudes even when the range is large: range 1000
            // gives values in [-1, 1] here.
            const float small = range < 1.0f ? range : 1.0f;
            return rng.Uniform(-small, small);
        }
        default: return rng.Uniform(-range, range);
    }
}

// Builds the value from raw IEEE-754 bits with a random sign. One eighth each is a quiet NaN, a
// signalling NaN, infinity or the largest float, and the other half is a large finite value.
float WildFloat(Rng& rng) {
    const uint32_t sign = rng.Chance(0.5) ? 0x80000000u : 0u;
    uint32_t bits;
    switch (rng.Below(8)) {
        case 0:  // quiet NaN with a payload
            // The payload is 1 to 0x3FFFFE beside the quiet bit, never 0, so the result never
            // equals the plain quiet NaN 0x7FC00000 or 0xFFC00000.
            bits = sign | 0x7FC00000u | (1u + rng.Bits() % 0x3FFFFEu);
            break;
        case 1:  // signalling NaN
            // A payload of at least 1 keeps the mantissa nonzero, so this stays a NaN rather than
            // infinity, and it stays below the quiet bit, so it stays signalling.
            bits = sign | 0x7F800000u | (1u + rng.Bits() % 0x3FFFFEu);
            break;
        case 2:
            bits = sign | 0x7F800000u;  // infinity
            break;
        case 3:
            bits = sign | 0x7F7FFFFFu;  // the largest float
            break;
        default:  // 2^34 (above 1e10) to the largest float, built from its bits
            // An exponent field of 161 to 254 spans 2^34 to just under 2^128. Field 255 is left
            // out because it would encode infinity or NaN.
            bits = sign | uint32_t(rng.Between(127 + 34, 254)) << 23 | (rng.Bits() & 0x7FFFFFu);
    }
    float value;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&value, &bits, 4);
    return value;
}

// Half the time one of the Ends, otherwise the low 16 bits of Bits(), so extremes and small values
// come far more often than uniform draws would give.
int16_t AnyWord(Rng& rng) {
    static constexpr int16_t Ends[] = {0, 1, -1, INT16_MIN, INT16_MAX, 2, 255, 256};
    return rng.Chance(0.5) ? rng.Pick(Ends) : int16_t(rng.Bits());
}

int32_t AnyInt(Rng& rng) {
    static constexpr int32_t Ends[] = {0, 1, -1, INT32_MIN, INT32_MAX, 2, 0x10000, -0x10000};
    return rng.Chance(0.5) ? rng.Pick(Ends) : int32_t(rng.Bits());
}

// NaN and infinities fail isfinite first, so they are out of range whatever the range. A range of
// 0 admits only ±0.
bool InRange(float value, float range) { return std::isfinite(value) && std::fabs(value) <= range; }

// wildShare is forced to 0 in a clean frame, so Gen never yields a wild value there. In about
// three frames of five, the host's own values go back over the remembered wild ones before this
// frame writes anything.
void Generator::BeginFrame(double wildChance, double share) {
    wildFrame = rng.Chance(wildChance);
    wildShare = wildFrame ? share : 0.0;
    if (rng.Chance(0.6)) wild.Repair(rng);
}

// In a clean frame the short-circuit skips Chance, so no random number is spent on the wild
// decision.
float Generator::Gen(float range) {
    return wildFrame && rng.Chance(wildShare) ? WildFloat(rng) : CleanFloat(rng, range);
}

// The note stores field's address, so field must stay at that place in host memory while it is
// listed.
void Generator::Put(float& field, float range) {
    field = Gen(range);
    NoteIfWild(field, range);
}

// Only the reference's address is kept, so value must live in host memory that outlasts the entry,
// never in a temporary.
void Generator::NoteIfWild(const float& value, float range) {
    if (!InRange(value, range)) wild.Note(value, range);
}

// The first of the five changes returns 0, meaning the tests' own word. Any other clears its bits
// in testControl and sets its own. Example: testControl 0x037F with {0x0C00, 0x0400} gives 0x077F,
// rounding down; with {0x0300, 0} it gives 0x007F, 24-bit precision.
uint16_t PickHostX87Control(Rng& rng, uint16_t testControl) {
    // Bits cleared and set: none, precision control to 24 bits, rounding control.
    static constexpr uint16_t Changes[][2] = {
        {0, 0}, {0x0300, 0x0000}, {0x0C00, 0x0400}, {0x0C00, 0x0800}, {0x0C00, 0x0C00}};
    const auto& change = Changes[rng.Below(5)];
    return change[0] == 0 ? 0 : uint16_t((testControl & ~change[0]) | change[1]);
}

// Appends formatted text and advances out past it, always keeping one byte of room for the
// terminator. Once room is 1, calls write nothing. Example: with room 10, 15 formatted characters
// write 9, and room becomes 1 with out on the terminator.
void TextWriter::operator()(const char* format, ...) {
    if (room <= 1) return;
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(out, room, format, arguments);
    va_end(arguments);
    // An encoding error leaves the position unchanged.
    if (n < 0) return;
    const size_t used = size_t(n) < room ? size_t(n) : room - 1;
    out += used;
    room -= used;
}

// Each mismatch goes through Fail. All three checks still run, but only the first failure recorded
// by the watch is kept.
void ExpectSiteReturn(FrameWatch& watch, const char* what, const sim::SiteResult& result,
                      uint32_t removedBytes, uint16_t hostX87) {
    if (result.removedBytes() != removedBytes)
        watch.Fail("%s removed %u bytes of stack arguments, not %u", what,
                   unsigned(result.removedBytes()), unsigned(removedBytes));
    if (result.fpuDepthChange() != 0)
        watch.Fail("%s left the x87 stack %d deep", what, result.fpuDepthChange());
    const uint16_t host = hostX87 != 0 ? hostX87 : result.fpuControlOfTest;
    if (result.fpuControlAfter != host)
        watch.Fail("%s left the x87 control word 0x%04X, the host's is 0x%04X", what,
                   unsigned(result.fpuControlAfter), unsigned(host));
}

// Keeps the address and the current bits. Comparing bits matches a NaN exactly, which float ==
// could not do. The const_cast lets Repair later write through the same address.
void WildValues::Note(const float& value, float range) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    entries_.push_back({const_cast<float*>(&value), bits, range});
}

// Compacts in place, keeping order. An entry survives only while its memory still holds the noted
// bits, so any write over it drops it, even a write of another wild value.
bool WildValues::AllGone() {
    size_t kept = 0;
    for (const Entry& entry : entries_) {
        uint32_t now;
        std::memcpy(&now, entry.address, 4);
        if (now == entry.bits) entries_[kept++] = entry;
    }
    entries_.resize(kept);
    return kept == 0;
}

// Entries already overwritten are dropped. Those with a range above 0 get a CleanFloat written in
// place and are dropped too. Only range-0 entries still holding their wild bits stay.
void WildValues::Repair(Rng& rng) {
    size_t kept = 0;
    for (const Entry& entry : entries_) {
        uint32_t now;
        std::memcpy(&now, entry.address, 4);
        if (now != entry.bits) continue;
        if (entry.range > 0.0f)
            *entry.address = CleanFloat(rng, entry.range);
        else
            entries_[kept++] = entry;
    }
    entries_.resize(kept);
}

namespace {

// The seed a run takes unless told another: fixed, so that every run of the suite drives
// the same host states and a fault once caught is caught every time.
constexpr uint64_t DefaultSeed = 0x16A0C0FFEEull;

// Starts from the defaults (the fixed seed, scale 1, every episode, native, a 10 s hang limit).
// Each variable overrides only when it is set and non-empty. strtoull with base 0 accepts decimal
// or 0x hexadecimal, and unparsable text converts to 0.
RunSettings ReadRunSettings() {
    RunSettings run{DefaultSeed, 1.0, -1, false, 10000};
    if (const char* seed = std::getenv("KELVORA_RANDOM_SEED"); seed && *seed)
        run.seed = std::strtoull(seed, nullptr, 0);
    if (const char* scale = std::getenv("KELVORA_RANDOM_SCALE"); scale && *scale)
        run.scale = std::strtod(scale, nullptr);
    if (const char* episode = std::getenv("KELVORA_RANDOM_EPISODE"); episode && *episode)
        run.onlyEpisode = std::atoi(episode);
    const char* mode = std::getenv("KELVORA_32BIT_MODE");
    // Only the exact text "emulated" counts. Any other value, or no variable, means native.
    run.emulated = mode != nullptr && std::strcmp(mode, "emulated") == 0;
    // Under emulation a frame takes many times as long, and the machine may be busy.
    if (run.emulated) run.hangMilliseconds = 60000;
    std::printf(
        "random host states: seed 0x%llX, scale %g%s%s; replay with "
        "KELVORA_RANDOM_SEED=0x%llX (KELVORA_RANDOM_EPISODE=n for one episode), run "
        "longer with KELVORA_RANDOM_SCALE=10\n",
        (unsigned long long)run.seed, run.scale,
        run.emulated ? ", emulated (a quarter of the episodes)" : "",
        run.onlyEpisode >= 0 ? ", one episode" : "", (unsigned long long)run.seed);
    std::fflush(stdout);
    return run;
}

}  // namespace

// The function-local static reads the environment and prints the banner on the first call only,
// even when two threads call it first.
const RunSettings& ThisRun() {
    static const RunSettings run = ReadRunSettings();
    return run;
}

// Scales the count, quarters it under emulation, rounds half up and never goes below one. A single
// episode asked for beyond the count grows the count to include it. Example: default 200, scale 1,
// emulated gives 50, and asking for episode 80 makes it 81.
int EpisodeCount(int defaultCount) {
    const double scaled = defaultCount * ThisRun().scale * (ThisRun().emulated ? 0.25 : 1.0);
    const int count = scaled < 1.0 ? 1 : int(scaled + 0.5);
    return ThisRun().onlyEpisode >= count ? ThisRun().onlyEpisode + 1 : count;
}

bool RunsEpisode(int episode) {
    return ThisRun().onlyEpisode < 0 || ThisRun().onlyEpisode == episode;
}

void PrintCounts(const char* title, const std::vector<EntryCount>& counts) {
    std::printf("%s\n", title);
    for (const EntryCount& count : counts)
        std::printf("  %-58s %10llu\n", count.name, (unsigned long long)count.frames);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// The watch
// ---------------------------------------------------------------------------------------

namespace {

// Set only while FrameWatch::Run is active. The handler reads it to find the watch a fault belongs
// to.
FrameWatch* activeWatch = nullptr;

// A faulted worker continues here, on a stack of its own (the fault may have been a stack
// overflow), and ends.
char escapeStack[64 * 1024] __attribute__((aligned(16)));
// Exit code 3 marks a worker ended after a fault, apart from the 4 that Run gives a hung worker it
// terminates.
void __stdcall EndFaultedWorker() { ExitThread(3); }

// Every other code returns nullptr, and the handler passes it on untouched.
const char* FaultName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "access violation";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
        case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
        case EXCEPTION_INT_OVERFLOW: return "integer overflow";
        case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case STATUS_FLOAT_MULTIPLE_TRAPS:
        case STATUS_FLOAT_MULTIPLE_FAULTS: return "floating-point exception";
        default: return nullptr;
    }
}

}  // namespace

// Acts only on the listed faults, raised on the watched worker while a frame is open. Anything
// else continues the search so other handlers see it. It records the failure and closes the frame.
// It then rewrites the faulting thread's context so the thread resumes in EndFaultedWorker instead
// of retrying the faulting instruction.
LONG CALLBACK WatchFaultHandler(EXCEPTION_POINTERS* info) {
    FrameWatch* watch = activeWatch;
    if (watch == nullptr || !watch->inFrame_ || GetCurrentThreadId() != watch->workerId_)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const char* name = FaultName(record.ExceptionCode);
    if (name == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    char what[256];
    // For an access violation, ExceptionInformation[0] is the kind of access (0 read, 8 execute,
    // any other value reported as writing) and [1] is the address.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
        std::snprintf(what, sizeof what, "%s %s 0x%08lX at 0x%08lX", name,
                      record.ExceptionInformation[0] == 0   ? "reading"
                      : record.ExceptionInformation[0] == 8 ? "executing"
                                                            : "writing",
                      (unsigned long)record.ExceptionInformation[1],
                      (unsigned long)info->ContextRecord->Eip);
    else
        std::snprintf(what, sizeof what, "%s (code 0x%08lX) at 0x%08lX", name,
                      (unsigned long)record.ExceptionCode, (unsigned long)info->ContextRecord->Eip);
    watch->Record(what);
    watch->inFrame_ = false;
    // Starting 64 bytes below the top keeps Esp 16-byte aligned, as the array is.
    info->ContextRecord->Esp = uint32_t(uintptr_t(escapeStack + sizeof escapeStack - 64));
    info->ContextRecord->Eip = uint32_t(uintptr_t(&EndFaultedWorker));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// progress_ changes before inFrame_ is set, so the watcher sees a new count and restarts its clock
// for each frame.
void FrameWatch::BeginFrame(int episode, uint64_t frame) {
    episode_ = episode;
    frame_ = frame;
    progress_ = progress_ + 1;
    inFrame_ = true;
}

// Only the first failure is kept; later calls return at once. The describer appends the frame's
// description into the rest of text_ only when the header fit.
void FrameWatch::Record(const char* what) {
    if (failed_) return;
    failed_ = true;
    const RunSettings& run = ThisRun();
    int length = std::snprintf(
        text_, sizeof text_,
        "seed 0x%llX, episode %d, frame %llu: %s\n"
        "  replay: KELVORA_RANDOM_SEED=0x%llX KELVORA_RANDOM_EPISODE=%d\n  the frame: ",
        (unsigned long long)run.seed, episode_, (unsigned long long)frame_, what,
        (unsigned long long)run.seed, episode_);
    if (length > 0 && size_t(length) < sizeof text_ && describe_ != nullptr)
        describe_(text_ + length, sizeof text_ - size_t(length));
    // At once, in case the process does not live to report it.
    std::printf("FAILURE %s\n", text_);
    std::fflush(stdout);
}

// Text longer than 1 KiB is cut. The body sees Failed() and stops at its next check.
void FrameWatch::Fail(const char* format, ...) {
    char what[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(what, sizeof what, format, arguments);
    va_end(arguments);
    Record(what);
}

// Resets the failure state, publishes this watch, installs the handler first in the chain and
// starts the body on a worker with a 4 MiB stack. It then polls every 100 ms. A change of
// progress, or being between frames, restarts the clock, so only one frame open for the full hang
// limit counts as a hang.
std::string FrameWatch::Run(const std::function<void()>& body) {
    failed_ = false;
    inFrame_ = false;
    text_[0] = 0;
    activeWatch = this;
    void* handler = AddVectoredExceptionHandler(1, WatchFaultHandler);
    HANDLE worker = sim::StartWorkerThread(body, &workerId_, 4 << 20);
    // The handler and the pointer are undone before returning, so nothing stays installed.
    if (worker == nullptr) {
        RemoveVectoredExceptionHandler(handler);
        activeWatch = nullptr;
        return "no worker thread could be started";
    }
    const DWORD hang = randomhost::ThisRun().hangMilliseconds;
    uint64_t seen = progress_;
    DWORD since = GetTickCount();
    while (WaitForSingleObject(worker, 100) != WAIT_OBJECT_0) {
        const uint64_t now = progress_;
        if (now != seen || !inFrame_) {
            seen = now;
            since = GetTickCount();
            continue;
        }
        // Unsigned subtraction keeps this comparison right across the wrap of GetTickCount.
        if (GetTickCount() - since < hang) continue;
        // The worker is stopped before Record, so the describer reads a frame that no longer
        // changes.
        SuspendThread(worker);
        char what[128];
        std::snprintf(what, sizeof what, "the frame did not return within %lu s (a hang)",
                      (unsigned long)(hang / 1000));
        Record(what);
        TerminateThread(worker, 4);
        // Waits for the termination to finish before the handle is closed and the handler removed.
        WaitForSingleObject(worker, INFINITE);
        break;
    }
    CloseHandle(worker);
    RemoveVectoredExceptionHandler(handler);
    activeWatch = nullptr;
    return failed_ ? std::string(text_) : std::string();
}

// Stores the control word the tests run under, after the base set-up. This is the word
// PickHostX87Control alters and 0 stands for.
void RandomHostTest::SetUp() {
    SimHostTest::SetUp();
    __asm__ volatile("fnstcw %0" : "=m"(testX87));
}

// The host's word saved when the fixture was built goes back before the base tear-down, since
// episodes change it.
void RandomHostTest::TearDown() {
    sim::SimHostX87Control = savedHostX87;
    SimHostTest::TearDown();
}

// All episodes run inside one watched body, in index order, stopping at the first failure. seconds
// covers the whole Run, including thread start-up and any hang wait.
std::string RunEpisodes(FrameWatch& watch, int defaultEpisodes,
                        const std::function<void(int)>& runEpisode, double& seconds) {
    const int episodes = EpisodeCount(defaultEpisodes);
    const DWORD started = GetTickCount();
    const std::string failure = watch.Run([&] {
        for (int index = 0; index < episodes && !watch.Failed(); ++index)
            if (RunsEpisode(index)) runEpisode(index);
    });
    seconds = (GetTickCount() - started) / 1000.0;
    return failure;
}

}  // namespace randomhost
