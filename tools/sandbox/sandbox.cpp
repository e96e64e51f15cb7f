/*
 * Drives the sandbox from the command line. It reads the options and every scenario file first,
 * and rejects parse failures and duplicate scenario names before anything runs. It then runs each
 * remaining scenario and writes its picture, tables and plug-in reports into a folder named after
 * the scenario under the output root. A performance counter times each scenario and the whole
 * batch. Failures are counted, not fatal, so one bad scenario never stops the rest, and the exit
 * code is 1 if any failed.
 */
#include "tools/sandbox/sandbox.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "tools/sandbox/report.h"
#include "tools/sandbox/scenario.h"
#include "tools/sandbox/simulation.h"

namespace sandbox {

namespace {

// Printed on --help and after every argument error.
const char Usage[] =
    "usage: simhost.exe libsandbox.dll [--out DIR] [--help] SCENARIO...\n"
    "Runs each scenario file in the simulated host with the built dist/iii_kelvora.asi and\n"
    "dist/gps.asi and writes DIR/<scenario>/picture.svg, patches.txt, summary.txt and\n"
    "frames.tsv (DIR defaults to out\\sandbox). Use ./sandbox.sh, which builds what it needs;\n"
    "the scenario commands are listed in tools/sandbox/commands.txt.\n";

// Binary mode keeps each "\n" as written instead of turning it into CRLF on Windows. The stream
// state is checked only after writing, so a failed open and a failed write give the same message.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::ostream& err) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (file) return true;
    err << "sandbox: cannot write " << DisplayPath(path.string()) << "\n";
    return false;
}

// Counter ticks divided by ticks per second; the frequency is fixed for the system, so asking for
// it on each call gives the same value.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

// Backslashes become slashes, then a leading "Z:" drive is dropped, so "Z:\out\sandbox" shows as
// "/out/sandbox"; other drives keep their letter.
std::string DisplayPath(const std::string& path) {
    std::string shown = path;
    for (char& c : shown)
        if (c == '\\') c = '/';
    if (shown.size() > 3 && (shown[0] == 'Z' || shown[0] == 'z') && shown[1] == ':' && shown[2] == '/')
        shown.erase(0, 2);
    return shown;
}

// Returns 0 on success or help, 2 on a usage error before any scenario is read, and 1 if any
// scenario failed to parse, run or write.
int SandboxMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::filesystem::path outputRoot = "out\\sandbox";
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        // Help wins as soon as it is seen, even if later arguments are wrong.
        if (args[i] == "--help" || args[i] == "-h") {
            out << Usage;
            return 0;
        }
        if (args[i] == "--out") {
            if (i + 1 == args.size()) {
                err << "sandbox: --out needs a folder\n" << Usage;
                return 2;
            }
            // The value is taken verbatim, even if it starts with "--".
            outputRoot = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            err << "sandbox: unknown option " << args[i] << "\n" << Usage;
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        err << "sandbox: no scenario given\n" << Usage;
        return 2;
    }

    int failures = 0;
    std::vector<Scenario> scenarios;
    std::set<std::string> names;
    for (const std::string& file : files) {
        Scenario scenario;
        std::vector<ParseError> errors;
        if (!ParseScenario(file, DisplayPath(file), scenario, errors)) {
            for (const ParseError& error : errors) err << error.text() << "\n";
            ++failures;
            continue;
        }
        // Each output folder is the output root plus the scenario name, so two files with the same
        // base name would write into one folder; the later file is refused.
        if (!names.insert(scenario.name).second) {
            err << DisplayPath(file) << ": another scenario is also named '" << scenario.name
                << "'; their outputs would overwrite each other\n";
            ++failures;
            continue;
        }
        scenarios.push_back(std::move(scenario));
    }

    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    int totalFrames = 0, ran = 0;
    for (size_t i = 0; i < scenarios.size(); ++i) {
        const Scenario& scenario = scenarios[i];
        out << "[" << i + 1 << "/" << scenarios.size() << "] " << scenario.name << ": " << scenario.title << std::endl;
        LARGE_INTEGER scenarioStart;
        QueryPerformanceCounter(&scenarioStart);
        int reported = 0;
        // Prints only for runs of 3000 frames or more, once each time the finished tenth changes:
        // with 5000 frames, done 500 gives 500*10/5000 = 1, which differs from 0, so it prints and
        // stores 1.
        auto progress = [&](int done, int all) {
            // Long runs show how far they got, about once a second's worth of frames.
            if (all < 3000 || done * 10 / all == reported) return;
            reported = done * 10 / all;
            out << "      frame " << done << " of " << all << std::endl;
        };
        ScenarioRun run;
        std::string error;
        if (!RunScenario(scenario, run, error, progress)) {
            err << scenario.file << ": cannot run: " << error << "\n";
            ++failures;
            continue;
        }
        const std::filesystem::path folder = outputRoot / scenario.name;
        std::error_code created;
        // The error_code form reports failure instead of throwing; an existing folder is not an
        // error.
        std::filesystem::create_directories(folder, created);
        if (created) {
            err << "sandbox: cannot create " << DisplayPath(folder.string()) << "\n";
            ++failures;
            continue;
        }
        // The && chain stops at the first failed write, and the report loop below also writes
        // nothing once one write has failed.
        bool written = WriteText(folder / "picture.svg", PictureSvg(run), err) &&
                       WriteText(folder / "patches.txt", PatchMapText(run), err) &&
                       WriteText(folder / "summary.txt", SummaryText(run), err) &&
                       WriteText(folder / "frames.tsv", FrameTableText(run), err);
        // The plug-ins' start-up reports, as a player would find them beside the plug-ins.
        for (const auto& [name, text] : run.reports)
            written = written && WriteText(folder / name, text, err);
        if (!written) {
            ++failures;
            continue;
        }
        QueryPerformanceCounter(&now);
        totalFrames += int(run.frames.size());
        ++ran;
        char line[160];
        std::snprintf(line, sizeof line, "      %zu frames, %zu start-up writes, %.2f s -> %s\n",
                      run.frames.size(), run.patches.size(), Seconds(scenarioStart, now),
                      DisplayPath(folder.string()).c_str());
        out << line << std::flush;
    }
    QueryPerformanceCounter(&now);
    char line[120];
    // The count is out of all files given, so scenarios that failed to parse show up as not run.
    std::snprintf(line, sizeof line, "%d of %zu scenarios ran, %d frames, %.2f s\n", ran,
                  files.size(), totalFrames, Seconds(start, now));
    out << line;
    if (failures) err << "sandbox: " << failures << " scenario" << (failures == 1 ? "" : "s")
                      << " failed\n";
    out.flush();
    err.flush();
    return failures ? 1 : 0;
}

}  // namespace sandbox
