/*
 * Turns a finished ScenarioRun into plain-text reports: a patch map of each plug-in's start-up
 * writes, a summary of the scenario and what happened over its frames, and a tab-separated table
 * with one row per frame. Small helpers format hex numbers, byte lists, fixed decimals and
 * vectors. Describe names a written instruction, either by decoding a five-byte relative CALL or
 * JMP against the loaded modules' address ranges or from the site table. The report functions only
 * read the run and each builds its own stream, so they can be called in any order.
 */
#include "tools/sandbox/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace sandbox {

namespace {

constexpr double Degrees = 180.0 / 3.141592653589793;

// Pads to at least digits uppercase hex digits after "0x", so Hex(0x1A2B) gives "0x001A2B"; longer
// values print in full.
std::string Hex(uint32_t value, int digits = 6) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Shows at most shown bytes as space-separated hex pairs and adds " ..." when more exist. Seven
// bytes with shown 5 print five pairs then " ..."; an empty list gives "".
std::string Bytes(const std::vector<uint8_t>& bytes, size_t shown = 8) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size() && i < shown; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
        if (i) text += ' ';
        text += byte;
    }
    if (bytes.size() > shown) text += " ...";
    return text;
}

// Unlike Num, this keeps trailing zeros, so columns in the text reports line up.
std::string Fixed(double value, int decimals = 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Vec(Vector3 v) { return std::string("(") + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

// Any build other than V10 is reported as "1.1".
const char* BuildName(HostBuild build) { return build == HostBuild::V10 ? "1.0" : "1.1"; }

const char* CameraName(CameraRan camera) {
    switch (camera) {
        case CameraRan::Follow: return "follow";
        case CameraRan::Aim: return "aim";
        case CameraRan::Vehicle: return "vehicle";
        // None, and any value not listed, print as "none".
        default: return "none";
    }
}

// What a written instruction does, named from the site table.
std::string Describe(const ScenarioRun& run, const PatchWrite& write, const SiteInfo* site) {
    const std::vector<uint8_t>& b = write.after;
    // Only a five-byte write whose first byte is 0xE8 or 0xE9 is decoded, as a relative CALL or
    // JMP.
    if (b.size() == 5 && (b[0] == 0xE8 || b[0] == 0xE9)) {
        // The little-endian displacement counts from the end of the five-byte instruction;
        // unsigned wraparound makes backward jumps land correctly. A write at 0x401000 with
        // displacement 0x10 targets 0x401015.
        const uint32_t target = write.address + 5 + (uint32_t(b[1]) | uint32_t(b[2]) << 8 |
                                                     uint32_t(b[3]) << 16 | uint32_t(b[4]) << 24);
        std::string text = b[0] == 0xE8 ? "CALL " : "JMP ";
        bool inModule = false;
        // Each module whose range holds the target appends its file and offset. The site's routine
        // name is added only when the site starts exactly at this write.
        for (const LoadedModule& module : run.modules)
            if (target >= module.base && target < module.base + module.size) {
                text += std::string(PluginFile(module.plugin)) + "+" + Hex(target - module.base, 4);
                inModule = true;
            }
        if (!inModule) text += Hex(target) + " (outside both plug-ins!)";
        else if (site && site->address == write.address) text += std::string(" (") + site->routine + ")";
        return text;
    }
    bool allNops = true;
    // An empty byte list also counts as all NOPs, giving "NOP x0".
    for (uint8_t byte : b) allNops &= byte == 0x90;
    if (allNops) return "NOP x" + std::to_string(b.size());
    // The site's routine name is used only when both address and length match; otherwise only the
    // byte count is given.
    if (site && site->address == write.address && site->size == b.size()) return site->routine;
    return std::to_string(b.size()) + " byte" + (b.size() == 1 ? "" : "s");
}

}  // namespace

std::string PatchMapText(const ScenarioRun& run) {
    const Scenario& scenario = *run.scenario;
    std::ostringstream out;
    out << "Patch map of " << scenario.file << ": host build " << BuildName(scenario.build)
        << ", settings as the scenario sets them.\n"
        << "Old bytes are the simulated host's: a CALL to the host routine the site is known to\n"
        << "call there, else zero (the sandbox has no game code). Offsets are from each plug-in's\n"
        << "load address.\n";
    for (const LoadedModule& module : run.modules) {
        std::vector<const PatchWrite*> writes;
        for (const PatchWrite& write : run.patches)
            if (write.plugin == module.plugin) writes.push_back(&write);
        out << "\n" << PluginFile(module.plugin) << " (loaded at " << Hex(module.base, 8) << "): "
            << writes.size() << " write" << (writes.size() == 1 ? "" : "s") << "\n";
        for (const std::string& box : module.messageBoxes) out << "  message box: " << box << "\n";
        if (writes.empty()) continue;
        out << "  address   size  old bytes            new bytes            new instruction   [feature]\n";
        // A multimap lists writes in address order and keeps repeated writes to one address in the
        // order they were made.
        std::multimap<uint32_t, const PatchWrite*> byAddress;
        for (const PatchWrite* write : writes) byAddress.insert({write->address, write});
        for (const auto& [address, write] : byAddress) {
            const SiteInfo* site = FindSite(scenario.build, address);
            char line[200];
            // The fixed widths align with the header above; both byte columns are cut to five
            // bytes, the length of a CALL or JMP.
            std::snprintf(line, sizeof line, "  %s  %-4zu  %-19s  %-19s  ", Hex(address).c_str(),
                          write->after.size(), Bytes(write->before, 5).c_str(),
                          Bytes(write->after, 5).c_str());
            out << line << Describe(run, *write, site);
            // A write is flagged when the site table has no entry for it or the entry belongs to
            // the other plug-in.
            if (!site || site->plugin != module.plugin)
                out << "   [not a documented site of this plug-in]";
            else
                out << "   [" << site->feature << "]";
            // A hostTarget of zero means no host call is recorded for the site, so nothing is said
            // about replacing one.
            if (site && site->hostTarget != 0 && site->address == address)
                out << " replaces CALL " << Hex(site->hostTarget) << " (" << site->hostName << ")";
            if (!write->protectedWrite) out << "   [written without a protection change]";
            if (!write->previousHolder.empty())
                out << "   [took over the hook of " << write->previousHolder << "]";
            out << "\n";
        }
    }
    // Sites written by both plug-ins.
    std::map<uint32_t, std::set<Plugin>> owners;
    for (const PatchWrite& write : run.patches)
        for (uint32_t i = 0; i < write.after.size(); ++i) owners[write.address + i].insert(write.plugin);
    int shared = 0;
    for (const auto& [address, plugins] : owners) shared += plugins.size() > 1;
    out << "\nBytes written by both plug-ins: " << shared << "\n";
    return out.str();
}

std::string MeasurementText(const Measurement& m) {
    std::ostringstream out;
    // The sign chooses the direction and the magnitude is rounded to one decimal, so -12.34 prints
    // as "12.3 degrees right".
    out << m.label << ": " << Fixed(std::fabs(m.headingTurned), 1) << " degrees "
        << (m.headingTurned < 0 ? "right" : "left") << " in " << m.frames << " frames, "
        << m.milliseconds << " ms of host time";
    // A frame of whole milliseconds gives a frame rate near the one meant: say which.
    if (m.frameMs > 0)
        out << " (" << m.frameMs << " ms a frame: " << Fixed(1000.0 / m.frameMs, 1)
            << " frames a second)";
    return out.str();
}

std::string SummaryText(const ScenarioRun& run) {
    const Scenario& scenario = *run.scenario;
    std::ostringstream out;
    out << scenario.title << "\n"
        << "scenario: " << scenario.file << "\n"
        << "host build: " << BuildName(scenario.build) << "\n"
        << "plug-ins: ";
    for (const LoadedModule& module : run.modules) out << PluginFile(module.plugin) << " ";
    out << "\nGInput: "
        << (scenario.ginput == Scenario::GInput::Absent ? "absent"
            : scenario.ginput == Scenario::GInput::Idle ? "loaded, pad idle"
                                                        : "loaded, pad in use")
        << "\n";
    if (!scenario.settings.empty()) {
        out << "settings over the shipped iii_kelvora.ini:";
        for (const auto& [key, value] : scenario.settings) out << " " << key << "=" << value;
        out << "\n";
    }
    const int frames = int(run.frames.size());
    out << "frames run: " << frames;
    if (frames) out << " (host time " << run.frames.front().timeMs << " .. " << run.frames.back().timeMs << " ms)";
    out << "\nstart-up writes: " << run.patches.size() << " (see patches.txt)\n";
    for (const LoadedModule& module : run.modules)
        for (const std::string& box : module.messageBoxes)
            out << "message box at start-up: " << box << "\n";
    for (const std::string& note : run.notes) out << "note: " << note << "\n";
    for (uint32_t site : scenario.otherModSites)
        out << "another mod (othermod.asi) held " << Hex(site) << " before the plug-ins loaded\n";
    for (const PatchWrite& write : run.patches)
        if (!write.previousHolder.empty())
            out << PluginFile(write.plugin) << " took over " << Hex(write.address)
                << " from " << write.previousHolder << "\n";
    for (const auto& [name, text] : run.reports) {
        // Lines are counted as newline characters. The "first frame: " excerpt runs up to the next
        // carriage return, or to the end of the text when there is none.
        const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
        out << "start-up report: " << name << " (" << lines << " lines";
        const size_t firstFrame = text.find("first frame: ");
        if (firstFrame != std::string::npos)
            out << "; " << text.substr(firstFrame, text.find('\r', firstFrame) - firstFrame);
        out << ")\n";
    }

    if (!run.measurements.empty()) out << "\nmeasurements (the camera's heading turned):\n";
    for (const Measurement& m : run.measurements) out << "  " << MeasurementText(m) << "\n";

    // A std::map keyed by the enum prints its camera counts in enum order, not in order of first
    // use.
    std::map<CameraRan, int> cameras;
    int cuts = 0, crosshairs = 0;
    for (const FrameRecord& frame : run.frames) {
        ++cameras[frame.camera];
        for (const SightTest& test : frame.sightTests) cuts += test.hit;
        crosshairs += frame.crosshair;
    }
    // Camera statistics are printed only for host build V10 with the camera loaded; otherwise the
    // camera section is left out.
    if (scenario.build == HostBuild::V10 && scenario.loadCamera) {
        out << "\ncamera updates:";
        for (const auto& [camera, count] : cameras) out << " " << CameraName(camera) << " " << count;
        out << "\nline-of-sight tests cut by a wall: " << cuts << "\n"
            << "frames with the crosshair drawn: " << crosshairs << "\n";
        if (!run.runtimeWrites.empty()) {
            out << "host bytes rewritten while running:";
            for (const auto& [address, count] : run.runtimeWrites)
                out << " " << Hex(address) << " (" << count << "x)";
            out << "\n";
        }
        // A last frame with no camera update gets an explanation instead of a stale position.
        if (frames && run.frames.back().camera == CameraRan::None) {
            out << "final camera state: the plug-in did not update the camera in the last frame "
                   "(the game's own camera would run there; the sandbox does not play it)\n";
        } else if (frames) {
            const FrameRecord& last = run.frames.back();
            out << "final camera state (" << CameraName(last.camera) << " camera):\n"
                << "  position " << Vec(last.cameraPosition) << "\n"
                << "  pivot    " << Vec(last.pivot) << "\n"
                << "  front    " << Vec(last.front) << "\n"
                << "  pitch " << Fixed(last.pitch * Degrees, 2) << " deg, heading "
                << Fixed(last.heading * Degrees, 2) << " deg, field of view " << Fixed(last.fov, 2)
                << " deg\n"
                << "  hand-control time stamp " << last.handControlUntil << " ms\n";
        }
    }
    if (scenario.loadRouteGuide) {
        int searches = 0, routeQuads = 0, maskQuads = 0, markers = 0, sounds = 0;
        for (const FrameRecord& frame : run.frames) {
            searches += frame.searched;
            markers += frame.marker;
            sounds += frame.sound;
            // Each quad counts either as mask or as route, never both.
            for (const DrawnQuad& quad : frame.quads) (quad.mask ? maskQuads : routeQuads) += 1;
        }
        out << "\nroute guide: " << searches << " route searches, " << routeQuads
            << " route quads, " << maskQuads << " mask quads, " << markers
            << " frames with a destination marker, " << sounds << " change sounds\n";
        out << "status texts:\n";
        std::string shown;
        int since = 0;
        // Status text is printed as runs of frames. When the text changes, the previous run is
        // closed at the frame before. Blank text is never printed, so "A" on frames 1-3, blank on
        // 4-5 and "B" from 6 in a 10-frame run print as "frames 1-3: A" and "frames 6-10: B".
        for (const FrameRecord& frame : run.frames) {
            if (frame.text != shown) {
                if (!shown.empty())
                    out << "  frames " << since << "-" << frame.frame - 1 << ": " << shown << "\n";
                shown = frame.text;
                since = frame.frame;
            }
        }
        // The open run is closed at the frame count, not at the last frame's own number.
        if (!shown.empty()) out << "  frames " << since << "-" << frames << ": " << shown << "\n";
        if (frames) {
            const FrameRecord& last = run.frames.back();
            out << "final frame: ";
            if (last.searched)
                out << "destination " << Vec(last.destination) << ", " << last.routeNodes.size()
                    << " path nodes";
            else
                out << "no route searched";
            if (last.marker)
                out << ", marker at (" << Fixed(last.markerAt.x, 1) << ", " << Fixed(last.markerAt.y, 1)
                    << ")";
            out << "\n";
        }
    }
    out << "\ncalls made to each host routine:\n";
    // Names are left-aligned in 28 columns, in whatever order hostCalls iterates.
    for (const auto& [name, count] : run.hostCalls) {
        char line[96];
        std::snprintf(line, sizeof line, "  %-28s %d\n", name.c_str(), count);
        out << line;
    }
    return out.str();
}

// Angles are in degrees and coordinates have three decimals. Sight cuts and quad counts are
// tallied per frame the same way the summary tallies them over the whole run.
std::string FrameTableText(const ScenarioRun& run) {
    std::ostringstream out;
    out << "frame\ttime_ms\tcamera\tcam_x\tcam_y\tcam_z\tpivot_x\tpivot_y\tpivot_z\tfront_x\t"
           "front_y\tfront_z\tpitch_deg\theading_deg\tfov\tsubject_x\tsubject_y\tsubject_z\t"
           "mouse_x\tmouse_y\tstick_x\tstick_y\taim\tcrosshair\tsight_cuts\troute_nodes\t"
           "route_quads\tmask_quads\tmarker\ttext\n";
    for (const FrameRecord& f : run.frames) {
        int cuts = 0, route = 0, mask = 0;
        for (const SightTest& test : f.sightTests) cuts += test.hit;
        for (const DrawnQuad& quad : f.quads) (quad.mask ? mask : route) += 1;
        out << f.frame << '\t' << f.timeMs << '\t' << CameraName(f.camera) << '\t'
            << Fixed(f.cameraPosition.x) << '\t' << Fixed(f.cameraPosition.y) << '\t'
            << Fixed(f.cameraPosition.z) << '\t' << Fixed(f.pivot.x) << '\t' << Fixed(f.pivot.y)
            << '\t' << Fixed(f.pivot.z) << '\t' << Fixed(f.front.x) << '\t' << Fixed(f.front.y)
            << '\t' << Fixed(f.front.z) << '\t' << Fixed(f.pitch * Degrees) << '\t'
            << Fixed(f.heading * Degrees) << '\t' << Fixed(f.fov) << '\t' << Fixed(f.subject.x)
            << '\t' << Fixed(f.subject.y) << '\t' << Fixed(f.subject.z) << '\t' << f.mouseX << '\t'
            << f.mouseY << '\t' << f.stickX << '\t' << f.stickY << '\t' << f.aimHeld << '\t'
            << f.crosshair << '\t' << cuts << '\t' << f.routeNodes.size() << '\t' << route << '\t'
            << mask << '\t' << f.marker << '\t' << f.text << '\n';
    }
    return out.str();
}

}  // namespace sandbox
