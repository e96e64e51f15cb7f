/*
 * Runs one parsed scenario against the simulated host and fills the ScenarioRun passed in. Run
 * resets host memory and the seam, builds the host world for the scenario's build, lays the road
 * graph, writes the host's own CALLs at known sites, lets another mod take its sites if asked,
 * then loads the plug-ins and records what each one patched. It then walks the scenario's steps in
 * file order: input commands change Inputs through Apply, and each `frame N` calls RunFrame N
 * times. RunFrame moves the subject, writes Inputs into host memory and enters a host site only
 * where a CALL there leads somewhere. The Answers struct installs the host routines the plug-ins
 * call; they reach the running Simulation through the file-level `active` pointer and record into
 * the FrameRecord that frame_ points at.
 */
#include "tools/sandbox/simulation.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <cstdio>
#include <cstring>
#include <queue>
#include <sstream>

#include "simulated_host/fake_ginput/fake_ginput.h"
#include "tests/route_guide/gps_host.h"
#include "simulated_host/enter_site.h"
#include "simulated_host/host_memory.h"
#include "simulated_host/kelvora_host.h"
#include "simulated_host/other_mod.h"
#include "simulated_host/plugin_loader.h"
#include "simulated_host/windows_seam.h"

namespace sandbox {

namespace {

using namespace sim;
namespace k = sim::kelvora;

constexpr double Pi = 3.141592653589793;

// Scratch host memory of the sandbox (the camera world of BuildHostWorld lies below).
constexpr uint32_t RadarObject = 0x9F6000;     // `this` at the radar sites
constexpr uint32_t ResetObject = 0x9F6080;     // `this` at the reset site
constexpr uint32_t DrawContext = 0x9F6100;     // the host's 2-D drawing context
constexpr uint32_t TargetPoint = 0x9F6200;     // the point the host hands the cameras
// Node i of the road graph lives at RoadNodes + 16 * i, so node 3 is at 0x9F8030. BuildRoads
// writes each node's position there. RouteSearch hands these addresses, not indices, back to the
// caller.
constexpr uint32_t RoadNodes = 0x9F8000;       // path nodes, 16 bytes each
constexpr uint32_t RoadNodeStride = 16;

// Host sites the frame enters through EnterIfCalling. A site is entered only while its bytes hold
// a CALL into a plug-in or the host's own CALL to a routine the sandbox plays.
constexpr uint32_t AimingSite = 0x46D500;
constexpr uint32_t OnFootCameraSite = 0x459A7C;
constexpr uint32_t VehicleCameraSite = 0x459A54;
constexpr uint32_t PlayerUpdateSite = 0x4E72FC;
constexpr uint32_t CrosshairSite = 0x505EA9;
// WriteWorld writes one of these into HostCam().mode each frame, depending on whether the subject
// is in a vehicle.
constexpr int16_t OnFootCamMode = 4;
constexpr int16_t VehicleCamMode = 18;

// What the sandbox feeds the host between frames; scenario commands change it.
struct Inputs {
    // Host milliseconds added to the clock at the start of each frame.
    int dt = 33;
    bool inVehicle = false;
    Vector3 player{0, 0, 1};
    float playerFacing = float(Pi / 2);
    // Per-frame walk offsets. A walkMeasure of -1 means the character's movement is the length of
    // (walkX, walkY); any value of 0 or more is written as the movement instead.
    float walkX = 0, walkY = 0, walkMeasure = -1;
    Vector3 vehicle{0, 0, 1};
    float vehicleFacing = 0;
    int model = 90;
    // speed is the distance the vehicle moves per frame along its facing, and steer is the radians
    // added to the facing per frame. A driveMeasure of -1 makes the vehicle's movement |speed|.
    float speed = 0, driveMeasure = -1, steer = 0;
    float mouseX = 0, mouseY = 0;
    int stickX = 0, stickY = 0;
    float sensitivityX = 0.0025f, sensitivityY = 0.0025f;
    // firePrevious holds the fire state of the frame before. PadFirePressed uses it to report a
    // press only on the frame where fire turns on.
    bool aim = false, fire = false, firePrevious = false, lockRequest = false;
    int weapon = 4;
    int lockFlag = 1;
    bool hasTarget = false;
    Vector3 target{};
    float zoom = 2;
    int camState = 3;
    bool behind = false, reset = false;
    std::vector<int> keys;
    int area = 1;
    float radarRange = 150, radarRotation = 0;
    // Until a `camera` command places the camera, RunFrame places it behind the subject on every
    // build 1.0 frame.
    bool cameraPlaced = false;
};

float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Where the segment from a to b first meets a wall, as a fraction of the way (or > 1).
float FirstHit(const std::vector<Wall>& walls, Vector3 a, Vector3 b) {
    // best starts at 2, so a path that meets no wall reports a value above 1. Callers treat t <= 1
    // as a hit.
    float best = 2;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    for (const Wall& wall : walls) {
        float t = 2;
        if (!wall.box) {
            const float ex = wall.x2 - wall.x1, ey = wall.y2 - wall.y1;
            // A segment wall is tested in the xy-plane by solving a + s*d = w1 + u*e with 2-D
            // cross products; s is the fraction along the sight line and u the fraction along the
            // wall. Example: a=(0,0), b=(10,0), wall (5,-1)-(5,1) gives denominator 20, s=0.5 and
            // u=0.5, a hit halfway at the wall's middle.
            const float denominator = dx * ey - dy * ex;
            if (denominator == 0) continue;  // parallel: a wall seen edge-on cuts nothing
            const float s = ((wall.x1 - a.x) * ey - (wall.y1 - a.y) * ex) / denominator;
            const float u = ((wall.x1 - a.x) * dy - (wall.y1 - a.y) * dx) / denominator;
            if (s < 0 || s > 1 || u < 0 || u > 1) continue;
            t = s;
        } else {
            // Slabs in x, y and z.
            float enter = 0, leave = 1;
            const float from[3] = {a.x, a.y, a.z}, step[3] = {dx, dy, dz};
            const float low[3] = {std::min(wall.x1, wall.x2), std::min(wall.y1, wall.y2), wall.zMin};
            const float high[3] = {std::max(wall.x1, wall.x2), std::max(wall.y1, wall.y2), wall.zMax};
            bool missed = false;
            for (int axis = 0; axis < 3 && !missed; ++axis) {
                // When the path does not move along this axis, it can only be inside the slab for
                // its whole length or outside it. Dividing by zero is skipped this way.
                if (step[axis] == 0) {
                    missed = from[axis] < low[axis] || from[axis] > high[axis];
                    continue;
                }
                float t0 = (low[axis] - from[axis]) / step[axis];
                float t1 = (high[axis] - from[axis]) / step[axis];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
                missed = enter > leave;
            }
            if (missed) continue;
            t = enter;
        }
        // Segment walls only get their height band checked here, at the height of the crossing.
        // Boxes already clipped z as their third slab.
        const float z = a.z + dz * t;
        if (!wall.box && (z < wall.zMin || z > wall.zMax)) continue;
        best = std::min(best, t);
    }
    return best;
}

// The module a CALL or JMP in these old bytes led into, when it is neither the host nor
// code outside any module.
std::string ModuleHolding(uint32_t site, const std::vector<uint8_t>& bytes) {
    // Only a 5-byte rel32 CALL (E8) or JMP (E9) is read. Any other bytes give an empty name.
    if (bytes.size() != 5 || (bytes[0] != 0xE8 && bytes[0] != 0xE9)) return {};
    uint32_t displacement;
    std::memcpy(&displacement, &bytes[1], 4);
    // The displacement counts from the end of the 5-byte instruction and wraps in 32 bits. Site
    // 0x401000 with displacement 0x100 leads to 0x401105.
    const uint32_t target = site + 5 + displacement;
    if (target >= HostRangeBegin && target < HostRangeEnd) return {};
    HMODULE module = nullptr;
    char path[MAX_PATH];
    // FROM_ADDRESS finds the module whose image holds the target, and UNCHANGED_REFCOUNT looks it
    // up without taking a reference. An address in no module, or a failed name lookup, gives an
    // empty name.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(uintptr_t(target)), &module) ||
        GetModuleFileNameA(module, path, MAX_PATH) == 0)
        return {};
    const std::string name = path;
    // Keeps the file name only. With no separator, npos + 1 wraps to 0 and the whole path is kept.
    return name.substr(name.find_last_of("\\/") + 1);
}

class Simulation;
// The answers are capture-less lambdas, so they find the running Simulation through this pointer.
// The constructor sets it and the destructor clears it, so the answers reach whichever Simulation
// was constructed last.
Simulation* active = nullptr;
// Text returned by SandboxActivity. Run and RunFrame rewrite it with snprintf, which cuts it at
// 299 characters.
char activity[300] = "starting";

class Simulation {
public:
    // The host clock starts at the scenario's start value, and RunFrame adds dt before the host
    // sees it. With the defaults, frame 1 runs at 60033 ms.
    Simulation(const Scenario& scenario, ScenarioRun& run)
        : scenario_(scenario), run_(run), timeMs_(scenario.startClockMs) {
        active = this;
    }
    // Plug-ins are released first, then the other mod, then every reference to GInput. active is
    // cleared last, so any answer reached while unloading still finds this Simulation.
    ~Simulation() {
        plugins_.clear();
        otherMod_.reset();
        UnloadGInput();
        active = nullptr;
    }

    bool Run(std::string& error, const Progress& progress);

private:
    template <class Host>
    void SetUpRouteHost();
    void SetUpCameraHost();
    void BuildRoads();
    void PrefillHostCalls();
    bool LoadPlugins(std::string& error);
    void CapturePatches(Plugin plugin, const HostSnapshot& before, size_t protectFrom);
    void Apply(const Step& step);
    void PlaceCamera(float heading, float pitch);
    void RunFrame();
    void WriteWorld();
    void RecordCamera(FrameRecord& frame);
    // Adds the frame to the measurement in progress, if any.
    void Measure(FrameRecord& frame);
    bool CallsIntoPlugin(uint32_t site) const;
    bool SiteCallsAnything(uint32_t site) const;
    void EnterIfCalling(uint32_t site, uint32_t thisPointer, std::initializer_list<uint32_t> args);
    void RouteSearch(float sx, float sy, float sz, float dx, float dy, float dz, uint32_t* nodes,
                     int16_t* count, int32_t room);
    Vector2 WorldToRadar(Vector3 world) const;
    Vector3 Subject() const { return inputs_.inVehicle ? inputs_.vehicle : inputs_.player; }
    float SubjectFacing() const {
        return inputs_.inVehicle ? inputs_.vehicleFacing : inputs_.playerFacing;
    }
    void LoadGInput();
    static void UnloadGInput();
    void TallyCalls();
    void KeepReports();
    // The camera plug-in's iii_kelvora.ini: the scenario's settings over the shipped file.
    bool IniText(std::string& text, std::string& error) const;
    void SaveIni();

    friend struct Answers;

    const Scenario& scenario_;
    ScenarioRun& run_;
    Inputs inputs_;
    // During RunFrame this points at the frame being built. At other times it points at
    // scratchFrame_, so answers fired while loading or between frames write into a record that is
    // not kept.
    FrameRecord* frame_ = nullptr;
    FrameRecord scratchFrame_;
    k::HostWorld world_{};
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    // The settings over the shipped file, as the game started with them, then edited by
    // 'set' lines after the first frame (written by 'save').
    std::vector<std::pair<std::string, std::string>> settings_ = scenario_.settings;
    // SaveIni sets this. RunFrame copies it into the next frame's settingsSaved and clears it.
    bool savedBeforeFrame_ = false;
    // The measurement in progress (-1: none), with the camera's heading and the host clock at
    // its last frame.
    int measuring_ = -1;
    // The baseline Measure compares against. It is reset by each `measure` command and moved
    // forward after each measured frame.
    float measuredHeading_ = 0;
    int32_t measuredTime_ = 0;
    std::unique_ptr<OtherMod> otherMod_;
    FakeGInputControl* ginput_ = nullptr;
    int32_t timeMs_ = 0;
    // SetUpRouteHost fills these from the build's address set, so WriteWorld and RunFrame use the
    // same code for both builds.
    uint32_t timeAddress_ = 0, areaAddress_ = 0;
    uint32_t radarDrawSite_ = 0, radarFrameSite_ = 0, resetSite_ = 0;
    // Tells the SubmitVertices2D answer whether a submission belongs to the crosshair or to the
    // radar's last quad.
    enum class Drawer { Radar, Crosshair } drawer_ = Drawer::Radar;
    // True only while the radar frame site runs inside RadarDrawStep. QuadSetup stamps it into
    // each quad.
    bool inRadarFrame_ = false;
    // Cleared before the aiming site is entered and set by the CamPivotRoutine answer. RunFrame
    // uses it to tell an aiming frame from a follow frame.
    bool pivotRoutineCalled_ = false;
    // Adjacency list parallel to run_.roadNodes: for each node, its (neighbour index, length)
    // pairs. Both directions are stored.
    std::vector<std::vector<std::pair<int, float>>> links_;
};

// The offset from the subject is scaled so radarRange world units make 1, then rotated by
// radarRotation. With range 150, a point 75 units east maps to (0.5, 0) at rotation 0, and to (0,
// -0.5) at 90°.
Vector2 Simulation::WorldToRadar(Vector3 world) const {
    const Vector3 centre = Subject();
    const float x = (world.x - centre.x) / inputs_.radarRange;
    const float y = (world.y - centre.y) / inputs_.radarRange;
    const float c = std::cos(inputs_.radarRotation), s = std::sin(inputs_.radarRotation);
    return {x * c + y * s, -x * s + y * c};
}

bool Simulation::CallsIntoPlugin(uint32_t site) const {
    // Only a CALL counts here. A JMP into a plug-in is not entered.
    if (At<uint8_t>(site) != 0xE8) return false;
    const uint32_t target = Rel32Target(site);
    // The target must fall inside a loaded plug-in image, in the range [base, base + size) that
    // LoadPlugins read from the image headers.
    for (const LoadedModule& module : run_.modules)
        if (module.loaded && target >= module.base && target < module.base + module.size)
            return true;
    return false;
}

// A CALL into a plug-in, or the host's own CALL to a routine the sandbox plays.
bool Simulation::SiteCallsAnything(uint32_t site) const {
    if (CallsIntoPlugin(site)) return true;
    // The host's own CALL counts only when the site is documented at exactly this address and
    // still leads to the routine the sandbox plays. A site redirected anywhere else is not
    // entered.
    const SiteInfo* info = FindSite(scenario_.build, site);
    return info != nullptr && info->address == site && info->hostTarget != 0 &&
           At<uint8_t>(site) == 0xE8 && Rel32Target(site) == info->hostTarget;
}

void Simulation::EnterIfCalling(uint32_t site, uint32_t thisPointer,
                                std::initializer_list<uint32_t> args) {
    // Sites that pass neither test are skipped outright, so the frame never runs into bytes that
    // lead to no plug-in and no known routine.
    if (SiteCallsAnything(site)) EnterHostSite(site, thisPointer, args);
}

void Simulation::RouteSearch(float sx, float sy, float sz, float dx, float dy, float dz,
                             uint32_t* nodes, int16_t* count, int32_t room) {
    FrameRecord& frame = *frame_;
    // searched and destination are recorded even when no route is found.
    frame.searched = true;
    frame.destination = {dx, dy, dz};
    *count = 0;
    const std::vector<Vector3>& graph = run_.roadNodes;
    if (graph.empty()) return;
    // Finds the nearest node by linear scan over 3-D distance. Nodes sit at z = 0, so height
    // counts in the distance. On a tie, the lower index wins.
    auto nearest = [&](float x, float y, float z) {
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < graph.size(); ++i) {
            const float d = Length(Sub(graph[i], Vector3{x, y, z}));
            if (d < bestDistance) bestDistance = d, best = int(i);
        }
        return best;
    };
    const int from = nearest(sx, sy, sz), to = nearest(dx, dy, dz);
    std::vector<float> distance(graph.size(), std::numeric_limits<float>::max());
    std::vector<int> previous(graph.size(), -1);
    using Entry = std::pair<float, int>;
    // A min-heap on distance, so this is Dijkstra's search over links_.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    distance[from] = 0;
    open.push({0, from});
    while (!open.empty()) {
        const auto [d, node] = open.top();
        open.pop();
        // Stale heap entries are skipped. A node can be pushed again with a shorter distance, and
        // only the entry that matches distance[node] is expanded.
        if (d > distance[node]) continue;
        // Once the destination is popped, its distance is final, so the search stops there.
        if (node == to) break;
        for (const auto& [next, length] : links_[node])
            if (d + length < distance[next]) {
                distance[next] = d + length;
                previous[next] = node;
                open.push({distance[next], next});
            }
    }
    // When start and destination are the same node, the route is that single node. Otherwise an
    // unset previous means the destination was never reached.
    if (to != from && previous[to] < 0) return;  // no road leads there
    std::vector<int> path;
    // Walks back from the destination; the start node's previous is -1, which ends the loop.
    for (int node = to; node >= 0; node = previous[node]) path.push_back(node);
    std::reverse(path.begin(), path.end());
    // The route is clipped to the caller's room, and a negative room counts as 0. A 9-node path
    // with room 5 writes its first 5 nodes from the start.
    const int written = std::min<int>(int(path.size()), std::max(0, room));
    for (int i = 0; i < written; ++i) {
        nodes[i] = RoadNodes + uint32_t(path[i]) * RoadNodeStride;
        frame.routeNodes.push_back(graph[path[i]]);
        frame.routeRadar.push_back(WorldToRadar(graph[path[i]]));
    }
    *count = int16_t(written);
}

// Every host routine the plug-ins call, played by the sandbox.
struct Answers {
    // S gives the running Simulation through `active`, and F gives the frame it is recording.
    // Friendship with Simulation lets the lambdas reach its private members.
    static Simulation& S() { return *active; }
    static FrameRecord& F() { return *S().frame_; }

    static void Camera() {
        // Facing is measured from +x, and the host heading is offset from it by a quarter turn.
        // The default facing of π/2 reads as heading 0. MatrixSetHeading undoes the same offset.
        k::GetPlayerHeading::answer = [] { return float(S().SubjectFacing() - Pi / 2); };
        k::AngleOfVector::answer = [](float x, float y) { return std::atan2(y, x); };
        k::NormaliseVector::answer = [](Vector3* v) {
            const float length = Length(*v);
            // A zero-length vector is left as it is rather than divided by zero.
            if (length > 0) *v = {v->x / length, v->y / length, v->z / length};
        };
        k::TransformPoint::answer = [](Vector3* out, const HostMatrix* m, const Vector3* p) {
            *out = {m->right.x * p->x + m->forward.x * p->y + m->up.x * p->z + m->position.x,
                    m->right.y * p->x + m->forward.y * p->y + m->up.y * p->z + m->position.y,
                    m->right.z * p->x + m->forward.z * p->y + m->up.z * p->z + m->position.z};
            return out;
        };
        k::LineOfSight::answer = [](const Vector3* a, const Vector3* b, HostColPoint* hit,
                                    HostEntity** hitEntity, bool, bool, bool, bool, bool, bool,
                                    bool) {
            // The seven flags are ignored; every test runs against the scenario's walls alone.
            // Each call is logged in the frame as a SightTest, hit or not.
            const float t = FirstHit(S().scenario_.walls, *a, *b);
            SightTest test{*a, *b, t <= 1, {}};
            if (test.hit) {
                test.hitPosition = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t,
                                    a->z + (b->z - a->z) * t};
                hit->position = test.hitPosition;
                // No wall is an entity, so a hit reports no entity.
                if (hitEntity) *hitEntity = nullptr;
            }
            F().sightTests.push_back(test);
            return test.hit;
        };
        k::CamPivotRoutine::answer = [](HostCamRecord*, const Vector3*) {
            S().pivotRoutineCalled_ = true;
        };
        k::CameraAimValue::answer = [](HostCameraObject*) { return 0.4f; };
        k::CameraStep::answer = [](HostCameraObject*) {
            // The host's camera step updates the active cam, which reaches the follow camera
            // of the player on foot or in the vehicle.
            Simulation& s = S();
            const uint32_t site = s.inputs_.inVehicle ? VehicleCameraSite : OnFootCameraSite;
            // The site is entered only when a plug-in took it over. It gets TargetPoint and the
            // subject's facing as raw float bits, the point WriteWorld fills with the subject's
            // position.
            if (!s.CallsIntoPlugin(site)) return;
            EnterHostSite(site, Addr(&HostCam()),
                          {TargetPoint, Bits(s.SubjectFacing()), 0, 0});
        };
        k::MatrixSetHeading::answer = [](HostMatrix* matrix, float angle) {
            Simulation& s = S();
            // Only the on-foot character's placement feeds back. A quarter turn is added to map
            // the host heading back onto the sandbox facing.
            if (matrix == &s.world_.character->entity.placement && !s.inputs_.inVehicle)
                s.inputs_.playerFacing = float(angle + Pi / 2);
        };
        k::CharacterReleaseLock::answer = [](HostCharacter* character) {
            character->targetLock = 0;
            character->lockedTarget = nullptr;
        };
        k::CharacterAcquireLock::answer = [](HostCharacter* character) {
            Simulation& s = S();
            // The lock flag comes from the `lockflag` command. A locked target exists only after a
            // `target` command has given one.
            character->targetLock = uint8_t(s.inputs_.lockFlag);
            character->lockedTarget = s.inputs_.hasTarget ? s.world_.other : nullptr;
        };
        k::PadRightStickX::answer = [](HostPad*) { return int32_t(S().inputs_.stickX); };
        k::PadRightStickY::answer = [](HostPad*) { return int32_t(S().inputs_.stickY); };
        k::PadAimHeld::answer = [](HostPad*) { return int32_t(S().inputs_.aim); };
        k::PadFireHeld::answer = [](HostPad*) { return int32_t(S().inputs_.fire); };
        k::PadFirePressed::answer = [](HostPad*) {
            // True only on the frame where fire turns on. RunFrame copies fire into firePrevious
            // at the end of each frame.
            return int32_t(S().inputs_.fire && !S().inputs_.firePrevious);
        };
        k::PadLockRequestA::answer = [](HostPad*) { return S().inputs_.lockRequest; };
        // Every pad index gets the same pad.
        k::GetPad::answer = [](int32_t) { return &HostPad0(); };
    }

    template <class Host>
    static void Route() {
        using sim::gps::Colour;
        using sim::gps::Point2;
        using sim::gps::Point3;
        Host::GetPlayerVehicle::answer = [] {
            // 0 when on foot, so the route guide sees no vehicle.
            return S().inputs_.inVehicle ? Addr(S().world_.vehicle) : 0u;
        };
        Host::RouteSearch::answer = [](uint32_t, int32_t, float sx, float sy, float sz, int32_t,
                                       float dx, float dy, float dz, uint32_t* nodes,
                                       int16_t* count, int32_t room, uint32_t, int32_t, float,
                                       int32_t) {
            // Only the start, destination and output buffer are used; the other arguments are
            // ignored.
            S().RouteSearch(sx, sy, sz, dx, dy, dz, nodes, count, room);
        };
        Host::WorldToRadar::answer = [](Point2* out, const Point3* world) {
            const Vector2 radar = S().WorldToRadar({world->x, world->y, world->z});
            *out = {radar.x, radar.y};
        };
        Host::RadarToScreen::answer = [](Point2* out, const Point2* in) {
            const Vector2 screen = RadarToScreen(S().scenario_, {in->x, in->y});
            *out = {screen.x, screen.y};
        };
        Host::QuadDepthQuery::answer = [] { return 0.5f; };
        Host::QuadSetup::answer = [](float x1, float y1, float x2, float y2, float x3, float y3,
                                     float x4, float y4, const Colour* c1, const Colour*,
                                     const Colour*, const Colour*) {
            DrawnQuad quad{{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}},
                           {c1->r, c1->g, c1->b, c1->a},
                           At<float>(DrawContext + 24),
                           S().inRadarFrame_,
                           false};
            F().quads.push_back(quad);
        };
        // On build 1.0 the crosshair draws through the same host routine.
        Host::SubmitVertices2D::answer = [](int32_t, uint32_t, int32_t) {
            // A crosshair submission only sets a flag. Otherwise the submission marks the latest
            // quad, and it does nothing when no quad has been set up this frame.
            if (S().drawer_ == Simulation::Drawer::Crosshair) F().crosshair = true;
            else if (!F().quads.empty()) F().quads.back().submitted = true;
        };
        Host::BlipColourQuery::answer = [](uint32_t value, uint32_t) {
            const std::vector<Blip>& blips = S().scenario_.blips;
            // The low byte is not a colour; the route guide ignores it.
            return value < blips.size() ? (blips[value].rgb << 8) | 0x5A : 0x5A;
        };
        Host::DrawRadarMarker::answer = [](float x, float y, int32_t, int32_t r, int32_t g,
                                           int32_t b, int32_t a) {
            F().marker = true;
            F().markerAt = {x, y};
            F().markerColour = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
        };
        Host::RadarDrawStep::answer = [](uint32_t radar) {
            // The radar frame call lies inside the host's radar step.
            Simulation& s = S();
            // The flag is raised only around the radar frame site, so quads set up there are told
            // apart from those drawn elsewhere in the radar step.
            s.inRadarFrame_ = true;
            s.EnterIfCalling(s.radarFrameSite_, radar, {});
            s.inRadarFrame_ = false;
            F().radarDrawn = true;
        };
        Host::ResetStep::answer = [](uint32_t) { return 1u; };
        Host::PlaySound::answer = [](uint32_t, int32_t, int32_t) { F().sound = true; };
        Host::TextFromAscii::answer = [](const char* text, uint16_t* buffer) {
            size_t i = 0;
            // At most 129 characters are copied, then the terminator, so the buffer must hold 130
            // units. Each character is widened as an unsigned byte.
            for (; text[i] != 0 && i < 129; ++i) buffer[i] = uint8_t(text[i]);
            buffer[i] = 0;
        };
        Host::TextPrint::answer = [](float x, float y, const uint16_t* buffer) {
            std::string text;
            for (size_t i = 0; buffer[i] != 0 && i < 129; ++i) text += char(buffer[i]);
            // Each print replaces the frame's text, so only the last print of a frame is kept.
            F().text = text;
            F().textAt = {x, y};
        };
    }
};

void Simulation::SetUpCameraHost() {
    // The world is built and the answers installed before any field of the camera, the character
    // or the vehicle is written below.
    PoseAsCameraBuild10();
    k::PlaceAllHostDoubles();
    world_ = k::BuildHostWorld();
    Answers::Camera();

    HostCameraObject& camera = HostCamera();
    camera.zoomStep = 2;
    camera.mouseSensitivityX = camera.mouseSensitivityY = 0.0025f;
    HostCam().target = &world_.character->entity;
    HostCam().mode = OnFootCamMode;
    HostCam().stateWord = 3;
    // HUD scale 1 and the scenario's screen size are what the camera plug-in reads for its view.
    At<float>(HostHudScaleAddress) = 1;
    At<int32_t>(HostViewWidthAddress) = scenario_.screenWidth;
    At<int32_t>(HostViewHeightAddress) = scenario_.screenHeight;

    HostCharacter& character = *world_.character;
    // The character starts with these status words and the vehicle entity is marked as a vehicle.
    // The vehicle's collision box is 2 × 4.8 × 1.8 units around its origin.
    character.entity.typeAndStatus = 3;
    character.state = 1;
    world_.vehicle->entity.typeAndStatus = HostEntityKindVehicle;
    world_.vehicleCol->boxMin = {-1.0f, -2.4f, -0.9f};
    world_.vehicleCol->boxMax = {1.0f, 2.4f, 0.9f};
}

template <class Host>
void Simulation::SetUpRouteHost() {
    // Runs for either build's address set. Its doubles and answers are installed before the
    // drawing context, blips and screen size are written into memory.
    Host::PlaceAllDoubles();
    Answers::Route<Host>();
    timeAddress_ = Host::TimeMs;
    areaAddress_ = Host::AreaNumber;
    radarDrawSite_ = Host::RadarDrawSite;
    radarFrameSite_ = Host::RadarFrameSite;
    resetSite_ = Host::ResetSite;
    At<uint32_t>(Host::DrawContextPointer) = DrawContext;
    At<float>(DrawContext + 24) = 0.5f;
    At<float>(Host::DepthOffset) = -0.001f;
    At<float>(Host::RouteWidthDivisor) = 350.0f;  // a route 4 pixels wide
    At<int32_t>(Host::ScreenExtentW) = scenario_.screenWidth;
    At<int32_t>(Host::ScreenExtentH) = scenario_.screenHeight;
    // Blips with a position of their own (kind 4), coloured through the colour query.
    for (size_t i = 0; i < scenario_.blips.size(); ++i) {
        // Blip records are 48 bytes apart, so blip 2 starts 96 bytes into the table. Each gets its
        // index, kind 4, a position and the byte at +35 set to 1.
        const uint32_t record = Host::BlipTable + 48 * uint32_t(i);
        At<uint32_t>(record + 0) = uint32_t(i);
        At<uint32_t>(record + 4) = 4;
        At<float>(record + 20) = scenario_.blips[i].x;
        At<float>(record + 24) = scenario_.blips[i].y;
        At<float>(record + 28) = scenario_.blips[i].z;
        At<uint8_t>(record + 35) = 1;
    }
}

void Simulation::BuildRoads() {
    std::vector<Vector3>& nodes = run_.roadNodes;
    // Points within 0.01 of a node in x and y reuse that node. Roads that share an endpoint, or
    // meet at a subdivision point, join into one graph. A new node gets z = 0 and an empty link
    // list, which keeps links_ parallel to nodes.
    auto nodeAt = [&](float x, float y) {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (std::fabs(nodes[i].x - x) < 0.01f && std::fabs(nodes[i].y - y) < 0.01f)
                return int(i);
        nodes.push_back({x, y, 0});
        links_.emplace_back();
        return int(nodes.size() - 1);
    };
    auto link = [&](int a, int b) {
        // A zero-length piece would link a node to itself, so it is skipped.
        if (a == b) return;
        const float length = Length(Sub(nodes[a], nodes[b]));
        links_[a].push_back({b, length});
        links_[b].push_back({a, length});
        run_.roadLinks.push_back({a, b});
    };
    for (const Road& road : scenario_.roads) {
        // Each road needs at least one point, and a one-point road adds a lone node. The loop
        // reads the points in x, y pairs.
        int previous = nodeAt(road.xy[0], road.xy[1]);
        for (size_t i = 2; i < road.xy.size(); i += 2) {
            const float x0 = road.xy[i - 2], y0 = road.xy[i - 1];
            const float x1 = road.xy[i], y1 = road.xy[i + 1];
            // Each stretch is cut into ceil(length / spacing) equal pieces, at least one. A
            // 30-unit stretch at spacing 12 makes 3 pieces of 10, with nodes at 10, 20 and 30.
            const int parts = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0) /
                                                         scenario_.nodeSpacing)));
            for (int part = 1; part <= parts; ++part) {
                const float f = float(part) / float(parts);
                const int node = nodeAt(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
                link(previous, node);
                previous = node;
            }
        }
    }
    // Copies the finished nodes into host memory at the stride RouteSearch's addresses assume.
    for (size_t i = 0; i < nodes.size(); ++i)
        *Ptr<Vector3>(RoadNodes + uint32_t(i) * RoadNodeStride) = nodes[i];
}

// Each site whose host routine is known holds the host's own CALL to it, so that the host's
// code reaches the sandbox's double wherever no plug-in took the site over.
void Simulation::PrefillHostCalls() {
    // This runs before the other mod and the plug-ins load, so their patch records show the host's
    // CALL as the bytes they replaced.
    for (const SiteInfo& site : DocumentedSites(scenario_.build)) {
        if (site.hostTarget == 0) continue;
        // Camera sites are filled only on build 1.0, the one build where the camera's sites are
        // driven.
        if (site.plugin == Plugin::Camera && scenario_.build != HostBuild::V10) continue;
        const std::vector<uint8_t> call = Rel32Bytes(0xE8, site.address, site.hostTarget);
        std::memcpy(Ptr<void>(site.address), call.data(), call.size());
    }
}

void Simulation::LoadGInput() {
    HMODULE module = LoadLibraryA(SimulatedHostPath("GInputIII.asi").c_str());
    // Any failure here leaves ginput_ null. LoadPlugins turns that into an error.
    if (module == nullptr) return;
    auto block = reinterpret_cast<FakeGInputControlBlockFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "FakeGInputControlBlock")));
    if (block == nullptr) return;
    ginput_ = block();
    *ginput_ = FakeGInputControl{};
    ginput_->padActive = scenario_.ginput == Scenario::GInput::Active;
}

void Simulation::UnloadGInput() {
    // The camera plug-in keeps the reference it took; drop them all.
    while (HMODULE module = GetModuleHandleA("GInputIII.asi")) FreeLibrary(module);
}

void Simulation::CapturePatches(Plugin plugin, const HostSnapshot& before, size_t protectFrom) {
    // Each write the plug-in made under a protection change: (address, size), twice in a
    // row when the old protection was put back.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    const auto& calls = Seam().protectCalls;
    // Only protection changes made since this plug-in's load began, and wholly inside the host
    // range, count.
    for (size_t i = protectFrom; i < calls.size(); ++i) {
        const ProtectCall& call = calls[i];
        if (call.address < HostRangeBegin || call.address + call.size > HostRangeEnd) continue;
        ranges.push_back({call.address, call.size});
    }
    // Putting the old protection back repeats the same (address, size), so sorting and removing
    // duplicates leaves one entry per write.
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    // An opcode byte and its displacement make one instruction.
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    // A 1-byte write followed by a 4-byte write one byte later is taken as one 5-byte instruction:
    // (0x401000, 1) and (0x401001, 4) become (0x401000, 5).
    for (const auto& range : ranges) {
        if (!writes.empty() && writes.back().second == 1 && range.second == 4 &&
            range.first == writes.back().first + 1)
            writes.back().second = 5;
        else
            writes.push_back(range);
    }
    // Marks every host byte that a protected write accounts for, so the snapshot comparison below
    // can find writes made without a protection change.
    std::vector<bool> covered(HostRangeEnd - HostRangeBegin, false);
    for (const auto& [address, size] : writes) {
        // before comes from the snapshot taken ahead of the load and after from memory now. true
        // marks a write made under a protection change.
        PatchWrite write{plugin, address, {}, ReadBytes(address, size), true, {}};
        for (uint32_t i = 0; i < size; ++i) {
            write.before.push_back(before.bytes[address + i - HostRangeBegin]);
            covered[address + i - HostRangeBegin] = true;
        }
        write.previousHolder = ModuleHolding(write.address, write.before);
        run_.patches.push_back(std::move(write));
    }
    for (const ChangedRange& change : ChangesSince(before)) {
        bool unprotected = false;
        for (uint32_t i = 0; i < change.after.size(); ++i)
            unprotected |= !covered[change.address + i - HostRangeBegin];
        // A changed range with any byte outside every protected write is recorded whole, as an
        // unprotected write.
        if (unprotected)
            run_.patches.push_back({plugin, change.address, change.before, change.after, false,
                                    ModuleHolding(change.address, change.before)});
    }
}

bool Simulation::LoadPlugins(std::string& error) {
    if (scenario_.ginput != Scenario::GInput::Absent) {
        LoadGInput();
        if (ginput_ == nullptr) {
            error = "cannot load the stand-in GInput (" + SimulatedHostPath("GInputIII.asi") + ")";
            return false;
        }
    }
    auto load = [&](Plugin plugin, const std::optional<std::string>& ini) {
        LoadedModule module;
        module.plugin = plugin;
        // The message box count, protect call count and host snapshot are taken before the load,
        // so everything after them belongs to this plug-in alone.
        const size_t boxesBefore = Seam().messageBoxes.size();
        const size_t protectFrom = Seam().protectCalls.size();
        const HostSnapshot before = SnapshotHost();
        plugins_.push_back(plugin == Plugin::Camera ? LoadCameraPlugin(ini) : LoadRouteGuide());
        const HMODULE handle = plugins_.back()->module();
        // Reads the loaded image's PE headers for SizeOfImage. This gives the address range
        // CallsIntoPlugin tests against.
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(handle);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
            reinterpret_cast<const uint8_t*>(handle) + dos->e_lfanew);
        module.base = Addr(handle);
        module.size = nt->OptionalHeader.SizeOfImage;
        module.loaded = true;
        for (size_t i = boxesBefore; i < Seam().messageBoxes.size(); ++i)
            module.messageBoxes.push_back(Seam().messageBoxes[i].caption + ": " +
                                          Seam().messageBoxes[i].text);
        run_.modules.push_back(module);
        CapturePatches(plugin, before, protectFrom);
    };
    try {
        // The camera loads before the route guide. The route guide's snapshot then already holds
        // the camera's patches, so each plug-in is charged only with its own.
        if (scenario_.loadCamera) {
            std::string ini;
            if (!IniText(ini, error)) return false;
            load(Plugin::Camera, ini);
        }
        if (scenario_.loadRouteGuide) load(Plugin::RouteGuide, std::nullopt);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Simulation::IniText(std::string& text, std::string& error) const {
    std::ifstream shipped(DistPath("iii_kelvora.ini"), std::ios::binary);
    if (!shipped) {
        error = "cannot read " + DistPath("iii_kelvora.ini") + " (build the plug-ins first)";
        return false;
    }
    std::ostringstream read;
    read << shipped.rdbuf();
    const std::string file = read.str();
    // As a player edits the file: a key's line in the shipped file takes the new value (its
    // comment dropped); a key the file lacks goes first.
    std::vector<bool> placed(settings_.size(), false);
    std::string edited;
    for (size_t start = 0; start < file.size();) {
        // Each line keeps its '\n'. The last line may have none.
        size_t end = file.find('\n', start);
        end = end == std::string::npos ? file.size() : end + 1;
        std::string line = file.substr(start, end - start);
        start = end;
        // The key is the text before the first space, tab, '=', CR or LF. Blank lines give an
        // empty key, which matches no setting.
        const std::string key = line.substr(0, line.find_first_of(" \t=\r\n"));
        for (size_t i = 0; i < settings_.size(); ++i)
            if (!placed[i] && !key.empty() && settings_[i].first == key) {
                line = key + " = " + settings_[i].second + "\r\n";
                placed[i] = true;
            }
        edited += line;
    }
    text.clear();
    // Settings the shipped file has no line for go first, in settings_ order.
    for (size_t i = 0; i < settings_.size(); ++i)
        if (!placed[i]) text += settings_[i].first + " = " + settings_[i].second + "\r\n";
    text += edited;
    return true;
}

// As a player saves the file in an editor: written anew, with a new last-write time.
void Simulation::SaveIni() {
    std::string text, error;
    for (const auto& plugin : plugins_) {
        // Only the plug-in whose path names iii_kelvora gets a file written, next to that plug-in.
        if (plugin->path().find("iii_kelvora") == std::string::npos || !IniText(text, error))
            continue;
        std::ofstream(plugin->directory() + "iii_kelvora.ini", std::ios::binary) << text;
        // Moves the seam's file-time shift forward, so the new file's last-write time differs from
        // the one before.
        Seam().fileTimeShift += 10'000'000;
        savedBeforeFrame_ = true;
    }
}

void Simulation::PlaceCamera(float heading, float pitch) {
    HostCamRecord& cam = HostCam();
    const Vector3 at = Subject();
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float ch = std::cos(heading), sh = std::sin(heading);
    cam.pitch = pitch;
    cam.heading = heading;
    if (inputs_.inVehicle) {
        // The vehicle camera's heading points from the camera towards the pivot.
        cam.position = {at.x - 6 * cp * ch, at.y - 6 * cp * sh, at.z + 6 * sp + 1};
    } else {
        // On foot, the camera sits 2 units along the heading and 0.2 units higher. Example: with
        // the subject at (0,0,1), heading 0 and pitch 0, it sits at (2,0,1.2) looking along -x.
        cam.position = {at.x + 2 * cp * ch, at.y + 2 * cp * sh, at.z + 2 * sp + 0.2f};
    }
    Vector3 front = Sub(at, cam.position);
    const float length = Length(front);
    cam.front = {front.x / length, front.y / length, front.z / length};
    inputs_.cameraPlaced = true;
}

void Simulation::Apply(const Step& step) {
    const std::string& c = step.command;
    const std::vector<double>& n = step.numbers;
    auto radians = [](double degrees) { return float(degrees * Pi / 180); };
    Inputs& in = inputs_;
    // Arguments are indexed without checks. The command's numbers and words must already have been
    // checked for count when the scenario was read.
    if (c == "dt") in.dt = int(n[0]);
    else if (c == "player") {
        in.inVehicle = false;
        in.player = {float(n[0]), float(n[1]), float(n[2])};
        in.playerFacing = radians(n[3]);
    } else if (c == "walk") {
        in.walkX = float(n[0]), in.walkY = float(n[1]);
        in.walkMeasure = n.size() > 2 ? float(n[2]) : -1;
    } else if (c == "vehicle") {
        in.inVehicle = true;
        in.vehicle = {float(n[0]), float(n[1]), float(n[2])};
        in.vehicleFacing = radians(n[3]);
        if (n.size() > 4) in.model = int(n[4]);
        in.speed = in.steer = 0;
    } else if (c == "drive") {
        in.speed = float(n[0]);
        in.driveMeasure = n.size() > 1 ? float(n[1]) : -1;
    } else if (c == "steer") in.steer = radians(n[0]);
    else if (c == "leave") {
        if (in.inVehicle) {
            in.inVehicle = false;
            // The player steps out 2 units to the vehicle's left: facing 0 at (10,0) puts the
            // player at (10,2), facing the same way.
            in.player = {in.vehicle.x - 2 * std::sin(in.vehicleFacing),
                         in.vehicle.y + 2 * std::cos(in.vehicleFacing), in.vehicle.z};
            in.playerFacing = in.vehicleFacing;
            // The walk is cleared, so the player doesn't carry on with the walk from before
            // entering the vehicle.
            in.walkX = in.walkY = 0;
        }
    } else if (c == "camera") PlaceCamera(radians(n[0]), radians(n[1]));
    else if (c == "mouse") in.mouseX = float(n[0]), in.mouseY = float(n[1]);
    else if (c == "mousesens") in.sensitivityX = float(n[0]), in.sensitivityY = float(n[1]);
    else if (c == "stick") in.stickX = int(n[0]), in.stickY = int(n[1]);
    else if (c == "aim") in.aim = n[0] != 0;
    else if (c == "fire") in.fire = n[0] != 0;
    else if (c == "lockrequest") in.lockRequest = n[0] != 0;
    else if (c == "weapon") in.weapon = int(n[0]);
    else if (c == "target") {
        in.hasTarget = true;
        in.target = {float(n[0]), float(n[1]), float(n[2])};
    } else if (c == "lockflag") in.lockFlag = int(n[0]);
    else if (c == "zoom") in.zoom = float(n[0]);
    else if (c == "camstate") in.camState = int(n[0]);
    else if (c == "behind") in.behind = true;
    else if (c == "reset") in.reset = true;
    else if (c == "keys") {
        in.keys.clear();
        for (double code : n) in.keys.push_back(int(code));
    } else if (c == "area") in.area = int(n[0]);
    else if (c == "radar") {
        in.radarRange = float(n[0]);
        in.radarRotation = n.size() > 1 ? radians(n[1]) : 0;
    } else if (c == "ginput") {
        // Ignored when no GInput was loaded.
        if (ginput_ != nullptr) ginput_->padActive = step.words[0] == "on";
    } else if (c == "set") {
        // Changes only settings_: an existing key takes the new value, and a new key is appended.
        // The file changes only when a `save` follows.
        auto known = std::find_if(settings_.begin(), settings_.end(),
                                  [&](const auto& setting) { return setting.first == step.words[0]; });
        if (known != settings_.end())
            known->second = step.words[1];
        else
            settings_.push_back({step.words[0], step.words[1]});
    } else if (c == "save") {
        SaveIni();
    } else if (c == "measure") {
        // Starts a new measurement named by the word. Its baseline is the camera heading and the
        // clock as they stand now.
        measuring_ = int(run_.measurements.size());
        run_.measurements.push_back({step.words[0]});
        measuredHeading_ = HostCam().heading;
        measuredTime_ = timeMs_;
    } else if (c == "endmeasure") {
        measuring_ = -1;
    }
}

void Simulation::Measure(FrameRecord& frame) {
    if (measuring_ < 0) return;
    Measurement& m = run_.measurements[size_t(measuring_)];
    frame.measurement = measuring_;
    const int32_t ms = timeMs_ - measuredTime_;
    // frameMs keeps the frame length while every frame has the same one, and drops to 0 once two
    // differ. Frames of 33, 33 and 50 ms leave 0.
    m.frameMs = m.frames == 0 || m.frameMs == ms ? ms : 0;
    ++m.frames;
    m.milliseconds += ms;
    // Unwrapped: the step of a frame is the shortest way from the heading before.
    m.headingTurned += std::remainder(double(frame.heading) - measuredHeading_, 2 * Pi) * 180 / Pi;
    measuredHeading_ = frame.heading;
    measuredTime_ = timeMs_;
}

void SetPlacement(HostEntity& entity, Vector3 position, float facing) {
    HostMatrix& m = entity.placement;
    // Forward points along the facing. Right is forward turned a quarter turn clockwise, and up is
    // +z.
    m.forward = {std::cos(facing), std::sin(facing), 0};
    m.right = {std::sin(facing), -std::cos(facing), 0};
    m.up = {0, 0, 1};
    m.position = position;
}

void Simulation::WriteWorld() {
    Inputs& in = inputs_;
    const bool build10 = scenario_.build == HostBuild::V10;
    HostVehicle& vehicle = *world_.vehicle;
    SetPlacement(vehicle.entity, in.vehicle, in.vehicleFacing);
    vehicle.entity.modelIndex = int16_t(in.model);
    // The vehicle's movement is the drive measure when one is given, otherwise the size of its
    // speed.
    vehicle.entity.movement = in.driveMeasure >= 0 ? in.driveMeasure : std::fabs(in.speed);
    if (build10) {
        // The model table slot for the current model index is pointed at the world's vehicle model
        // each frame, so a `vehicle` command with a new model finds one.
        reinterpret_cast<HostModelInfo**>(HostModelInfoTableAddress)[in.model] = world_.vehicleModel;
        HostCharacter& character = *world_.character;
        // In a vehicle, the character is placed at the vehicle's position.
        SetPlacement(character.entity, in.inVehicle ? in.vehicle : in.player, in.playerFacing);
        character.entity.movement =
            in.inVehicle ? 0
                         : in.walkMeasure >= 0 ? in.walkMeasure : std::hypot(in.walkX, in.walkY);
        character.weapons[0].type = in.weapon;
        character.currentWeaponSlot = 0;
        world_.other->placement.position = in.target;
        *Ptr<Vector3>(TargetPoint) = Subject();

        HostCameraObject& camera = HostCamera();
        camera.zoomStep = in.zoom;
        camera.mouseSensitivityX = in.sensitivityX;
        camera.mouseSensitivityY = in.sensitivityY;
        // `behind` is a one-shot request. It is cleared below on every frame, whatever the build.
        if (in.behind) camera.placeBehindRequest = 1;
        HostCamRecord& cam = HostCam();
        cam.target = in.inVehicle ? &vehicle.entity : &world_.character->entity;
        cam.mode = in.inVehicle ? VehicleCamMode : OnFootCamMode;
        cam.stateWord = in.camState;
        At<float>(HostMouseDeltaXAddress) = in.mouseX;
        At<float>(HostMouseDeltaYAddress) = in.mouseY;
    } else {
        // The route guide reads the vehicle's position only.
        vehicle.entity.placement.position = in.vehicle;
    }
    in.behind = false;
    At<int32_t>(timeAddress_) = timeMs_;
    At<int32_t>(areaAddress_) = in.area;
    Seam().keyStates.clear();
    // Key states are rebuilt each frame. Keys not listed in the last `keys` command read as not
    // held.
    for (int key : in.keys) Seam().keyStates[key] = int16_t(0xFF80);  // held
}

void Simulation::RecordCamera(FrameRecord& frame) {
    const HostCamRecord& cam = HostCam();
    frame.cameraPosition = cam.position;
    frame.pivot = cam.pivot;
    frame.front = cam.front;
    frame.pitch = cam.pitch;
    frame.heading = cam.heading;
    frame.fov = cam.fov;
    frame.handControlUntil = cam.handControlUntil;
    // Called only on build 1.0 frames, after the camera, player and crosshair sites have run.
    frame.lockFlag = world_.character->targetLock;
}

void Simulation::RunFrame() {
    Inputs& in = inputs_;
    run_.frames.emplace_back();
    FrameRecord& frame = run_.frames.back();
    frame_ = &frame;
    // Frame numbers start at 1.
    frame.frame = int(run_.frames.size());
    std::snprintf(activity, sizeof activity, "%s, frame %d", scenario_.file.c_str(), frame.frame);
    // The clock moves forward before any host code runs, so every read during the frame sees the
    // new time.
    timeMs_ += in.dt;
    frame.timeMs = timeMs_;
    // The plug-in's real-time clock runs with the host's.
    Seam().tickCount = DWORD(timeMs_);
    frame.settingsSaved = savedBeforeFrame_;
    savedBeforeFrame_ = false;
    // File opens are counted from here, so settingsRead reflects only this frame.
    const size_t opensBefore = Seam().fileOpens.size();

    if (in.inVehicle) {
        // The vehicle turns first, then moves speed units along its new facing. The player on foot
        // faces the walk direction unless aiming: a walk of (0, 1) faces π/2.
        in.vehicleFacing += in.steer;
        in.vehicle.x += in.speed * std::cos(in.vehicleFacing);
        in.vehicle.y += in.speed * std::sin(in.vehicleFacing);
    } else {
        in.player.x += in.walkX;
        in.player.y += in.walkY;
        if ((in.walkX != 0 || in.walkY != 0) && !in.aim) in.playerFacing = std::atan2(in.walkY, in.walkX);
    }
    if (!in.cameraPlaced && scenario_.build == HostBuild::V10)
        PlaceCamera(float(SubjectFacing() + (in.inVehicle ? 0 : Pi)), 0.17f);
    WriteWorld();
    frame.inVehicle = in.inVehicle;
    frame.subject = Subject();
    frame.mouseX = in.mouseX, frame.mouseY = in.mouseY;
    frame.stickX = in.stickX, frame.stickY = in.stickY;
    frame.aimHeld = in.aim;
    frame.keysHeld = in.keys;
    frame.radarRange = in.radarRange;

    if (in.reset) {
        // reset is one-shot, sent to the reset site once and then cleared.
        EnterIfCalling(resetSite_, ResetObject, {});
        in.reset = false;
    }
    if (scenario_.build == HostBuild::V10) {
        // Camera processing: the host's camera step, through the aiming hook when it is in.
        HostCam().clearedA = 0xAA;
        pivotRoutineCalled_ = false;
        EnterIfCalling(AimingSite, HostCameraAddress, {});
        if (HostCam().clearedA == 0)
            frame.camera = in.inVehicle ? CameraRan::Vehicle
                                        : pivotRoutineCalled_ ? CameraRan::Aim : CameraRan::Follow;
        // The player update site is entered only on foot.
        if (!in.inVehicle) EnterIfCalling(PlayerUpdateSite, Addr(world_.character), {});
        // drawer_ is switched only around the crosshair site, so the radar's submissions go back
        // to marking quads.
        drawer_ = Drawer::Crosshair;
        EnterIfCalling(CrosshairSite, 0, {});
        drawer_ = Drawer::Radar;
        RecordCamera(frame);
    }
    // The radar is drawn on both builds.
    EnterIfCalling(radarDrawSite_, RadarObject, {});
    frame.subjectFacing = SubjectFacing();
    for (size_t i = opensBefore; i < Seam().fileOpens.size(); ++i)
        if ((Seam().fileOpens[i].access & GENERIC_READ) &&
            Seam().fileOpens[i].path.find("iii_kelvora.ini") != std::string::npos)
            frame.settingsRead = true;
    // The fire edge for the next frame's PadFirePressed.
    in.firePrevious = in.fire;
    Measure(frame);
    // Answers called after the frame write to the scratch record, not into run_.frames.
    frame_ = &scratchFrame_;
    TallyCalls();
}

void Simulation::TallyCalls() {
    for (uint32_t address : CallLog()) {
        std::string name = HostRoutineName(scenario_.build, address);
        if (name.empty()) {
            char text[16];
            // Host routines without a name are counted under their address as six hex digits.
            std::snprintf(text, sizeof text, "0x%06X", address);
            name = text;
        }
        ++run_.hostCalls[name];
    }
    // The log is cleared after each frame, so each call is counted once.
    CallLog().clear();
}

bool Simulation::Run(std::string& error, const Progress& progress) {
    // Clears anything left by a run before: every GInput reference, host memory and the seam. The
    // seam's clock is then set to the scenario's start.
    UnloadGInput();
    ResetHostMemory();
    ResetSeam();
    Seam().tickCount = DWORD(scenario_.startClockMs);
    CallLog().clear();
    Recording = true;
    frame_ = &scratchFrame_;
    run_.scenario = &scenario_;

    if (scenario_.build == HostBuild::V10) {
        At<uint32_t>(0x60F428) = 0x6B636F52;  // "Rock"
        SetUpCameraHost();
        SetUpRouteHost<sim::gps::Build10>();
    } else {
        At<uint32_t>(0x60F428) = 0x49535049;  // "IPSI"
        // The camera plug-in's probe finds 1.1's start-up code (and refuses the build).
        At<uint32_t>(k::Build11SignatureAt) = k::BuildSignature;
        world_ = k::BuildHostWorld();
        SetUpRouteHost<sim::gps::Build11>();
    }
    // Roads are laid after the host memory reset, into memory the route answers then read.
    BuildRoads();
    PrefillHostCalls();
    if (!scenario_.otherModSites.empty()) {
        try {
            otherMod_ = std::make_unique<OtherMod>();
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        // The other mod takes its sites before the plug-ins load, so ModuleHolding can name its
        // module as the previous holder in their patch records.
        for (uint32_t site : scenario_.otherModSites) otherMod_->TakeSite(site);
    }
    std::snprintf(activity, sizeof activity, "%s, loading the plug-ins", scenario_.file.c_str());
    if (!LoadPlugins(error)) return false;
    // The log is cleared, so the first frame's tally does not include calls made while the
    // plug-ins attached.
    CallLog().clear();  // calls made while attaching are not the frames'

    // Protection changes from here on are writes the plug-ins make while frames run.
    const size_t protectBefore = Seam().protectCalls.size();
    int done = 0;
    for (const Step& step : scenario_.steps) {
        if (step.command != "frame") {
            Apply(step);
            continue;
        }
        // The frame count is cut to an int. progress gets the frames done so far and the
        // scenario's total.
        for (int i = 0; i < int(step.numbers[0]); ++i) {
            RunFrame();
            if (progress) progress(++done, scenario_.frameCount);
        }
    }
    // Each write changes the protection and puts it back: two calls.
    const auto& calls = Seam().protectCalls;
    for (size_t i = protectBefore; i < calls.size(); ++i)
        if (calls[i].address >= HostRangeBegin && calls[i].address < HostRangeEnd)
            ++run_.runtimeWrites[calls[i].address];
    // Each write changes the protection and puts it back, so the count is halved, rounding up: 3
    // calls count as 2 writes.
    for (auto& entry : run_.runtimeWrites) entry.second = (entry.second + 1) / 2;
    if (scenario_.loadCamera && scenario_.build != HostBuild::V10)
        run_.notes.push_back("the camera plug-in supports build 1.0 only; its sites are not driven");
    KeepReports();
    return true;
}

void Simulation::KeepReports() {
    // Keeps each plug-in's report file that exists, under its file name.
    for (const auto& plugin : plugins_) {
        std::ifstream file(plugin->reportPath(), std::ios::binary);
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        const std::string path = plugin->reportPath();
        run_.reports.push_back({path.substr(path.find_last_of("\\/") + 1), text.str()});
    }
}

}  // namespace

const char* SandboxActivity() { return activity; }

Vector2 RadarToScreen(const Scenario& scenario, Vector2 radar) {
    // Screen y grows downward, so radar y is subtracted. With the defaults, radar (0.5, 0.5) lands
    // at (120, 360).
    return {scenario.radarCentreX + radar.x * scenario.radarHalfSize,
            scenario.radarCentreY - radar.y * scenario.radarHalfSize};
}

Vector2 ScreenToRadar(const Scenario& scenario, Vector2 screen) {
    // The inverse of RadarToScreen: (120, 360) gives back (0.5, 0.5) with the defaults.
    return {(screen.x - scenario.radarCentreX) / scenario.radarHalfSize,
            (scenario.radarCentreY - screen.y) / scenario.radarHalfSize};
}

bool RunScenario(const Scenario& scenario, ScenarioRun& run, std::string& error,
                 const Progress& progress) {
    // The run is cleared before the Simulation binds to it. The Simulation is destroyed on return,
    // which unloads the plug-ins and clears `active`.
    run = ScenarioRun{};
    Simulation simulation(scenario, run);
    return simulation.Run(error, progress);
}

}  // namespace sandbox
