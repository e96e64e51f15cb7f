// Random host states driven through the plug-ins' patched sites: the seeded generator's
// parts, the run's settings from the environment, and the watch every frame runs under (a
// frame that does not return within its time, or that faults, becomes a reported failure
// naming the seed, the episode and the frame).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "simulated_host/enter_site.h"
#include "simulated_host/fixture.h"

namespace randomhost {

// A small, fast generator (splitmix64): the same seed gives the same host states on every
// machine, native or emulated.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Bits() { return uint32_t(Next() >> 32); }
    // 0 to n - 1.
    int Below(int n) { return int((Next() >> 33) % uint64_t(n)); }
    // lowest to highest, both included.
    int32_t Between(int32_t lowest, int32_t highest) {
        return int32_t(int64_t(lowest) + int64_t(Next() % uint64_t(int64_t(highest) - lowest + 1)));
    }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Unit() < p; }
    float Uniform(float lowest, float highest) {
        return float(lowest + (double(highest) - lowest) * Unit());
    }
    template <class T, size_t N>
    T Pick(const T (&items)[N]) {
        return items[Below(int(N))];
    }

private:
    uint64_t state_;
};

// The seed of one episode: independent of every other episode, so that an episode replays
// alone (KELVORA_RANDOM_EPISODE).
uint64_t EpisodeSeed(uint64_t runSeed, uint32_t stream, uint32_t episode);

// A finite value within [-range, range] as the game could hold it: 0 and -0, denormals,
// exact small values and values spread over the range.
float CleanFloat(Rng& rng, float range);
// A value no game state holds: NaN (with payloads no arithmetic makes, so that a NaN the
// plug-in computed is never taken for one of these), infinities, and magnitudes from 1e10
// to the largest float.
float WildFloat(Rng& rng);
// A 16-bit word over its whole range, its ends and 0 and 1 more often.
int16_t AnyWord(Rng& rng);
// A 32-bit word likewise.
int32_t AnyInt(Rng& rng);

// Host memory the generator filled with values outside the game's ranges, until something
// writes over them: a frame is clean (every input finite and in range) only when none of
// them is left.
class WildValues {
public:
    // A float out of the game's range at its place in host memory; range: what the game
    // holds there, for the repair (0: left to be generated anew).
    void Note(const float& value, float range);
    // Drops the entries whose memory changed since; true when none is left.
    bool AllGone();
    // The host puts values of its range back where the wild ones still are.
    void Repair(Rng& rng);

private:
    struct Entry {
        float* address;
        uint32_t bits;
        float range;
    };
    std::vector<Entry> entries_;
};

bool InRange(float value, float range);

// One episode's generator: its random numbers, whether the frame is wild and how often a
// value is wild then, and the wild values still in host memory.
struct Generator {
    explicit Generator(uint64_t seed) : rng(seed) {}
    // A new frame: wild with probability wildChance (each value then wild with probability
    // share); now and then the host puts its own values back where earlier ones were wild.
    void BeginFrame(double wildChance, double share);
    // A value within range, or in a wild frame now and then one no game state holds.
    float Gen(float range);
    // Writes Gen(range) into host memory, noting it when it is out of range.
    void Put(float& field, float range);
    // A value copied from elsewhere in the host: noted when it is out of range.
    void NoteIfWild(const float& value, float range);

    Rng rng;
    bool wildFrame = false;
    double wildShare = 0.0;
    WildValues wild;
};

// The x87 control word the host runs an episode under: the tests' own (0), 24-bit
// precision, or rounding down, up or toward zero.
uint16_t PickHostX87Control(Rng& rng, uint16_t testControl);

// How long and from which seed the run goes, from the environment:
//   KELVORA_RANDOM_SEED     the run's seed (decimal or 0x hexadecimal); default fixed
//   KELVORA_RANDOM_SCALE    multiplies the number of episodes (e.g. 10 for a long run)
//   KELVORA_RANDOM_EPISODE  runs that episode alone (a failure names it)
//   KELVORA_32BIT_MODE      "emulated" (set by ./test.sh): a quarter of the episodes, so that
//                           the run under qemu-i386 takes minutes, not tens of minutes
struct RunSettings {
    uint64_t seed;
    double scale;
    int onlyEpisode;  // -1: every episode
    bool emulated;
    DWORD hangMilliseconds;  // a frame running longer than this hangs
};
const RunSettings& ThisRun();
// The number of episodes at this scale for a default count (at least one).
int EpisodeCount(int defaultCount);
// Whether episode runs in this run (all, or the one asked for).
bool RunsEpisode(int episode);

// Text into a fixed buffer, as the describers write it (no allocation).
struct TextWriter {
    char* out;
    size_t room;
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// One entry point and how many frames entered it.
struct EntryCount {
    const char* name;
    uint64_t frames;
};
void PrintCounts(const char* title, const std::vector<EntryCount>& counts);

// Runs a body on a worker thread of its own while the calling thread watches it. The body
// marks each frame with BeginFrame and EndFrame. A frame that runs longer than the run's
// limit, a fault (access violation, illegal instruction, division by zero, stack overflow)
// inside a frame, or a call to Fail stops the body; the failure's text names the frame
// and carries the frame's description (from the describer, which must not allocate: it
// may run inside the fault handler or while the worker is stopped).
class FrameWatch {
public:
    using Describer = void (*)(char* out, size_t size);
    explicit FrameWatch(Describer describe) : describe_(describe) {}

    // Runs body to its end or to the first failure; the failure text, or empty.
    std::string Run(const std::function<void()>& body);

    // Worker side.
    void BeginFrame(int episode, uint64_t frame);
    void EndFrame() { inFrame_ = false; }
    // Records the failure (the first one counts) and stops the body at the next check.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return failed_; }

private:
    friend LONG CALLBACK WatchFaultHandler(EXCEPTION_POINTERS* info);
    void Record(const char* what);

    Describer describe_;
    volatile bool inFrame_ = false;
    volatile bool failed_ = false;
    volatile uint64_t progress_ = 0;
    int episode_ = 0;
    uint64_t frame_ = 0;
    DWORD workerId_ = 0;
    char text_[16384] = {};
};

// Runs the run's episodes (defaultEpisodes of them at scale 1), each by runEpisode with its
// index, on the watch's worker until the first failure; that failure's text, or empty.
// seconds: how long they took.
std::string RunEpisodes(FrameWatch& watch, int defaultEpisodes,
                        const std::function<void(int)>& runEpisode, double& seconds);

// The base of the random tests: episodes change the host's x87 control word, which is given
// back at the end.
class RandomHostTest : public sim::SimHostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    uint16_t savedHostX87 = sim::SimHostX87Control;
    uint16_t testX87 = 0;  // the tests' own control word
};

// Whether a site's callee returned as the host's call expects: the stack arguments removed,
// the x87 stack as it was and the host's x87 control word (0: the tests' own) in force.
void ExpectSiteReturn(FrameWatch& watch, const char* what, const sim::SiteResult& result,
                      uint32_t removedBytes, uint16_t hostX87);

}  // namespace randomhost
