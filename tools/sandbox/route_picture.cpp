// The route guide's picture: the radar with the route band, the mask and the destination
// marker as the plug-in drew them, beside a map of the roads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/sandbox/picture_drawing.h"

namespace sandbox::drawing {

namespace {

// A strip's corners zigzag, so taking them as 1, 2, 4, 3 walks round the quad; in stored order the
// outline would cross itself.
std::vector<std::pair<double, double>> QuadOutline(const DrawnQuad& quad,
                                                   const std::function<std::pair<double, double>(Vector2)>& at) {
    // The corners come in strip order: 1, 2 along one edge, 3, 4 along the other.
    return {at(quad.corner[0]), at(quad.corner[1]), at(quad.corner[3]), at(quad.corner[2])};
}
}  // namespace

// Draws three panels: the radar as drawn in the last frame on the left, a world map top right and
// a per-frame timeline below it. With no frames only the title is drawn.
std::string RoutePicture(const ScenarioRun& run) {
    const Scenario& scenario = *run.scenario;
    const std::vector<FrameRecord>& frames = run.frames;
    Svg svg;
    Title(svg, run,
          "route guide, host build " + std::string(scenario.build == HostBuild::V10 ? "1.0" : "1.1") +
              ", " + std::to_string(frames.size()) + " frames; radar as drawn in the last frame");
    if (frames.empty()) return svg.Finish();
    const FrameRecord& last = frames.back();

    // Screen view around the radar: radar space -2.2 .. 2.2.
    const double panel = 520, left = 16, top = 60;
    // The panel spans 2.2 radar half-sizes each way from the radar centre: a half size of 100
    // gives a view of 220 and a scale of 520 / 440, about 1.18 pixels per screen unit.
    const double view = 2.2 * scenario.radarHalfSize;
    const double scale = panel / (2 * view);
    // Maps host screen coordinates into the panel so that the radar centre lands in the middle: x
    // = radarCentreX gives left + view * scale = left + 260.
    auto at = [&](Vector2 screen) {
        return std::pair<double, double>{left + (screen.x - (scenario.radarCentreX - view)) * scale,
                                         top + (screen.y - (scenario.radarCentreY - view)) * scale};
    };
    // Radar-space points go through RadarToScreen first, then through the same panel mapping.
    auto radarAt = [&](Vector2 radar) { return at(RadarToScreen(scenario, radar)); };
    svg.Rect(left, top, panel, panel, "fill=\"#e8eaed\" stroke=\"#bbb\"");
    // Everything up to the closing group is clipped to the panel, so quads or text far off screen
    // cannot spill onto the map.
    svg.Raw("<clipPath id=\"radarclip\"><rect x=\"" + Num(left) + "\" y=\"" + Num(top) +
            "\" width=\"" + Num(panel) + "\" height=\"" + Num(panel) +
            "\"/></clipPath>\n<g clip-path=\"url(#radarclip)\">\n");
    const auto [sx0, sy0] = at({0, 0});
    const auto [sx1, sy1] = at({float(scenario.screenWidth), float(scenario.screenHeight)});
    svg.Rect(sx0, sy0, sx1 - sx0, sy1 - sy0, "fill=\"#f8f9fa\" stroke=\"#202124\" stroke-dasharray=\"6 3\"");
    // r is the radar half size in pixels; the dashed circle at 1.2 r matches the radius used to
    // classify route nodes below.
    const double r = scenario.radarHalfSize * scale;
    const auto [cx, cy] = radarAt({0, 0});
    svg.Circle(cx, cy, r, "fill=\"#dfe9d8\" stroke=\"#5f6368\" stroke-width=\"1.5\"");
    svg.Circle(cx, cy, 1.2 * r, "fill=\"none\" stroke=\"#5f6368\" stroke-dasharray=\"3 3\"");
    svg.Rect(cx - r, cy - r, 2 * r, 2 * r, "fill=\"none\" stroke=\"#202124\" stroke-width=\"1.5\"");
    // Coloured route quads go first and mask quads after, so the hatched masks are painted over
    // the band. Quads that were built but not submitted get a red dashed outline.
    for (const DrawnQuad& quad : last.quads)
        if (!quad.mask)
            svg.Poly(QuadOutline(quad, at), true,
                     "fill=\"" + Colour(quad.colour) + "\" fill-opacity=\"0.9\"" +
                         (quad.submitted ? "" : " stroke=\"#d93025\" stroke-dasharray=\"2 2\""));
    for (const DrawnQuad& quad : last.quads)
        if (quad.mask)
            svg.Poly(QuadOutline(quad, at), true, "fill=\"url(#hatch)\" stroke=\"#5f6368\" stroke-width=\"0.8\"");
    for (const Vector2& point : last.routeRadar) {
        const auto [x, y] = radarAt(point);
        // Compares squared lengths in radar units: 1.44 is 1.2 squared, so a node at (1, 0.7)
        // gives 1.49 and is drawn hollow.
        const bool inside = point.x * point.x + point.y * point.y <= 1.44f;
        svg.Circle(x, y, 2.2, inside ? "fill=\"#202124\"" : "fill=\"white\" stroke=\"#202124\"");
    }
    if (last.marker) {
        // The marker position is already in screen coordinates, so it skips RadarToScreen.
        const auto [x, y] = at(last.markerAt);
        svg.Circle(x, y, 8, "fill=\"" + Colour(last.markerColour) + "\" stroke=\"#202124\" stroke-width=\"2\"");
    }
    if (!last.text.empty()) {
        const auto [x, y] = at(last.textAt);
        svg.Text(x, y + 12, last.text, "font-size=\"15\" font-weight=\"bold\" fill=\"#202124\"");
    }
    svg.Raw("</g>\n");
    const double ly = top + panel + 16;
    svg.Circle(left + 6, ly - 4, 5, "fill=\"#dfe9d8\" stroke=\"#5f6368\"");
    svg.Text(left + 16, ly, "radar disc and square; dashed circle: radius 1.2; dashed frame: screen edge",
             "font-size=\"10\"");
    svg.Rect(left, ly + 6, 14, 10, "fill=\"url(#hatch)\" stroke=\"#5f6368\"");
    svg.Text(left + 20, ly + 15, "mask quads (alpha 0 in the game: they hide the route off the radar)",
             "font-size=\"10\"");
    svg.Circle(left + 4, ly + 26, 2.2, "fill=\"#202124\"");
    svg.Circle(left + 12, ly + 26, 2.2, "fill=\"white\" stroke=\"#202124\"");
    svg.Text(left + 20, ly + 30, "path nodes inside / outside radius 1.2; band: the route quads submitted",
             "font-size=\"10\"");

    // World map: roads, route, vehicle, blips, destination.
    MapView map{560, 60, 384, 340};
    // The map fits roads, blips, the vehicle's position in every frame and the destination of a
    // finished search.
    Bounds bounds;
    for (const Vector3& node : run.roadNodes) bounds.Add(node.x, node.y);
    for (const Blip& blip : scenario.blips) bounds.Add(blip.x, blip.y);
    for (const FrameRecord& f : frames) bounds.Add(f.subject.x, f.subject.y);
    if (last.searched) bounds.Add(last.destination.x, last.destination.y);
    map.Fit(bounds.x0, bounds.y0, bounds.x1, bounds.y1);
    svg.Text(map.left, map.top - 5, "map (world units)", "font-size=\"12\" font-weight=\"bold\"");
    svg.Rect(map.left, map.top, map.width, map.height, "fill=\"#fcfcfc\" stroke=\"#bbb\"");
    svg.Raw("<clipPath id=\"mapclip\"><rect x=\"" + Num(map.left) + "\" y=\"" + Num(map.top) +
            "\" width=\"" + Num(map.width) + "\" height=\"" + Num(map.height) +
            "\"/></clipPath>\n<g clip-path=\"url(#mapclip)\">\n");
    // Each road link is a pair of indexes into the road nodes.
    for (const auto& [a, b] : run.roadLinks)
        svg.Line(map.X(run.roadNodes[a].x), map.Y(run.roadNodes[a].y), map.X(run.roadNodes[b].x),
                 map.Y(run.roadNodes[b].y), "stroke=\"#bdc1c6\" stroke-width=\"4\" stroke-linecap=\"round\"");
    // The band colour is the last non-mask quad's colour in the last frame, or dark grey when no
    // band was drawn; the route line and the star share it.
    HostRgba routeColour{32, 33, 36, 255};
    for (const DrawnQuad& quad : last.quads)
        if (!quad.mask) routeColour = quad.colour;
    std::vector<std::pair<double, double>> route;
    for (const Vector3& node : last.routeNodes) route.push_back({map.X(node.x), map.Y(node.y)});
    svg.Poly(route, false, "fill=\"none\" stroke=\"" + Colour(routeColour) + "\" stroke-width=\"2.5\"");
    const Vector3 centre = last.subject;
    // The radar range is in world units and is scaled to map pixels.
    svg.Circle(map.X(centre.x), map.Y(centre.y), last.radarRange * map.scale,
               "fill=\"#1a73e8\" fill-opacity=\"0.06\" stroke=\"#1a73e8\" stroke-dasharray=\"4 3\"");
    for (const Blip& blip : scenario.blips) {
        char colour[8];
        // Eight bytes hold '#', six hex digits and the terminator; scenario blips are parsed from
        // six hex digits, so 0x1A73E8 prints as "#1A73E8".
        std::snprintf(colour, sizeof colour, "#%06X", blip.rgb);
        svg.Circle(map.X(blip.x), map.Y(blip.y), 5, std::string("fill=\"") + colour + "\" stroke=\"#202124\"");
    }
    if (last.searched) {
        const double x = map.X(last.destination.x), y = map.Y(last.destination.y);
        // A ten-point star with its tips about 9 pixels from the destination.
        svg.Poly({{x, y - 9}, {x + 3, y - 3}, {x + 9, y - 3}, {x + 4, y + 2}, {x + 6, y + 9}, {x, y + 5},
                  {x - 6, y + 9}, {x - 4, y + 2}, {x - 9, y - 3}, {x - 3, y - 3}},
                 true, "fill=\"" + Colour(routeColour) + "\" stroke=\"#202124\"");
    }
    // A triangle with its tip 9 pixels along the heading and two back corners 7 pixels out at 2.5
    // radians either side; sin is subtracted because SVG's y axis grows downward.
    svg.Poly({{map.X(centre.x) + std::cos(last.subjectFacing) * 9, map.Y(centre.y) - std::sin(last.subjectFacing) * 9},
              {map.X(centre.x) + std::cos(last.subjectFacing + 2.5) * 7, map.Y(centre.y) - std::sin(last.subjectFacing + 2.5) * 7},
              {map.X(centre.x) + std::cos(last.subjectFacing - 2.5) * 7, map.Y(centre.y) - std::sin(last.subjectFacing - 2.5) * 7}},
             true, "fill=\"#188038\" stroke=\"white\"");
    svg.Raw("</g>\n");
    svg.Text(map.left, map.top + map.height + 14,
             "grey: roads; line: path nodes of the last search; star: destination;",
             "font-size=\"10\"");
    svg.Text(map.left, map.top + map.height + 27, "dots: blips; blue circle: radar range; arrow: vehicle",
             "font-size=\"10\"");

    // Timeline: route colour, status text and sound per frame.
    const double tx = 560, tw = 384, ty = 456;
    std::vector<std::string> routeCells, textCells, soundCells, keyCells;
    // Each frame gives one cell per strip, with an empty string when nothing happened. The route
    // cell takes the band colour, and the marker colour when no band was drawn.
    for (const FrameRecord& f : frames) {
        std::string colour;
        for (const DrawnQuad& quad : f.quads)
            if (!quad.mask) colour = Colour(quad.colour);
        if (colour.empty() && f.marker) colour = Colour(f.markerColour);
        routeCells.push_back(colour);
        textCells.push_back(f.text.empty() ? "" : "#5f6368");
        soundCells.push_back(f.sound ? "#202124" : "");
        keyCells.push_back(f.keysHeld.empty() ? "" : "#9334e6");
    }
    svg.Text(tx, ty - 8, "frames", "font-size=\"12\" font-weight=\"bold\"");
    Strip(svg, tx + 70, ty, tw - 70, "route colour", routeCells);
    Strip(svg, tx + 70, ty + 15, tw - 70, "status text", textCells);
    Strip(svg, tx + 70, ty + 30, tw - 70, "sound", soundCells);
    Strip(svg, tx + 70, ty + 45, tw - 70, "keys held", keyCells);
    // Where each status text first showed, in two columns.
    std::string shown;
    int labels = 0;
    // A label is added only where the text changes to a non-empty one, so a text that returns
    // after a blank frame is labelled again. At most 14 labels are shown, seven per column and 192
    // pixels apart: label 8 goes in column 1, row 1.
    for (const FrameRecord& f : frames) {
        if (f.text == shown) continue;
        shown = f.text;
        if (shown.empty() || labels >= 14) continue;
        // The ten-character "GPS Mode: " prefix is dropped; the heading below names it once.
        std::string text = shown.rfind("GPS Mode: ", 0) == 0 ? shown.substr(10) : shown;
        svg.Text(tx + (labels / 7) * 192, ty + 88 + 11 * (labels % 7),
                 "frame " + std::to_string(f.frame) + ": " + text, "font-size=\"9.5\"");
        ++labels;
    }
    if (labels) svg.Text(tx, ty + 74, "status text from frame (GPS Mode: ...):", "font-size=\"10\" fill=\"#555\"");
    return svg.Finish();
}
}  // namespace sandbox::drawing
