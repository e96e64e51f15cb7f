// The sandbox driving the built plug-ins through two shipped scenarios, and its handling of
// scenario files that are not right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/sandbox/report.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/scenario.h"
#include "tools/sandbox/simulation.h"

namespace {

using namespace sandbox;

std::string ScenarioPath(const std::string& name) {
    return std::string(SANDBOX_SCENARIO_DIR) + "/" + name + ".scn";
}

struct Ran {
    Scenario scenario;
    ScenarioRun run;
};

// Parses and runs a shipped scenario.
void RunShipped(const std::string& name, Ran& ran) {
    std::vector<ParseError> errors;
    ASSERT_TRUE(ParseScenario(ScenarioPath(name), name, ran.scenario, errors))
        << (errors.empty() ? "" : errors[0].text());
    std::string error;
    ASSERT_TRUE(RunScenario(ran.scenario, ran.run, error)) << error;
    ASSERT_EQ(int(ran.run.frames.size()), ran.scenario.frameCount);
}

// The names of the shipped scenarios, each parsed and run by the caller.
std::vector<std::string> ShippedScenarioNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SANDBOX_SCENARIO_DIR))
        if (entry.path().extension() == ".scn") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the way from the pivot to the camera passes through a wall before its end: the
// camera would then see the pivot from the far side of the wall.
bool CrossesWallBeforeEnd(const Wall& wall, Vector3 from, Vector3 to) {
    constexpr double Slack = 1e-3;  // the camera may rest on the wall itself
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (!wall.box) {
        const double ex = wall.x2 - wall.x1, ey = wall.y2 - wall.y1;
        const double denominator = dx * ey - dy * ex;
        if (denominator == 0) return false;
        const double s = ((wall.x1 - from.x) * ey - (wall.y1 - from.y) * ex) / denominator;
        const double u = ((wall.x1 - from.x) * dy - (wall.y1 - from.y) * dx) / denominator;
        return s >= 0 && s < 1 - Slack && u >= 0 && u <= 1;
    }
    const double x0 = std::min(wall.x1, wall.x2) + Slack, x1 = std::max(wall.x1, wall.x2) - Slack;
    const double y0 = std::min(wall.y1, wall.y2) + Slack, y1 = std::max(wall.y1, wall.y2) - Slack;
    for (int i = 0; i <= 1000; ++i) {
        const double f = i / 1000.0, x = from.x + dx * f, y = from.y + dy * f;
        if (x > x0 && x < x1 && y > y0 && y < y1) return true;
    }
    return false;
}

// Two seconds of held stick at three frame rates, per frame and then, with the switch taken
// up from a saved file, per second: a 30 fps frame turns 64 x 0.5 x 0.875 / 1280 radians
// (1.2533 degrees) per frame; per second the turn follows the host time, 2013, 2006 and 2002
// ms here: 1.2533 x 30 x 2.013 = 75.68 degrees and so on.
TEST(SandboxCameraScenario, TheStickTurnsAsFarAtAnyFrameRateOnceItTurnsPerSecond) {
    Ran ran;
    RunShipped("stick_frame_rate", ran);
    const std::vector<Measurement>& m = ran.run.measurements;
    ASSERT_EQ(m.size(), 6u);
    const double perFrame = 0.021875 * 180 / 3.141592653589793;
    const double frameMs[] = {33, 17, 7};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(m[i].label + " / " + m[3 + i].label);
        EXPECT_EQ(m[i].frameMs, frameMs[i]);
        EXPECT_EQ(m[3 + i].frameMs, frameMs[i]);
        EXPECT_NEAR(-m[i].headingTurned, perFrame * m[i].frames, 1e-3);
        EXPECT_NEAR(-m[3 + i].headingTurned, perFrame * 30 * m[3 + i].milliseconds / 1000.0, 1e-2);
    }
}

TEST(SandboxCameraScenario, CameraNeverEndsAFrameBeyondAWallAndThePitchKeepsItsClamp) {
    Ran ran;
    RunShipped("wall_pull_in", ran);
    ASSERT_FALSE(ran.scenario.walls.empty());
    int followFrames = 0, cutFrames = 0;
    for (const FrameRecord& frame : ran.run.frames) {
        if (frame.camera != CameraRan::Follow) continue;
        ++followFrames;
        for (const SightTest& test : frame.sightTests) cutFrames += test.hit;
        for (const Wall& wall : ran.scenario.walls)
            EXPECT_FALSE(CrossesWallBeforeEnd(wall, frame.pivot, frame.cameraPosition))
                << "frame " << frame.frame << ": the camera ended beyond a wall";
        // -50 to 80 degrees, as single-precision radians.
        EXPECT_GE(frame.pitch, -0.87266469f) << "frame " << frame.frame;
        EXPECT_LE(frame.pitch, 1.3962634f) << "frame " << frame.frame;
    }
    EXPECT_EQ(followFrames, ran.scenario.frameCount);
    // The scenario is only a check when walls did cut the line of sight and the pitch did
    // reach the clamp.
    EXPECT_GT(cutFrames, 10);
    EXPECT_FLOAT_EQ(ran.run.frames.back().pitch, -0.87266469f);
}

float SquaredRadius(Vector2 p) { return p.x * p.x + p.y * p.y; }

TEST(SandboxRouteScenario, TheBandIsSubmittedExactlyForSegmentsWithAnEndInsideRadius1point2) {
    Ran ran;
    RunShipped("route_hospital_1_1", ran);
    int drawn = 0, skipped = 0;
    for (const FrameRecord& frame : ran.run.frames) {
        const std::vector<Vector2>& nodes = frame.routeRadar;
        std::vector<int> quadsOfSegment(nodes.empty() ? 0 : nodes.size() - 1, 0);
        for (const DrawnQuad& quad : frame.quads) {
            if (quad.mask) continue;
            EXPECT_TRUE(quad.submitted) << "frame " << frame.frame;
            // Corners 1 and 3 lie either side of the segment's start, 2 and 4 of its end.
            const Vector2 a = ScreenToRadar(ran.scenario, {(quad.corner[0].x + quad.corner[2].x) / 2,
                                                           (quad.corner[0].y + quad.corner[2].y) / 2});
            const Vector2 b = ScreenToRadar(ran.scenario, {(quad.corner[1].x + quad.corner[3].x) / 2,
                                                           (quad.corner[1].y + quad.corner[3].y) / 2});
            int segment = -1;
            for (size_t i = 0; i + 1 < nodes.size(); ++i)
                if (std::hypot(a.x - nodes[i].x, a.y - nodes[i].y) < 1e-3 &&
                    std::hypot(b.x - nodes[i + 1].x, b.y - nodes[i + 1].y) < 1e-3)
                    segment = int(i);
            ASSERT_GE(segment, 0) << "frame " << frame.frame << ": a band that joins no two nodes";
            ++quadsOfSegment[segment];
        }
        for (size_t i = 0; i < quadsOfSegment.size(); ++i) {
            const bool endInside = SquaredRadius(nodes[i]) <= 1.44f || SquaredRadius(nodes[i + 1]) <= 1.44f;
            EXPECT_EQ(quadsOfSegment[i], endInside ? 1 : 0) << "frame " << frame.frame << " segment " << i;
            (endInside ? drawn : skipped) += 1;
        }
    }
    // Both kinds of segment occur, so the rule was put to the test.
    EXPECT_GT(drawn, 100);
    EXPECT_GT(skipped, 100);
    // The scenario's clock starts a minute into the game, so Alt + Numpad 5 in the first
    // frame plays the change sound (the guide waits for the clock to pass 250 ms).
    EXPECT_TRUE(ran.run.frames.front().sound);
    EXPECT_EQ(ran.run.frames.front().timeMs, 60033);
}

std::filesystem::path FreshFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(SandboxCommandLine, WritesTheFourOutputsOfEachScenario) {
    const std::filesystem::path out = FreshFolder("sandbox-outputs");
    std::ostringstream text, errors;
    ASSERT_EQ(SandboxMain({"--out", out.string(), ScenarioPath("orbit_mouse"),
                           ScenarioPath("route_default_1_0")},
                          text, errors),
              0)
        << errors.str();
    for (const char* scenario : {"orbit_mouse", "route_default_1_0"})
        for (const char* file : {"picture.svg", "patches.txt", "summary.txt", "frames.tsv"})
            EXPECT_GT(std::filesystem::file_size(out / scenario / file), 100u) << scenario << "/" << file;
    std::stringstream map;
    map << std::ifstream(out / "orbit_mouse" / "patches.txt").rdbuf();
    EXPECT_NE(map.str().find("0x459A7C  5"), std::string::npos);
    EXPECT_NE(map.str().find("(OnFootCameraDispatch)"), std::string::npos);
    std::filesystem::remove_all(out);
}

TEST(SandboxCommandLine, KeepsBothStartUpReportsAndNamesAModWhoseHookWasTakenOver) {
    const std::filesystem::path out = FreshFolder("sandbox-other-mod");
    std::ostringstream text, errors;
    ASSERT_EQ(SandboxMain({"--out", out.string(), ScenarioPath("other_mod_hook")}, text, errors), 0)
        << errors.str();
    auto read = [&](const char* file) {
        std::stringstream contents;
        contents << std::ifstream(out / "other_mod_hook" / file, std::ios::binary).rdbuf();
        return contents.str();
    };
    const std::string cameraReport = read("iii_kelvora.log"), guideReport = read("gps.log");
    EXPECT_NE(cameraReport.find("0x459A7C  E8 "), std::string::npos) << cameraReport;
    EXPECT_NE(cameraReport.find("held by othermod.asi before: its hook is replaced\r\n"),
              std::string::npos) << cameraReport;
    EXPECT_NE(cameraReport.find("\r\nready\r\ndetails: "), std::string::npos) << cameraReport;
    EXPECT_NE(cameraReport.find("\r\nfirst frame: "), std::string::npos) << cameraReport;
    EXPECT_NE(guideReport.find("\r\nready\r\n"), std::string::npos) << guideReport;
    EXPECT_NE(read("patches.txt").find("[took over the hook of othermod.asi]"), std::string::npos);
    EXPECT_NE(read("summary.txt").find("iii_kelvora.asi took over 0x459A7C from othermod.asi"),
              std::string::npos);
    std::filesystem::remove_all(out);
}

// A file saved mid-run is taken up within two seconds of the host's clock: from that frame
// on the field of view is the new one and the stick turns the camera faster.
TEST(SandboxCameraScenario, ASettingsFileSavedMidRunChangesTheFieldOfViewAndTheStick) {
    Ran ran;
    RunShipped("live_tuning", ran);
    const std::vector<FrameRecord>& frames = ran.run.frames;
    int saved = -1, takenUp = -1;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].settingsSaved) saved = int(i);
        if (frames[i].settingsRead && takenUp < 0) takenUp = int(i);
    }
    ASSERT_GT(saved, 2);
    ASSERT_GT(takenUp, saved);
    EXPECT_LE(frames[size_t(takenUp)].timeMs - frames[size_t(saved)].timeMs, 2000);
    // A stick reading of 48 turns the heading by 48 x 0.5 x (fov x 0.0125) x sensitivity /
    // 1280 radians a 30 fps frame: 0.016406 at 70 and 1, 0.055664 at 95 and 2.5; the shipped
    // file turns the stick per second, and a frame of 33 ms is 0.99 of such a frame.
    auto turn = [&](int frame) {
        return double(frames[size_t(frame)].heading) - double(frames[size_t(frame) - 1].heading);
    };
    for (int i = saved - 5; i < takenUp; ++i) {
        EXPECT_EQ(frames[size_t(i)].fov, 70.0f) << "frame " << i + 1;
        EXPECT_NEAR(turn(i), -0.01640625 * 0.99, 1e-5) << "frame " << i + 1;
    }
    for (int i = takenUp; i < takenUp + 20; ++i) {
        EXPECT_EQ(frames[size_t(i)].fov, 95.0f) << "frame " << i + 1;
        const double wrapped = std::remainder(turn(i), 2 * 3.141592653589793);
        EXPECT_NEAR(wrapped, -0.0556640625 * 0.99, 1e-5) << "frame " << i + 1;
    }
    bool reported = false;
    for (const auto& [file, text] : ran.run.reports)
        if (file == "iii_kelvora.log")
            reported = text.find("iii_kelvora.ini was saved: settings taken up\r\n"
                                 "  fRightStickHorizontalSensitivity: 1 -> 2.5\r\n"
                                 "  fFOV: 70 -> 95\r\n") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Each plug-in reads the build the scenario sets up as the game would give it.
TEST(SandboxReports, EachReportNamesTheBuildOfItsScenario) {
    int reports = 0;
    for (const std::string& name : ShippedScenarioNames()) {
        SCOPED_TRACE(name);
        Ran ran;
        RunShipped(name, ran);
        const std::string build = ran.scenario.build == HostBuild::V10 ? "1.0" : "1.1";
        for (const auto& [file, text] : ran.run.reports) {
            ++reports;
            const size_t line = text.find("\r\ngame version: ");
            ASSERT_NE(line, std::string::npos) << file << ":\n" << text;
            EXPECT_EQ(text.substr(line + 2, 18), "game version: " + build + ",")
                << file << ": " << text.substr(line + 2, text.find('\r', line + 2) - line - 2);
        }
    }
    EXPECT_GE(reports, 20);
}

// The room a text of the picture takes: its box from the font size, the anchor and an
// average width of DejaVu Sans's letters (about half the size, more in bold).
struct TextBox {
    double left, top, right, bottom;
    std::string text;
};
std::vector<TextBox> TextBoxes(const std::string& svg) {
    std::vector<TextBox> boxes;
    const std::regex textElement(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"([^>]*)>([^<]*)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), textElement), end; it != end; ++it) {
        const std::string style = (*it)[3];
        std::smatch size, anchor;
        const double fontSize = std::regex_search(style, size, std::regex(R"re(font-size="([0-9.]+)")re"))
                                    ? std::stod(size[1]) : 16;
        std::string text = (*it)[4];
        text = std::regex_replace(text, std::regex("&[a-z]+;"), "&");
        const double width = fontSize * text.size() *
                             (style.find("bold") != std::string::npos ? 0.6 : 0.52);
        double left = std::stod((*it)[1]);
        if (std::regex_search(style, anchor, std::regex(R"re(text-anchor="(\w+)")re")))
            left -= anchor[1] == "end" ? width : anchor[1] == "middle" ? width / 2 : 0;
        const double baseline = std::stod((*it)[2]);
        boxes.push_back({left, baseline - 0.75 * fontSize, left + width, baseline + 0.22 * fontSize,
                         text});
    }
    return boxes;
}

// Every text of every shipped scenario's picture lies on the canvas, off its edges, and
// covers no other.
TEST(SandboxPictures, NoTextCoversAnotherOrLeavesTheCanvas) {
    constexpr double Margin = 3, Slack = 1;
    for (const std::string& name : ShippedScenarioNames()) {
        SCOPED_TRACE(name);
        Ran ran;
        RunShipped(name, ran);
        const std::string svg = PictureSvg(ran.run);
        std::smatch canvas;
        ASSERT_TRUE(std::regex_search(svg, canvas, std::regex(R"re(width="(\d+)" height="(\d+)")re")));
        const double width = std::stod(canvas[1]), height = std::stod(canvas[2]);
        const std::vector<TextBox> boxes = TextBoxes(svg);
        ASSERT_GT(boxes.size(), 10u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const TextBox& a = boxes[i];
            EXPECT_TRUE(a.left >= Margin && a.top >= Margin && a.right <= width - Margin &&
                        a.bottom <= height - Margin)
                << "\"" << a.text << "\" leaves the canvas";
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const TextBox& b = boxes[j];
                EXPECT_FALSE(a.left < b.right - Slack && b.left < a.right - Slack &&
                             a.top < b.bottom - Slack && b.top < a.bottom - Slack)
                    << "\"" << a.text << "\" covers \"" << b.text << "\"";
            }
        }
    }
}

TEST(SandboxCommandLine, AMalformedScenarioIsNamedByFileAndLineAndFailsTheRun) {
    const std::filesystem::path out = FreshFolder("sandbox-malformed");
    const std::filesystem::path bad = out / "bad.scn";
    std::ofstream(bad) << "player 0 0 1 90\nfram 10\n";
    std::ostringstream text, errors;
    EXPECT_EQ(SandboxMain({"--out", out.string(), bad.string()}, text, errors), 1);
    EXPECT_NE(errors.str().find("bad.scn:2: unknown command 'fram'"), std::string::npos) << errors.str();
    EXPECT_FALSE(std::filesystem::exists(out / "bad"));

    std::ostringstream missingText, missingErrors;
    EXPECT_EQ(SandboxMain({(out / "absent.scn").string()}, missingText, missingErrors), 1);
    EXPECT_NE(missingErrors.str().find("absent.scn: cannot open"), std::string::npos);

    std::ostringstream usageText, usageErrors;
    EXPECT_EQ(SandboxMain({"--frames"}, usageText, usageErrors), 2);
    std::filesystem::remove_all(out);
}

TEST(SandboxScenarioFile, EachProblemNamesItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"player 0 0 1\nframe\n", 1, "'player' takes X Y Z FACING, got 3 arguments"},
        {"frame\nmouse left 0\n", 2, "'mouse': 'left' is not a number"},
        {"frame 0\n", 1, "'frame': N 0 is outside 1 .. 100000"},
        {"build 1.2\nframe\n", 1, "'build' takes 1.0 or 1.1"},
        {"frame\nsave fFOV 80\n", 2, "'save' takes nothing: 'set' lines before it say what changes"},
        {"save\nframe\n", 1, "'save' comes after a 'frame' line"},
        {"set fFov 80\nframe\n", 1, "'set': 'fFov' is not a setting of iii_kelvora.ini"},
        {"# a comment\n\nblip 1 2 3 red\nframe\n", 3, "'blip': the colour 'red' is not six hex digits"},
        {"keys alt numpad10\nframe\n", 1, "'keys': unknown key 'numpad10'"},
        {"wall 1 1 1 1\nframe\n", 1, "'wall' needs two different end points"},
        {"aim maybe\nframe\n", 1, "'aim' takes on or off"},
        {"player 0 0 1 90 # no frame line\n", 0, "no frames"},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::vector<ParseError> errors;
        EXPECT_FALSE(ParseScenarioText(c.text, "test.scn", scenario, errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].line, c.line) << c.text;
        EXPECT_NE(errors[0].text().find(c.message), std::string::npos) << errors[0].text();
        EXPECT_EQ(errors[0].text().rfind(c.line ? "test.scn:" + std::to_string(c.line) + ": " : "test.scn: ", 0), 0u)
            << errors[0].text();
    }
}

}  // namespace
