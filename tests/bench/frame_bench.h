// The per-frame benchmark: each case sets up the simulated host and the loaded plug-in once,
// then runs many frames through the patched sites with the doubles answering at once and
// recording nothing. Figures are printed, never asserted.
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
};

std::vector<FrameCase>& FrameCases();

// The route guide's frame and the two cases its split is taken from.
inline const char* const RouteFrame = "route guide: 200-node route";
inline const char* const RouteFrameWithoutBand = "route guide: the frame, no band";
inline const char* const RouteMaskAlone = "route guide: the mask alone";
// The goal for the route frame, in protection changes.
constexpr double RouteFrameGoal = 5.0;

struct Registration {
    Registration(std::string name, std::function<std::function<void()>()> setUp) {
        FrameCases().push_back({std::move(name), std::move(setUp)});
    }
};

}  // namespace bench
