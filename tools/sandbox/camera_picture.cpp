// The cameras' picture: a top-down view of pivot, camera path and look direction, walls and
// line-of-sight cuts, with plots of pitch, heading and field of view and strips per frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/sandbox/picture_drawing.h"

namespace sandbox::drawing {

namespace {

// Each camera kind gets one colour, shared by the map's dots and arrows, the legend and the camera
// strip. Any other value, None included, falls to the light grey, so frames where no camera ran
// show as pale cells in the strip.
const char* CameraColour(CameraRan camera) {
    switch (camera) {
        case CameraRan::Follow: return "#e8710a";
        case CameraRan::Aim: return "#d93025";
        case CameraRan::Vehicle: return "#12a4b8";
        default: return "#dadce0";
    }
}
}  // namespace

// Draws the whole page from a finished run. The title comes first, then the map inside a clip
// group, the measurement bars under it, the legend over the map's top-left corner and a scale bar.
// The three plots and seven strips go on the right. Every part reads run.frames in frame order.
std::string CameraPicture(const ScenarioRun& run) {
    const Scenario& scenario = *run.scenario;
    const std::vector<FrameRecord>& frames = run.frames;
    Svg svg;
    // For example, a 1.0 build with 300 frames and one setting fov=70 gives "camera, host build
    // 1.0, 300 frames, fov=70". The settings follow in the order scenario.settings yields them.
    std::string detail = "camera, host build " +
                         std::string(scenario.build == HostBuild::V10 ? "1.0" : "1.1") + ", " +
                         std::to_string(frames.size()) + " frames";
    for (const auto& [key, value] : scenario.settings) detail += ", " + key + "=" + value;
    if (scenario.ginput == Scenario::GInput::Active) detail += ", GInput pad in use";
    Title(svg, run, detail);

    // Measurements take the map's lower part: one bar each, side by side down the page.
    const bool measured = !run.measurements.empty();
    // With measurements the map is 390 high instead of 560, which leaves the space below it, down
    // to 620 (60 + 560), for their bars.
    MapView map{16, 60, 560, measured ? 390.0 : 560.0};
    Bounds bounds;
    // Only frames where a camera ran add their camera, pivot and subject, so positions from frames
    // without a camera do not stretch the map.
    for (const FrameRecord& f : frames) {
        if (f.camera == CameraRan::None) continue;
        bounds.Add(f.cameraPosition.x, f.cameraPosition.y);
        bounds.Add(f.pivot.x, f.pivot.y);
        bounds.Add(f.subject.x, f.subject.y);
    }
    // When no frame ran a camera, the subject alone sets the view. With no frames at all, a single
    // point at the origin still gives Fit a box.
    if (bounds.Empty())
        for (const FrameRecord& f : frames) bounds.Add(f.subject.x, f.subject.y);
    if (bounds.Empty()) bounds.Add(0, 0);
    // Lock-on targets join the bounds so that their diamonds land inside the map. numbers[0] and
    // numbers[1] are taken as x and y.
    for (const Step& step : scenario.steps)
        if (step.command == "target") bounds.Add(step.numbers[0], step.numbers[1]);
    // The action's box is copied before any wall is added. Each wall is then clamped against it,
    // and not against a box that an earlier wall has already widened.
    const Bounds scene = bounds;
    for (const Wall& wall : scenario.walls) {
        // Long walls are cut to the neighbourhood of the action.
        auto clampX = [&](double x) { return std::clamp(x, scene.x0 - 2, scene.x1 + 2); };
        auto clampY = [&](double y) { return std::clamp(y, scene.y0 - 2, scene.y1 + 2); };
        // Each end is held within 2 units of the action's box. With the action spanning x 0..10, a
        // wall from x -500 to 500 adds only -2 and 12.
        bounds.Add(clampX(wall.x1), clampY(wall.y1));
        bounds.Add(clampX(wall.x2), clampY(wall.y2));
    }
    // Fit sets the scale and offset that map.X and map.Y use, so it must run before anything is
    // drawn on the map.
    map.Fit(bounds.x0, bounds.y0, bounds.x1, bounds.y1);
    svg.Rect(map.left, map.top, map.width, map.height, "fill=\"#fcfcfc\" stroke=\"#bbb\"");
    svg.Raw("<clipPath id=\"mapclip\"><rect x=\"" + Num(map.left) + "\" y=\"" + Num(map.top) +
            "\" width=\"" + Num(map.width) + "\" height=\"" + Num(map.height) +
            "\"/></clipPath>\n<g clip-path=\"url(#mapclip)\">\n");
    // Grid, one line per world unit (or per 5 or 10 when zoomed out).
    const double span = map.width / map.scale;
    // span is the map's width in world units. A 560-pixel map at scale 8 shows 70 units, which is
    // over 60, so it gets a line every 10. The scale bar below reuses this step.
    const double step = span > 120 ? 20 : span > 60 ? 10 : span > 25 ? 5 : 1;
    // The grid starts at the multiple of step at or below the left edge, so its lines fall on
    // round world values. With minX -13 and step 5 it starts at -15, outside the clip.
    for (double x = std::floor(map.minX / step) * step; x < map.minX + span; x += step)
        svg.Line(map.X(x), map.top, map.X(x), map.top + map.height, "stroke=\"#eee\"");
    for (double y = std::floor(map.minY / step) * step; y < map.minY + map.height / map.scale; y += step)
        svg.Line(map.left, map.Y(y), map.left + map.width, map.Y(y), "stroke=\"#eee\"");

    for (const Wall& wall : scenario.walls) {
        // The corners of a box may come in either order. The rectangle starts at the smaller x and
        // the larger y, the edge that map.Y puts at the top.
        if (wall.box)
            svg.Rect(map.X(std::min(wall.x1, wall.x2)), map.Y(std::max(wall.y1, wall.y2)),
                     std::fabs(wall.x2 - wall.x1) * map.scale, std::fabs(wall.y2 - wall.y1) * map.scale,
                     "fill=\"#c7c7c7\" stroke=\"#555\" stroke-width=\"1.5\"");
        else
            svg.Line(map.X(wall.x1), map.Y(wall.y1), map.X(wall.x2), map.Y(wall.y2),
                     "stroke=\"#555\" stroke-width=\"5\" stroke-linecap=\"round\"");
    }
    // Lines of sight that a wall cut, from their start to the cut.
    size_t cutCount = 0;
    // Only the first 400 cut sight lines across all frames are drawn. The counter still rises for
    // every hit after that, but without drawing.
    for (const FrameRecord& f : frames)
        for (const SightTest& test : f.sightTests)
            if (test.hit && cutCount++ < 400)
                svg.Line(map.X(test.start.x), map.Y(test.start.y), map.X(test.hitPosition.x),
                         map.Y(test.hitPosition.y), "stroke=\"#d93025\" stroke-opacity=\"0.25\"");
    // The counter is reset so that the crosses mark the same 400 cuts, drawn in a second pass so
    // that each cross lies above every line. Afterwards cutCount holds the number of all hits, and
    // the legend tests it.
    cutCount = 0;
    for (const FrameRecord& f : frames)
        for (const SightTest& test : f.sightTests)
            if (test.hit && cutCount++ < 400)
                svg.Cross(map.X(test.hitPosition.x), map.Y(test.hitPosition.y), 3.5, "#d93025");

    // The paths hold page coordinates. The subject gets a point in every frame, while the pivot
    // and the camera only get one where a camera ran, so those two can be shorter than frames.
    std::vector<std::pair<double, double>> subjectPath, pivotPath, cameraPath;
    for (const FrameRecord& f : frames) {
        subjectPath.push_back({map.X(f.subject.x), map.Y(f.subject.y)});
        if (f.camera == CameraRan::None) continue;
        pivotPath.push_back({map.X(f.pivot.x), map.Y(f.pivot.y)});
        cameraPath.push_back({map.X(f.cameraPosition.x), map.Y(f.cameraPosition.y)});
    }
    svg.Poly(pivotPath, false, "fill=\"none\" stroke=\"#1a73e8\" stroke-width=\"1.5\"");
    // At most about 200 dots mark the pivot. For example, 1000 pivot points give a dot on every
    // 5th.
    const size_t pivotEvery = std::max<size_t>(1, pivotPath.size() / 200);
    for (size_t i = 0; i < pivotPath.size(); i += pivotEvery)
        svg.Circle(pivotPath[i].first, pivotPath[i].second, 1.6, "fill=\"#1a73e8\"");
    // Over the pivot, which often runs along it: the dashes let the pivot show through.
    svg.Poly(subjectPath, false, "fill=\"none\" stroke=\"#188038\" stroke-width=\"2\" stroke-dasharray=\"5 4\"");
    svg.Poly(cameraPath, false, "fill=\"none\" stroke=\"#e8710a\" stroke-width=\"1.5\"");
    // Look directions, evenly spaced over the frames.
    const size_t every = std::max<size_t>(1, frames.size() / 28);
    // An arrow is 1.2 world units long on the page, capped at 60 pixels, so scale 80 gives 60
    // rather than 96.
    const double arrow = std::min(60.0, 1.2 * map.scale);
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameRecord& f = frames[i];
        if (f.camera == CameraRan::None || (i % every != 0 && i + 1 != frames.size())) continue;
        const double fx = f.front.x, fy = f.front.y, length = std::hypot(fx, fy);
        const double x = map.X(f.cameraPosition.x), y = map.Y(f.cameraPosition.y);
        svg.Circle(x, y, 2.5, std::string("fill=\"") + CameraColour(f.camera) + "\"");
        // A front vector with no horizontal part has no direction to show, so such a frame gets
        // only its dot. Otherwise the vector is scaled to the arrow's length, and its y is
        // subtracted because the page's y runs opposite to map.Y's world y.
        if (length > 1e-6)
            svg.Line(x, y, x + fx / length * arrow, y - fy / length * arrow,
                     std::string("stroke=\"") + CameraColour(f.camera) +
                         "\" stroke-width=\"1.3\" marker-end=\"url(#arrow)\"");
    }
    // Each target step becomes a diamond 14 pixels across, drawn over the paths.
    for (const Step& step : scenario.steps)
        if (step.command == "target") {
            const double x = map.X(step.numbers[0]), y = map.Y(step.numbers[1]);
            svg.Poly({{x, y - 7}, {x + 7, y}, {x, y + 7}, {x - 7, y}}, true,
                     "fill=\"#9334e6\" stroke=\"#5b1f99\"");
        }
    // A path shorter than a few pixels would not show: such a pivot gets a ring of its own.
    auto extent = [](const std::vector<std::pair<double, double>>& path) {
        Bounds b;
        for (const auto& [x, y] : path) b.Add(x, y);
        return b.Empty() ? 0.0 : std::max(b.x1 - b.x0, b.y1 - b.y0);
    };
    // A path counts as moved when its page extent is over 4 pixels. This choice sets both the ring
    // around a still pivot and the symbols in the legend.
    const bool pivotMoved = extent(pivotPath) > 4, subjectMoved = extent(subjectPath) > 4;
    if (!frames.empty()) {
        const FrameRecord& last = frames.back();
        const double x = map.X(last.subject.x), y = map.Y(last.subject.y);
        svg.Circle(x, y, 6, "fill=\"#188038\" stroke=\"white\"");
        // subjectFacing is taken in radians and drawn as an 18-pixel arrow from the last place.
        svg.Line(x, y, x + std::cos(last.subjectFacing) * 18, y - std::sin(last.subjectFacing) * 18,
                 "stroke=\"#188038\" stroke-width=\"2.5\" marker-end=\"url(#arrow)\"");
        if (!pivotPath.empty() && !pivotMoved)
            svg.Circle(pivotPath.back().first, pivotPath.back().second, 5,
                       "fill=\"none\" stroke=\"#1a73e8\" stroke-width=\"2\"");
        // "start" and "end" label the first and last points of the camera path, offset so that the
        // two do not overlap when the camera stayed still.
        if (!cameraPath.empty()) {
            svg.Text(cameraPath.front().first + 5, cameraPath.front().second - 5, "start",
                     "font-size=\"10\" fill=\"#e8710a\"");
            svg.Text(cameraPath.back().first + 5, cameraPath.back().second + 12, "end",
                     "font-size=\"10\" fill=\"#e8710a\"");
        }
    }
    // This closes the clip group. Anything drawn after it, including the bars and the legend, is
    // no longer cut at the map's edge.
    svg.Raw("</g>\n");

    if (measured) {
        // largest starts just above zero, so a run whose measurements all turned 0 degrees does
        // not divide by zero. Those bars come out with length 0.
        double largest = 1e-9;
        for (const Measurement& m : run.measurements)
            largest = std::max(largest, std::fabs(m.headingTurned));
        // The rows fill the space from 22 below the map down to 620, each at most 26 high. With
        // the map at top 60 and height 390 the rows start at 472, which leaves 148 pixels: 4
        // measurements get 26 each, and 10 get 14.8.
        const double top = map.top + map.height + 22, rowHeight =
            std::min(26.0, (60 + 560 - top) / double(run.measurements.size()));
        svg.Text(map.left, top - 6, "heading turned in each measurement (degrees)",
                 "font-size=\"11\" font-weight=\"bold\"");
        for (size_t i = 0; i < run.measurements.size(); ++i) {
            const Measurement& m = run.measurements[i];
            const double y = top + rowHeight * double(i);
            // The largest turn gets a 300-pixel bar, and the others scale to it: turns of 45 and
            // 90 degrees give 150 and 300. The number beside each bar is rounded to one decimal.
            const double length = 300 * std::fabs(m.headingTurned) / largest;
            svg.Rect(map.left, y + 2, length, rowHeight * 0.42, "fill=\"#1a73e8\"");
            svg.Text(map.left + length + 6, y + 2 + rowHeight * 0.38,
                     Num(std::round(std::fabs(m.headingTurned) * 10) / 10), "font-size=\"10\"");
            svg.Text(map.left, y + rowHeight * 0.9, MeasurementText(m),
                     "font-size=\"9\" fill=\"#555\"");
        }
    }

    // Legend: only what the picture shows, each as it is drawn there.
    struct LegendEntry {
        std::function<void(double x, double y)> symbol;  // y: the text's middle
        std::string text;
    };
    std::vector<LegendEntry> legend;
    // There is one flag per CameraRan value, indexed by the value itself, so the values must stay
    // within 0 to 3.
    bool ran[4] = {};
    for (const FrameRecord& f : frames) ran[int(f.camera)] = true;
    // Every symbol captures svg by reference and is only called in the drawing loop below, while
    // svg still lives. The order of the pushes is the order of the legend's rows.
    if (!cameraPath.empty())
        legend.push_back({[&](double x, double y) {
                              svg.Line(x, y, x + 18, y, "stroke=\"#e8710a\" stroke-width=\"2\"");
                          },
                          "camera path, look direction"});
    if (!pivotPath.empty())
        legend.push_back(
            {[&](double x, double y) {
                 if (pivotMoved)
                     svg.Line(x, y, x + 18, y, "stroke=\"#1a73e8\" stroke-width=\"2\"");
                 else
                     svg.Circle(x + 9, y, 5, "fill=\"none\" stroke=\"#1a73e8\" stroke-width=\"2\"");
             },
             pivotMoved ? "pivot" : "pivot (did not move)"});
    if (!frames.empty()) {
        // The subject is named after the last frame only, so a run that leaves its vehicle is
        // labelled "player".
        const std::string subject = frames.back().inVehicle ? "vehicle" : "player";
        legend.push_back(
            {[&](double x, double y) {
                 if (subjectMoved)
                     svg.Line(x, y, x + 18, y,
                              "stroke=\"#188038\" stroke-width=\"2\" stroke-dasharray=\"5 4\"");
                 svg.Circle(subjectMoved ? x + 18 : x + 9, y, 4, "fill=\"#188038\"");
             },
             subjectMoved ? subject + " path, last place and facing"
                          : subject + " (did not move), facing"});
    }
    const bool walls = std::any_of(scenario.walls.begin(), scenario.walls.end(),
                                   [](const Wall& wall) { return !wall.box; });
    const bool boxes = std::any_of(scenario.walls.begin(), scenario.walls.end(),
                                   [](const Wall& wall) { return wall.box; });
    if (walls)
        legend.push_back({[&](double x, double y) {
                              svg.Line(x, y, x + 18, y, "stroke=\"#555\" stroke-width=\"5\"");
                          },
                          "wall"});
    if (boxes)
        legend.push_back({[&](double x, double y) {
                              svg.Rect(x + 3, y - 5, 12, 10,
                                       "fill=\"#c7c7c7\" stroke=\"#555\" stroke-width=\"1.5\"");
                          },
                          "box"});
    // cutCount here counts all hits, not only the 400 drawn, so a single cut adds this entry.
    if (cutCount > 0)
        legend.push_back({[&](double x, double y) { svg.Cross(x + 9, y, 3.5, "#d93025"); },
                          "line of sight cut here"});
    for (const Step& step : scenario.steps)
        if (step.command == "target") {
            legend.push_back({[&](double x, double y) {
                                  svg.Poly({{x + 9, y - 5}, {x + 14, y}, {x + 9, y + 5}, {x + 4, y}},
                                           true, "fill=\"#9334e6\" stroke=\"#5b1f99\"");
                              },
                              "lock-on target"});
            // One entry stands for all targets, so the loop stops at the first one.
            break;
        }
    std::vector<CameraRan> kinds;
    std::string kindNames;
    const std::pair<CameraRan, const char*> names[] = {
        {CameraRan::Follow, "follow"}, {CameraRan::Aim, "aim"}, {CameraRan::Vehicle, "vehicle"}};
    // The kinds that ran are listed in follow, aim, vehicle order, for example "follow / aim
    // camera" with one coloured dot each.
    for (const auto& [kind, name] : names)
        if (ran[int(kind)]) {
            kinds.push_back(kind);
            kindNames += (kindNames.empty() ? "" : " / ") + std::string(name);
        }
    if (!kinds.empty())
        legend.push_back({[&, kinds](double x, double y) {
                              for (size_t i = 0; i < kinds.size(); ++i)
                                  svg.Circle(x + 5 + 8 * double(i), y, 3,
                                             std::string("fill=\"") + CameraColour(kinds[i]) + "\"");
                          },
                          kindNames + " camera"});
    const double lx = map.left + 8, ly = map.top + 14;
    // The box is 210 wide and 16 pixels tall per entry plus 10, so 5 entries give 90.
    svg.Rect(lx - 4, ly - 11, 210, 16.0 * double(legend.size()) + 10,
             "fill=\"white\" fill-opacity=\"0.85\" stroke=\"#ddd\"");
    for (size_t i = 0; i < legend.size(); ++i) {
        legend[i].symbol(lx, ly - 4 + 16.0 * double(i));
        svg.Text(lx + 30, ly + 16.0 * double(i), legend[i].text, "font-size=\"10\"");
    }
    // The scale bar is one grid step long in pixels, so its label always matches the grid's
    // spacing.
    const double bar = step * map.scale;
    svg.Line(map.left + map.width - 12 - bar, map.top + map.height - 12, map.left + map.width - 12,
             map.top + map.height - 12, "stroke=\"#333\" stroke-width=\"2\"");
    svg.Text(map.left + map.width - 12, map.top + map.height - 17, Num(step) + " unit" + (step == 1 ? "" : "s"),
             "font-size=\"10\" text-anchor=\"end\"");

    // Plots against the frame number.
    std::vector<double> pitch, heading, fov;
    bool aimed = false, drove = false, walked = false;
    for (const FrameRecord& f : frames) {
        pitch.push_back(f.pitch * Degrees);
        // Unwrapped, so that a turn through +-180 degrees reads as one line.
        double h = f.heading * Degrees;
        // h is shifted by whole turns to the value nearest the previous one. After 175, a heading
        // of -178 gives round(353 / 360) = 1 and becomes 182.
        if (!heading.empty()) h += 360 * std::round((heading.back() - h) / 360);
        heading.push_back(h);
        fov.push_back(f.fov);
        aimed |= f.camera == CameraRan::Aim;
        drove |= f.camera == CameraRan::Vehicle;
        walked |= f.camera == CameraRan::Follow;
    }
    std::vector<std::pair<double, std::string>> clamps;
    // These are the dashed lines for each camera kind that ran. When two kinds ran, the same
    // value, such as 80, can appear twice.
    if (walked) clamps.push_back({-50, "-50"}), clamps.push_back({80, "80"});
    if (aimed) clamps.push_back({-100, "-100"}), clamps.push_back({90, "90"});
    if (drove) clamps.push_back({-20, "-20"}), clamps.push_back({80, "80"});
    const double px = 640, pw = 300;
    Plot(svg, px, 78, pw, 110, "pitch (degrees; dashed: clamp)", pitch, clamps, "#e8710a");
    Plot(svg, px, 222, pw, 110, "heading (degrees, unwrapped)", heading, {}, "#1a73e8");
    Plot(svg, px, 366, pw, 80, "field of view (degrees)", fov, {}, "#188038");
    // The settings file saved while the game runs, and where the plug-in took it up.
    for (size_t i = 0; i < frames.size(); ++i) {
        // A read on frame 0 is never marked. A frame that is both saved and taken up is drawn as
        // saved.
        const bool saved = frames[i].settingsSaved, takenUp = i > 0 && frames[i].settingsRead;
        if (!saved && !takenUp) continue;
        // This places frame i along the plot's width, and a single frame sits in the middle: with
        // 101 frames, frame 50 lands at px + 150.
        const double x = px + pw * (frames.size() == 1 ? 0.5 : double(i) / double(frames.size() - 1));
        const char* colour = saved ? "#5f6368" : "#188038";
        // The line crosses all three plots: 110 high for the first two and 80 for field of view.
        for (double top : {78.0, 222.0, 366.0})
            svg.Line(x, top, x, top + (top == 366.0 ? 80 : 110),
                     std::string("stroke=\"") + colour + "\"" +
                         (saved ? " stroke-dasharray=\"3 2\"" : ""));
        // Both labels sit at y 376, in the field-of-view plot. A saved label ends just left of its
        // line and a taken-up label starts just right of it.
        svg.Text(x + (saved ? -2 : 2), 376, saved ? "ini saved" : "taken up",
                 std::string("font-size=\"9\" fill=\"") + colour + "\"" +
                     (saved ? " text-anchor=\"end\"" : ""));
    }
    std::vector<std::string> cameraCells, inputCells, aimCells, crosshairCells, cutCells, lockCells,
        handCells;
    for (const FrameRecord& f : frames) {
        lockCells.push_back(f.lockFlag ? "#9334e6" : "");
        // The cell is marked while the frame's time is before handControlUntil.
        handCells.push_back(f.timeMs < f.handControlUntil ? "#5f6368" : "");
        cameraCells.push_back(CameraColour(f.camera));
        // Mouse input wins over the stick: dark for mouse, grey for stick alone, and empty when
        // neither moved.
        inputCells.push_back(f.mouseX != 0 || f.mouseY != 0 ? "#202124"
                             : f.stickX != 0 || f.stickY != 0 ? "#5f6368" : "");
        aimCells.push_back(f.aimHeld ? "#d93025" : "");
        crosshairCells.push_back(f.crosshair ? "#202124" : "");
        bool cut = false;
        for (const SightTest& test : f.sightTests) cut |= test.hit;
        cutCells.push_back(cut ? "#d93025" : "");
    }
    const char* const labels[] = {"camera", "mouse/stick", "hand control", "aim held",
                                  "lock-on", "crosshair", "sight cut"};
    const std::vector<std::string>* strips[] = {&cameraCells, &inputCells, &handCells, &aimCells,
                                                &lockCells, &crosshairCells, &cutCells};
    // The strips are 16 pixels apart from y 478 down, and labels and strips must stay in the same
    // order.
    for (int i = 0; i < 7; ++i) Strip(svg, px, 478 + 16 * i, pw, labels[i], *strips[i]);
    // The footer gives the frame count and the host clock of the first and last frames, or 0 with
    // no frames.
    svg.Text(px, 602, "frames 1 .. " + std::to_string(frames.size()) + " (host clock " +
                          (frames.empty() ? std::string("0")
                                          : std::to_string(frames.front().timeMs) + " .. " +
                                                std::to_string(frames.back().timeMs)) +
                          " ms)",
             "font-size=\"10\" fill=\"#555\"");
    const char* const handControl[] = {
        "hand control: the 1.5 s after each camera input by hand; without a",
        "pad the vehicle camera waits that long before it swings back behind",
        "the vehicle on its own"};
    for (int i = 0; i < 3; ++i)
        svg.Text(px, 614 + 11 * i, handControl[i], "font-size=\"9\" fill=\"#555\"");
    // The Svg gathered everything above; Finish returns the page as text.
    return svg.Finish();
}
}  // namespace sandbox::drawing
