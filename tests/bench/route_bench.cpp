// The route guide's busiest frame: a 200-node route entirely inside the radar, in a fixed
// category (so the marker is drawn as well), with the mask drawn inside the radar step as
// the host does it. The host doubles answer at once.
#include <string>

#include "tests/bench/frame_bench.h"
#include "tests/route_guide/gps_host.h"

namespace {

using namespace sim;
using namespace sim::gps;
using Host = Build10;

constexpr uint32_t VehicleAt = ScratchData + 0x5000;
constexpr uint32_t DrawContextAt = ScratchData + 0x5400;
constexpr uint32_t RadarDrawThis = ScratchData + 0x5500;
constexpr uint32_t RadarFrameThis = ScratchData + 0x5540;
constexpr uint32_t NodesAt = ScratchData + 0x8000;
constexpr int NodeCount = 200;

// The scene of the busiest frame; bandNodes is what the host's search reports (1: no band).
std::shared_ptr<LoadedPlugin> SetUpRouteFrame(int16_t bandNodes);

bench::Registration fullRoute(bench::RouteFrame, [] {
    std::shared_ptr<LoadedPlugin> plugin = SetUpRouteFrame(NodeCount);
    return std::function<void()>([plugin, radarDraw = CopyHostSite(Host::RadarDrawSite)] {
        EnterHostSite(radarDraw, RadarDrawThis, {});
    });
});

// For the split: the same frame without the band, and the mask alone (the radar frame
// site, which the host enters inside its radar step).
bench::Registration noBand(bench::RouteFrameWithoutBand, [] {
    std::shared_ptr<LoadedPlugin> plugin = SetUpRouteFrame(1);
    return std::function<void()>([plugin, radarDraw = CopyHostSite(Host::RadarDrawSite)] {
        EnterHostSite(radarDraw, RadarDrawThis, {});
    });
});

// The host's routines that a drawn segment calls, as bare returns: the world-to-radar
// conversion only copies the point (so that every segment is still drawn, in radar space),
// the screen conversion leaves it as it is, the depth query returns 0 on the x87 stack.
void PlaceBareSegmentRoutines() {
    PokeBytes(Host::WorldToRadar::address,
              {0x8B, 0x44, 0x24, 0x04,   // mov eax, [esp + 4]  (the output point)
               0x8B, 0x4C, 0x24, 0x08,   // mov ecx, [esp + 8]  (the world position)
               0x8B, 0x11, 0x89, 0x10,   // mov edx, [ecx]; mov [eax], edx
               0x8B, 0x51, 0x04,         // mov edx, [ecx + 4]
               0x89, 0x50, 0x04, 0xC3});  // mov [eax + 4], edx; ret
    PokeBytes(Host::RadarToScreen::address, {0xC3});
    PokeBytes(Host::QuadDepthQuery::address, {0xD9, 0xEE, 0xC3});  // fldz; ret
    PokeBytes(Host::DrawStateSet::address, {0xC3});
    PokeBytes(Host::QuadSetup::address, {0xC3});
    PokeBytes(Host::SubmitVertices2D::address, {0xC3});
}

bench::Registration bareHostRoute(bench::RouteFrameBareHost, [] {
    std::shared_ptr<LoadedPlugin> plugin = SetUpRouteFrame(NodeCount);
    PlaceBareSegmentRoutines();
    return std::function<void()>([plugin, radarDraw = CopyHostSite(Host::RadarDrawSite)] {
        EnterHostSite(radarDraw, RadarDrawThis, {});
    });
});

bench::Registration bareHostNoBand(bench::RouteFrameBareHostWithoutBand, [] {
    std::shared_ptr<LoadedPlugin> plugin = SetUpRouteFrame(1);
    PlaceBareSegmentRoutines();
    return std::function<void()>([plugin, radarDraw = CopyHostSite(Host::RadarDrawSite)] {
        EnterHostSite(radarDraw, RadarDrawThis, {});
    });
});

bench::Registration maskAlone(bench::RouteMaskAlone, [] {
    std::shared_ptr<LoadedPlugin> plugin = SetUpRouteFrame(NodeCount);
    return std::function<void()>([plugin, radarFrame = CopyHostSite(Host::RadarFrameSite)] {
        EnterHostSite(radarFrame, RadarFrameThis, {});
    });
});

std::shared_ptr<LoadedPlugin> SetUpRouteFrame(int16_t bandNodes) {
    Host::PoseAsBuild();
    Host::PlaceAllDoubles();
    At<uint32_t>(Host::TimeMs) = 10000;
    At<int32_t>(Host::AreaNumber) = 1;
    At<float>(Host::RouteWidthDivisor) = 350.0f;
    At<int32_t>(Host::ScreenExtentW) = 640;
    At<int32_t>(Host::ScreenExtentH) = 480;
    At<float>(Host::DepthOffset) = 0.25f;
    At<uint32_t>(Host::DrawContextPointer) = DrawContextAt;

    // A zigzag across the radar's centre, every node within radius 1.2.
    for (int i = 0; i < NodeCount; ++i)
        At<Point3>(NodesAt + 12 * uint32_t(i)) = {-0.8f + 0.008f * float(i),
                                                  i % 2 ? 0.05f : -0.05f, 0.0f};

    Host::GetPlayerVehicle::answer = [] { return VehicleAt; };
    // The radar frame site lies inside the radar step: entered from the host's draw step.
    static CopiedSite radarFrame;
    Host::RadarDrawStep::answer = [](uint32_t) { EnterHostSite(radarFrame, RadarFrameThis, {}); };
    Host::WorldToRadar::answer = [](Point2* radar, const Point3* world) {
        // The destination lies near the centre, the nodes where they are.
        *radar = world->x > 1000.0f ? Point2{0.1f, 0.1f} : Point2{world->x, world->y};
    };
    Host::RadarToScreen::answer = [](Point2* screen, const Point2* radar) {
        const Point2 in = *radar;
        *screen = {320.0f + 100.0f * in.x, 240.0f - 100.0f * in.y};
    };
    Host::RouteSearch::answer = [bandNodes](uint32_t, int32_t, float, float, float, int32_t,
                                            float, float, float, uint32_t* nodes,
                                            int16_t* nodeCount, int32_t, uint32_t, int32_t,
                                            float, int32_t) {
        for (int i = 0; i < NodeCount; ++i) nodes[i] = NodesAt + 12 * uint32_t(i);
        *nodeCount = bandNodes;
    };

    std::shared_ptr<LoadedPlugin> plugin = LoadRouteGuide();
    radarFrame = CopyHostSite(Host::RadarFrameSite);
    // Hospital, then past the status text's two seconds.
    Seam().keyStates[VK_MENU] = KeyHeld;
    Seam().keyStates[VK_NUMPAD5] = KeyHeld;
    EnterHostSite(Host::RadarDrawSite, RadarDrawThis, {});
    Seam().keyStates.clear();
    const size_t segments = bandNodes > 1 ? size_t(bandNodes - 1) : 0;
    if (Host::QuadSetup::calls.size() != 4 + segments || Host::DrawRadarMarker::calls.empty())
        bench::Fail("route guide scene: the frame did not draw the mask, " +
                    std::to_string(segments) + " segments and the marker");
    At<uint32_t>(Host::TimeMs) = 20000;
    return plugin;
}

}  // namespace
