// Random host states through the route guide's patched sites, in both host builds: the
// radar draw hook (with the radar frame hook nested in the host's draw step, as the host
// runs it) and the reset hook. Each episode loads the built plug-in into a host of one
// build and drives a few hundred frames from a seeded generator: the player on foot or in
// a vehicle, hotkeys, the clock near its wrap, blips of every kind (objects gone, stand-ins,
// a blip on the vehicle), routes of 0 to 200 nodes with repeated nodes and counts out of
// range, width divisors of 0, -0, denormals, huge values and NaN, map areas out of range,
// and NaN, infinite and huge answers from the host's routines.
//
// Every frame runs under the watch of random_run.h and is checked:
// - both hooks return the way the host's calls expect; the reset hook passes the host's
//   result on;
// - the marker is drawn only for a radar point strictly inside the disc (x^2 + y^2 < 1 in
//   floats): never for NaN;
// - in a clean frame (every input finite and in the game's ranges) every float handed to
//   the host is finite and the draw context's quad depth stays finite.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>

#include "common/float_math.h"
#include "tests/random/random_run.h"
#include "tests/route_guide/gps_host.h"

namespace {

using namespace sim;
using namespace sim::gps;
using namespace randomhost;

// The scene in scratch host memory.
constexpr uint32_t VehicleAt = ScratchData;
constexpr uint32_t DrawContextAt = ScratchData + 0x400;
constexpr uint32_t PoolAt[3] = {ScratchData + 0x480, ScratchData + 0x490, ScratchData + 0x4A0};
constexpr uint32_t DrawThisAt = ScratchData + 0x500;
constexpr uint32_t FrameThisAt = ScratchData + 0x540;
constexpr uint32_t ResetThisAt = ScratchData + 0x580;
constexpr uint32_t ObjectsAt = ScratchData + 0x1000;  // 0x400 bytes each
constexpr int ObjectCount = 8;
constexpr uint32_t NodesAt = ScratchData + 0x3000;  // 12 bytes each
constexpr int NodeRecords = 64;
constexpr int NodeRoom = 200;
constexpr int HandleCount = 16;
constexpr int BlipCount = 32;
constexpr uint32_t BlipSize = 48;

// The game's map lies within about +-2000; squares of coordinates beyond about 1e19
// overflow, which the route guide leaves as described: such values come in wild frames.
constexpr float World = 4000.0f;
constexpr float Depth = 10.0f;

struct Episode : Generator {
    explicit Episode(uint64_t seed) : Generator(seed) {}
    bool build11 = false;
    bool clean = false;
    uint16_t hostX87 = 0;
    // The host's answers and the scene's mappings.
    bool inVehicle = true;
    float radarScale = 1.0f / 200.0f;  // world units to radar units
    float screenScale = 100.0f, screenX = 320.0f, screenY = 240.0f;
    uint32_t nodes[NodeRoom] = {};
    int16_t reportedCount = 0;
    int objectOfHandle[3][HandleCount] = {};  // -1: no live object
    uint32_t resetAnswer = 0, colourAnswer = 0;
    Point2 lastRadarInput{};  // the radar point of the latest conversion to the screen
    bool converted = false;
    // This frame, for the description.
    bool resetFirst = false;
    int quads = 0, markers = 0, texts = 0, searches = 0;
    float divisor = 0.0f;
};

Episode* episode = nullptr;
void DescribeFrame(char* out, size_t size);
FrameWatch watch(DescribeFrame);

struct Tally {
    uint64_t draw[2] = {}, frame[2] = {}, reset[2] = {};
    uint64_t frames = 0, wild = 0, clean = 0, inVehicle = 0, searches = 0, bands = 0, quads = 0,
             markers = 0, texts = 0, episodes[2] = {};
} tally;

Rng& R() { return episode->rng; }

float Gen(float range) { return episode->Gen(range); }
void Put(float& field, float range) { episode->Put(field, range); }
void PutPoint(Point3& p, const Point3& around, float spread) {
    float* out[3] = {&p.x, &p.y, &p.z};
    const float centre[3] = {around.x, around.y, around.z};
    for (int i = 0; i < 3; ++i) {
        *out[i] = centre[i] + Gen(spread);
        episode->NoteIfWild(*out[i], World);
    }
}

Point3& VehiclePosition() { return At<Point3>(VehicleAt + 52); }
uint32_t ObjectAt(int i) { return ObjectsAt + 0x400 * uint32_t(i); }
Point3& NodeRecord(int i) { return At<Point3>(NodesAt + 12 * uint32_t(i)); }

// A float handed to the host: finite in a clean frame.
void Handed(const char* what, float value) {
    if (episode->clean && !std::isfinite(value))
        watch.Fail("non-finite %s (%.9g) handed to the host in a clean frame", what, double(value));
}

void ExpectSiteReturn(const char* what, const SiteResult& result) {
    randomhost::ExpectSiteReturn(watch, what, result, 0, episode->hostX87);
}

// ---------------------------------------------------------------------------------------
// The host's routines
// ---------------------------------------------------------------------------------------

template <class Host>
void PlaceDoubles() {
    Host::PlaceAllDoubles();
    Host::GetPlayerVehicle::answer = [] { return episode->inVehicle ? VehicleAt : 0u; };
    Host::RouteSearch::answer =
        [](uint32_t, int32_t, float x1, float y1, float z1, int32_t, float x2, float y2, float z2,
           uint32_t* nodes, int16_t* nodeCount, int32_t room, uint32_t, int32_t, float, int32_t) {
            ++episode->searches;
            for (float v : {x1, y1, z1}) Handed("route search start", v);
            for (float v : {x2, y2, z2}) Handed("route search destination", v);
            const int count = episode->reportedCount;
            for (int i = 0; i < count && i < room && i < NodeRoom; ++i)
                nodes[i] = episode->nodes[i];
            *nodeCount = episode->reportedCount;
        };
    Host::WorldToRadar::answer = [](Point2* radar, const Point3* world) {
        Handed("world point to the radar", world->x);
        Handed("world point to the radar", world->y);
        Handed("world point to the radar", world->z);
        const Point3 v = VehiclePosition();
        const double k = episode->radarScale;
        *radar = {float((double(world->x) - v.x) * k), float((double(world->y) - v.y) * k)};
        if (episode->wildFrame && R().Chance(0.05)) radar->x = WildFloat(R());
        if (episode->wildFrame && R().Chance(0.05)) radar->y = WildFloat(R());
    };
    Host::RadarToScreen::answer = [](Point2* screen, const Point2* radar) {
        const Point2 in = *radar;
        Handed("radar point to the screen", in.x);
        Handed("radar point to the screen", in.y);
        episode->lastRadarInput = in;
        episode->converted = true;
        const Episode& e = *episode;
        *screen = {float(e.screenX + double(e.screenScale) * in.x),
                   float(e.screenY - double(e.screenScale) * in.y)};
        if (e.wildFrame && R().Chance(0.03)) screen->x = WildFloat(R());
    };
    Host::QuadDepthQuery::answer = [] { return Gen(Depth); };
    Host::QuadSetup::answer = [](float x1, float y1, float x2, float y2, float x3, float y3,
                                 float x4, float y4, const Colour*, const Colour*, const Colour*,
                                 const Colour*) {
        ++episode->quads;
        for (float v : {x1, y1, x2, y2, x3, y3, x4, y4}) Handed("quad corner", v);
        Handed("quad depth of the draw context", At<float>(DrawContextAt + 24));
    };
    Host::BlipColourQuery::answer = [](uint32_t, uint32_t) { return episode->colourAnswer; };
    Host::DrawRadarMarker::answer = [](float x, float y, int32_t, int32_t, int32_t, int32_t,
                                       int32_t) {
        ++episode->markers;
        Handed("marker position", x);
        Handed("marker position", y);
        const Point2 p = episode->lastRadarInput;
        const float radiusSquared = p.x * p.x + p.y * p.y;
        if (!episode->converted || !(radiusSquared < 1.0f))
            watch.Fail(
                "the marker was drawn for the radar point (%.9g, %.9g), not strictly "
                "inside the disc",
                double(p.x), double(p.y));
    };
    auto lookup = [](int pool) {
        return [pool](uint32_t, int32_t handle) -> uint32_t {
            if (handle < 0 || handle >= HandleCount) return 0;
            const int object = episode->objectOfHandle[pool][handle];
            return object < 0 ? 0u : ObjectAt(object);
        };
    };
    Host::HandleToObject1::answer = lookup(0);
    Host::HandleToObject2::answer = lookup(1);
    Host::HandleToObject3::answer = lookup(2);
    // The host runs the radar frame step inside its draw step.
    Host::RadarDrawStep::answer = [](uint32_t) {
        ++tally.frame[episode->build11];
        ExpectSiteReturn("the radar frame hook",
                         EnterHostSite(Host::RadarFrameSite, FrameThisAt, {}));
    };
    Host::ResetStep::answer = [](uint32_t) { return episode->resetAnswer; };
    Host::TextFromAscii::answer = [](const char*, uint16_t*) { ++episode->texts; };
    Host::TextScale::answer = [](float x, float y) {
        Handed("text scale", x);
        Handed("text scale", y);
    };
    Host::TextPrint::answer = [](float x, float y, const uint16_t*) {
        Handed("text position", x);
        Handed("text position", y);
    };
}

// ---------------------------------------------------------------------------------------
// Host state
// ---------------------------------------------------------------------------------------

template <class Host>
void AdvanceClock() {
    uint32_t& time = At<uint32_t>(Host::TimeMs);
    static constexpr uint32_t Steps[] = {0, 1, 16, 33, 100, 250, 251, 300, 301, 1999, 2000, 5000};
    if (R().Chance(0.01))
        time = 0xFFFFFFFFu - uint32_t(R().Between(0, 3000));  // just before the wrap
    else if (R().Chance(0.005))
        time = R().Bits();
    else
        time += R().Pick(Steps);
}

void PutKeys() {
    std::map<int, int16_t>& keys = Seam().keyStates;
    keys.clear();
    if (R().Chance(0.6)) return;
    static constexpr int Keys[] = {VK_MENU,     VK_MENU,    VK_NUMPAD0, VK_NUMPAD1, VK_NUMPAD2,
                                   VK_NUMPAD3,  VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7,
                                   VK_SUBTRACT, VK_NEXT,    VK_NEXT,    VK_PRIOR,   VK_PRIOR};
    // Held (high byte 0xFF), toggled only, and states whose high byte is not 0xFF.
    static constexpr int16_t States[] = {KeyHeld, KeyHeld,         int16_t(0xFF81),
                                         1,       int16_t(0x8000), int16_t(0x7F80)};
    for (int n = R().Between(1, 3); n > 0; --n) keys[R().Pick(Keys)] = R().Pick(States);
}

// A point copied from elsewhere in the host: noted when it is out of range.
void NoteIfWild(const Point3& p) {
    for (const float* c : {&p.x, &p.y, &p.z}) episode->NoteIfWild(*c, World);
}

template <class Host>
void PutBlips() {
    for (int i = 0; i < BlipCount; ++i) {
        const uint32_t record = Host::BlipTable + BlipSize * uint32_t(i);
        static constexpr int32_t Kinds[] = {0, 1, 2, 3, 4, 7, -1};
        At<uint32_t>(record + 0) = R().Bits();
        At<int32_t>(record + 4) = R().Chance(0.9) ? R().Pick(Kinds) : AnyInt(R());
        At<int32_t>(record + 8) = R().Chance(0.9) ? R().Between(-1, HandleCount) : AnyInt(R());
        Point3& own = At<Point3>(record + 20);
        if (R().Chance(0.1))
            own = VehiclePosition();  // a blip on the vehicle
        else
            PutPoint(own, VehiclePosition(), R().Chance(0.5) ? 300.0f : World);
        NoteIfWild(own);
        At<uint8_t>(record + 34) = uint8_t(R().Bits());
        At<uint8_t>(record + 35) = R().Chance(0.3) ? 0 : uint8_t(R().Bits() | 1u);
        At<uint16_t>(record + 44) = R().Chance(0.85) ? 0 : uint16_t(R().Bits());
    }
}

void PutObjects() {
    for (int i = 0; i < ObjectCount; ++i) {
        Point3& position = At<Point3>(ObjectAt(i) + 52);
        if (R().Chance(0.15))
            position = VehiclePosition();
        else
            PutPoint(position, VehiclePosition(), R().Chance(0.5) ? 300.0f : World);
        NoteIfWild(position);
        // A kind-2 object may stand for another, or for none.
        const int standIn = R().Below(ObjectCount + 1);
        At<uint32_t>(ObjectAt(i) + 784) = standIn == ObjectCount ? 0u : ObjectAt(standIn);
        At<uint8_t>(ObjectAt(i) + 788) = R().Chance(0.6) ? 0 : uint8_t(R().Bits() | 1u);
    }
    for (auto& pool : episode->objectOfHandle)
        for (int& object : pool) object = R().Chance(0.25) ? -1 : R().Below(ObjectCount);
}

// A route of nodes at radar points: out from the vehicle, a wander across the radar's
// edge and back, repeated nodes, every node on one point, nodes on the radii 1.2 and 1.
void PutRoute() {
    Episode& e = *episode;
    static constexpr int16_t Counts[] = {0,
                                         1,
                                         2,
                                         3,
                                         4,
                                         10,
                                         50,
                                         199,
                                         200,
                                         200,
                                         201,
                                         250,
                                         INT16_MAX,
                                         -1,
                                         -5,
                                         INT16_MIN,
                                         int16_t(0x8002)};
    e.reportedCount = R().Chance(0.5) ? int16_t(R().Between(0, NodeRoom)) : R().Pick(Counts);
    const int shape = R().Below(5);
    Point2 p{0.0f, 0.0f};
    static constexpr float Steps[] = {0.0f, 0.01f, 0.05f, 0.2f, 0.7f};
    const float step = R().Pick(Steps);
    const float angle = R().Uniform(-3.2f, 3.2f);
    for (int i = 0; i < NodeRecords; ++i) {
        switch (shape) {
            case 0:
                p = {step * float(i) * float(Cosine(angle)), step * float(i) * float(Sine(angle))};
                break;
            case 1: p = {p.x + R().Uniform(-step, step), p.y + R().Uniform(-step, step)}; break;
            case 2: {
                static constexpr Point2 Edges[] = {{1.2f, 0.0f}, {0.0f, -1.2f}, {0.6f, 0.8f},
                                                   {0.6f, 0.7f}, {1.3f, 0.0f},  {0.0f, 0.0f}};
                p = R().Pick(Edges);
                break;
            }
            case 3: break;  // every node on the same point
            default: p = {R().Uniform(-3.0f, 3.0f), R().Uniform(-3.0f, 3.0f)}; break;
        }
        const Point3 v = VehiclePosition();
        Point3& node = NodeRecord(i);
        node = {float(v.x + p.x / double(e.radarScale)), float(v.y + p.y / double(e.radarScale)),
                v.z + CleanFloat(R(), 20.0f)};
        if (e.wildFrame && R().Chance(e.wildShare)) node.y = WildFloat(R());
        for (const float* c : {&node.x, &node.y, &node.z})
            if (!InRange(*c, World)) e.wild.Note(*c, 0.0f);
    }
    // Consecutive nodes, now and then the same node again.
    int record = 0;
    for (uint32_t& node : e.nodes) {
        if (!R().Chance(0.15)) record = (record + 1) % NodeRecords;
        node = NodesAt + 12 * uint32_t(record);
    }
}

// The divisor of the route width, down to 0 and beyond the largest width a float holds.
template <class Host>
void PutDivisor() {
    static constexpr float Values[] = {350.0f,  350.0f, 0.0f,   -0.0f, FLT_TRUE_MIN,
                                       1e-40f,  1e-36f, 1e-30f, 1e30f, FLT_MAX,
                                       -350.0f, 1.0f,   0.5f};
    float& divisor = At<float>(Host::RouteWidthDivisor);
    divisor = R().Chance(0.3) ? R().Uniform(1.0f, 2000.0f) : R().Pick(Values);
    if (episode->wildFrame && R().Chance(0.3)) {
        static constexpr float Wild[] = {NAN, INFINITY, -INFINITY};
        divisor = R().Pick(Wild);
        episode->wild.Note(divisor, 1000.0f);
    }
}

template <class Host>
void GenerateFrame(bool first) {
    Episode& e = *episode;
    e.BeginFrame(0.2, 0.1);
    auto now = [&](double p) { return first || R().Chance(p); };
    AdvanceClock<Host>();
    if (now(0.3)) PutKeys();
    if (now(0.05)) e.inVehicle = R().Chance(0.85);
    if (now(0.2))
        PutPoint(VehiclePosition(), R().Chance(0.7) ? VehiclePosition() : Point3{},
                 R().Chance(0.8) ? 5.0f : World);
    if (now(0.05))
        At<int32_t>(Host::AreaNumber) = R().Chance(0.85) ? R().Between(1, 3) : AnyInt(R());
    if (now(0.1)) PutBlips<Host>();
    if (now(0.1)) PutObjects();
    if (now(0.3)) PutRoute();
    if (now(0.15)) PutDivisor<Host>();
    if (now(0.1)) {
        At<int32_t>(Host::ScreenExtentW) = R().Chance(0.8) ? R().Between(0, 4000) : AnyInt(R());
        At<int32_t>(Host::ScreenExtentH) = R().Chance(0.8) ? R().Between(0, 4000) : AnyInt(R());
        Put(At<float>(Host::DepthOffset), Depth);
    }
    // The draw context is always there: the host draws the radar through it (a null
    // context is left as described).
    Put(At<float>(DrawContextAt + 24), Depth);
    e.colourAnswer = R().Bits();
    e.resetAnswer = R().Bits();
    e.divisor = At<float>(Host::RouteWidthDivisor);
}

// ---------------------------------------------------------------------------------------
// The frame's description
// ---------------------------------------------------------------------------------------

// What the frame began with.
struct FrameStart {
    bool wild, clean, reset, inVehicle;
    uint32_t time;
    int32_t area, screenW, screenH;
    float divisor, depthOffset, contextDepth, radarScale;
    Point3 vehicle;
    int16_t reportedCount;
    Point3 nodes[4];
    int keys[4][2];
} start;

template <class Host>
void SnapshotFrame() {
    const Episode& e = *episode;
    start.wild = e.wildFrame;
    start.clean = e.clean;
    start.reset = e.resetFirst;
    start.inVehicle = e.inVehicle;
    start.time = At<uint32_t>(Host::TimeMs);
    start.area = At<int32_t>(Host::AreaNumber);
    start.screenW = At<int32_t>(Host::ScreenExtentW);
    start.screenH = At<int32_t>(Host::ScreenExtentH);
    start.divisor = e.divisor;
    start.depthOffset = At<float>(Host::DepthOffset);
    start.contextDepth = At<float>(DrawContextAt + 24);
    start.radarScale = e.radarScale;
    start.vehicle = VehiclePosition();
    start.reportedCount = e.reportedCount;
    for (int i = 0; i < 4; ++i) start.nodes[i] = At<Point3>(e.nodes[i]);
    int n = 0;
    for (int i = 0; i < 4; ++i) start.keys[i][0] = start.keys[i][1] = 0;
    for (const auto& [key, state] : Seam().keyStates)
        if (n < 4) start.keys[n][0] = key, start.keys[n++][1] = state;
}

void DescribeFrame(char* out, size_t size) {
    TextWriter w{out, size};
    const Episode& e = *episode;
    const FrameStart& s = start;
    char x87[40] = "the tests' own";
    if (e.hostX87 != 0) std::snprintf(x87, sizeof x87, "0x%04X", unsigned(e.hostX87));
    w("build %s, %s frame%s; host x87 control word %s%s\n", e.build11 ? "1.1" : "1.0",
      s.wild ? "wild" : "clean", s.clean ? " (every input clean)" : "", x87,
      s.reset ? "; the reset hook ran first" : "");
    w("  player %s at (%.9g, %.9g, %.9g); time %u area %d screen %d x %d; keys:",
      s.inVehicle ? "in a vehicle" : "on foot", double(s.vehicle.x), double(s.vehicle.y),
      double(s.vehicle.z), unsigned(s.time), int(s.area), int(s.screenW), int(s.screenH));
    for (const auto& key : s.keys)
        if (key[0] != 0) w(" 0x%02X=0x%04X", key[0], unsigned(uint16_t(key[1])));
    w("\n  width divisor %.9g depth offset %.9g context depth %.9g radar scale %.9g; route of "
      "%d nodes reported, the first at",
      double(s.divisor), double(s.depthOffset), double(s.contextDepth), double(s.radarScale),
      int(s.reportedCount));
    for (const Point3& node : s.nodes)
        w(" (%.9g, %.9g, %.9g)", double(node.x), double(node.y), double(node.z));
    w("\n  so far: %d route searches, %d quads, %d markers, %d status texts\n", e.searches, e.quads,
      e.markers, e.texts);
}

// ---------------------------------------------------------------------------------------
// Episodes
// ---------------------------------------------------------------------------------------

template <class Host>
void RunFrame(uint64_t frame) {
    Episode& e = *episode;
    GenerateFrame<Host>(frame == 0);
    e.clean = !e.wildFrame && e.wild.AllGone();
    e.resetFirst = R().Chance(0.01);
    e.quads = e.markers = e.texts = e.searches = 0;
    e.converted = false;
    SnapshotFrame<Host>();
    Seam().keyStateQueries.clear();
    Seam().protectCalls.clear();

    if (e.resetFirst) {
        ++tally.reset[e.build11];
        const SiteResult result = EnterHostSite(Host::ResetSite, ResetThisAt, {});
        ExpectSiteReturn("the reset hook", result);
        if (result.eax != e.resetAnswer)
            watch.Fail("the reset hook answered 0x%08X, the host's reset step 0x%08X",
                       unsigned(result.eax), unsigned(e.resetAnswer));
        // The host's clock starts again with the new game.
        At<uint32_t>(Host::TimeMs) = uint32_t(R().Between(0, 3000));
    }
    ++tally.draw[e.build11];
    ExpectSiteReturn("the radar draw hook", EnterHostSite(Host::RadarDrawSite, DrawThisAt, {}));
    if (e.clean) {
        const float depth = At<float>(DrawContextAt + 24);
        if (!std::isfinite(depth))
            watch.Fail("the draw context's quad depth is %.9g after a clean frame", double(depth));
    }

    ++tally.frames;
    if (e.wildFrame) ++tally.wild;
    if (e.clean) ++tally.clean;
    if (e.inVehicle) ++tally.inVehicle;
    tally.searches += uint64_t(e.searches);
    tally.quads += uint64_t(e.quads);
    tally.markers += uint64_t(e.markers);
    tally.texts += uint64_t(e.texts);
}

template <class Host>
void RunEpisode(int index, int frames, uint16_t testX87) {
    Episode e(EpisodeSeed(ThisRun().seed, 2, uint32_t(index)));
    episode = &e;
    e.build11 = std::is_same_v<Host, Build11>;
    ResetHostMemory();
    ResetSeam();
    PokeBytes(Host::SignatureAddress,
              {Host::signature[0], Host::signature[1], Host::signature[2], Host::signature[3]});
    PlaceDoubles<Host>();
    Recording = false;
    e.hostX87 = PickHostX87Control(R(), testX87);
    SimHostX87Control = e.hostX87;
    static constexpr float RadarScales[] = {1.0f / 200.0f, 1.0f / 2000.0f, 1.0f / 5000.0f, 1.0f};
    e.radarScale = R().Pick(RadarScales);
    e.screenScale = R().Uniform(20.0f, 400.0f);
    e.screenX = R().Uniform(0.0f, 2000.0f);
    e.screenY = R().Uniform(0.0f, 2000.0f);
    At<uint32_t>(Host::DrawContextPointer) = DrawContextAt;
    for (int pool = 0; pool < 3; ++pool)
        At<uint32_t>(pool == 0   ? Host::ObjectPool1
                     : pool == 1 ? Host::ObjectPool2
                                 : Host::ObjectPool3) = PoolAt[pool];
    At<uint32_t>(Host::TimeMs) = uint32_t(R().Between(0, 100000));
    std::unique_ptr<LoadedPlugin> plugin = LoadRouteGuide();
    ++tally.episodes[e.build11];
    if (At<uint8_t>(Host::RadarDrawSite) != 0xE8) {
        watch.Fail("the route guide did not install its radar draw hook");
        return;
    }
    for (int frame = 0; frame < frames && !watch.Failed(); ++frame) {
        watch.BeginFrame(index, uint64_t(frame));
        RunFrame<Host>(uint64_t(frame));
        watch.EndFrame();
    }
}

class RandomGuideHost : public RandomHostTest {};

TEST_F(RandomGuideHost, EveryEntryHoldsItsInvariantsUnderRandomHostStates) {
    constexpr int DefaultEpisodes = 500, FramesPerEpisode = 400;
    tally = Tally{};
    double seconds = 0;
    const std::string failure = RunEpisodes(
        watch, DefaultEpisodes,
        [&](int index) {
            // The build by the episode's own seed, so that an episode replays alone.
            if (Rng(EpisodeSeed(ThisRun().seed, 3, uint32_t(index))).Chance(0.5))
                RunEpisode<Build11>(index, FramesPerEpisode, testX87);
            else
                RunEpisode<Build10>(index, FramesPerEpisode, testX87);
        },
        seconds);
    episode = nullptr;

    const std::vector<EntryCount> counts = {
        {"radar draw hook, build 1.0", tally.draw[0]},
        {"radar draw hook, build 1.1", tally.draw[1]},
        {"radar frame hook (in the host's draw step), build 1.0", tally.frame[0]},
        {"radar frame hook (in the host's draw step), build 1.1", tally.frame[1]},
        {"reset hook, build 1.0", tally.reset[0]},
        {"reset hook, build 1.1", tally.reset[1]},
        {"frames", tally.frames},
        {"wild frames (some input NaN, infinite or out of range)", tally.wild},
        {"clean frames (every input finite and in range)", tally.clean},
        {"frames with the player in a vehicle", tally.inVehicle},
        {"route searches", tally.searches},
        {"quads (mask and band)", tally.quads},
        {"markers", tally.markers},
        {"status texts", tally.texts},
        {"episodes, build 1.0", tally.episodes[0]},
        {"episodes, build 1.1", tally.episodes[1]},
    };
    char title[160];
    std::snprintf(title, sizeof title, "route guide, seed 0x%llX: frames per entry point (%.1f s)",
                  (unsigned long long)ThisRun().seed, seconds);
    PrintCounts(title, counts);
    EXPECT_EQ(failure, "");
}

}  // namespace
