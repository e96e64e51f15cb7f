// The per-frame benchmark: each case sets up the simulated host and the loaded plug-in once,
// then runs many frames through the patched sites with the doubles answering at once and
// recording nothing. Figures are printed; the rules a frame must keep are checked: no heap
// allocation in any frame, the aiming pass's six protection changes and none in any other
// frame, and each scene built as meant. A broken rule is printed with the figures and ends
// the benchmark with status 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct FrameCase {
    std::string name;
    // Loads the plug-in and builds the scene; returns the frame to time. The returned
    // function keeps whatever it needs alive.
    std::function<std::function<void()>()> setUp;
    // The protection changes each frame makes.
    int protectionChanges = 0;
    // A reference timed beside the frames (it calls Windows itself): no rule is checked.
    bool reference = false;
};

std::vector<FrameCase>& FrameCases();

// Records a broken rule or a scene not built as meant.
void Fail(const std::string& what);

// The route guide's frame and the two cases its split is taken from.
inline const char* const RouteFrame = "route guide: 200-node route";
inline const char* const RouteFrameWithoutBand = "route guide: the frame, no band";
inline const char* const RouteMaskAlone = "route guide: the mask alone";
// The same two frames with the host's per-segment routines as bare returns (the plug-in's own
// work per segment is the difference, over the segments drawn).
inline const char* const RouteFrameBareHost = "route guide: 200 nodes, bare host";
inline const char* const RouteFrameBareHostWithoutBand = "route guide: no band, bare host";
constexpr int RouteSegments = 199;
// The goal for the route frame, in protection changes.
constexpr double RouteFrameGoal = 8.0;
// The goal for the plug-in's own work per segment, in nanoseconds on a machine that runs
// 32-bit code natively (under emulation only the ratios to the references mean anything).
constexpr double RouteSegmentGoalNs = 50.0;

// The follow camera's frame without bLiveSettings, with a look at the settings file, and a
// look that finds the file saved followed by a frame that takes it up.
inline const char* const FollowCameraFrame = "follow camera update";
inline const char* const FollowCameraWithLook = "follow camera, with a look";
inline const char* const FollowCameraLookAndReload = "follow camera, look + reload";
// The follow camera turned by a pad's stick, per frame and per second (bFpsIndependentStick).
inline const char* const FollowCameraStickPerFrame = "follow camera, stick per frame";
inline const char* const FollowCameraStickPerSecond = "follow camera, stick per second";

// The aiming pass rewrites its three branch bytes, each under a change and its restore.
constexpr int AimingPassProtectionChanges = 6;

struct Registration {
    Registration(std::string name, std::function<std::function<void()>()> setUp,
                 int protectionChanges = 0, bool reference = false) {
        FrameCases().push_back({std::move(name), std::move(setUp), protectionChanges, reference});
    }
};

}  // namespace bench
