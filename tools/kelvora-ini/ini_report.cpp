#include "tools/kelvora-ini/ini_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "camera_plugin/settings/settings_description.h"

int InspectSettingsText(std::string_view text, std::ostream& out) {
    return PrintDescription(DescribeSettings(text), out);
}

int PrintDescription(const SettingsDescription& description, std::ostream& out) {
    out << description.verdict << "\n";
    for (const SettingDescription& setting : description.settings) {
        char line[160];
        std::snprintf(line, sizeof line, "%-34s %-12s %s", setting.key, setting.value.c_str(),
                      setting.source.c_str());
        out << line;
        if (!setting.note.empty()) out << "  (" << setting.note << ")";
        out << "\n";
    }
    for (const SettingsWarning& warning : description.warnings)
        out << "warning: " << FormatSettingsWarning(warning) << "\n";
    for (const SettingsWarning& note : description.notes)
        out << "note: " << FormatSettingsWarning(note) << "\n";
    if (description.warnings.empty()) out << "no warnings\n";
    return description.warnings.empty() ? InspectClean : InspectWarnings;
}

namespace {

constexpr const char* UsageStart =
    "usage: kelvora-ini [--help] [FILE]\n"
    "\n"
    "Reads FILE (an iii_kelvora.ini) exactly as the camera plug-in iii_kelvora.asi does.\n"
    "Without FILE it reads scripts\\iii_kelvora.ini or iii_kelvora.ini beside kelvora-ini.exe,\n"
    "so a double-click on kelvora-ini.exe in the game folder checks the installed file. A file\n"
    "dropped on kelvora-ini.exe is checked too.\n"
    "\n"
    "It says first whether the camera plug-in will be active with the file, and if not, why.\n"
    "Then it prints every setting the plug-in will use: its value and the line it came from,\n"
    "or what the plug-in uses when the file lacks the key (\"not in file: off\"). Then it warns\n"
    "about what does not do what it seems to (a note where nothing goes wrong):\n";

constexpr const char* UsageEnd =
    "\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 the file cannot be read.\n";

// The usage, with one line for each warning and note the inspector gives.
std::string Usage() {
    std::string usage = UsageStart;
    for (int id = 0; id < WarningCount; ++id)
        usage += std::string("  - ") + WarningSummary(WarningId(id)) + "\n";
    return usage + UsageEnd;
}

// What a missing file means: the verdict and where the file belongs (the settings table
// would only repeat what the verdict says).
void PrintMissingFile(std::ostream& out) {
    const SettingsDescription description = DescribeMissingSettings();
    out << description.verdict << "\n";
    for (const SettingsWarning& warning : description.warnings)
        out << "warning: " << FormatSettingsWarning(warning) << "\n";
}

// Why a file cannot be opened, in a player's words.
std::string WhyNotOpened(int error) {
    switch (error) {
        case ENOENT: return "there is no such file";
        case EACCES:
            return "access is denied (another program may hold the file open, or your account "
                   "may not read it)";
        case ENAMETOOLONG: return "the path is too long";
        case EINVAL: return "the name is not a valid path";
        default: return std::strerror(error);
    }
}

// Reads the start of the file the plug-in reads and counts the rest; false (with a message)
// when it cannot be opened or read.
bool ReadInspected(const std::string& path, const InspectorSystem& system, std::string& text,
                   uint64_t& fileBytes, std::ostream& out, std::ostream& err) {
    if (system.isFolder(path)) {
        const bool separated = path.back() == system.separator || path.back() == '/';
        const std::string inside =
            path + (separated ? "" : std::string(1, system.separator)) + "iii_kelvora.ini";
        err << "kelvora-ini: cannot read " << path << ": it is a folder, not a file"
            << (system.isFile(inside) ? ": name the iii_kelvora.ini in it (" + inside + ")"
                                      : std::string(", and it holds no iii_kelvora.ini: name the "
                                                    "iii_kelvora.ini beside iii_kelvora.asi"))
            << "\n";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        const int error = errno;
        err << "kelvora-ini: cannot open " << path << ": " << WhyNotOpened(error) << "\n";
        if (error == ENOENT) PrintMissingFile(out);
        return false;
    }
    // The plug-in's share of the file, then the rest only counted: a file of any size is
    // inspected in bounded memory.
    ReadSettingsStart(file, text);
    fileBytes = text.size();
    char buffer[65536];
    size_t count;
    while (std::ferror(file) == 0 && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        fileBytes += count;
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        err << "kelvora-ini: cannot read " << path << ": "
            << (error == EISDIR ? std::string("it is a folder, not a file") : std::strerror(error))
            << "\n";
        return false;
    }
    return true;
}

// Without a file named: the iii_kelvora.ini beside the program, as a player unpacked the
// zip (scripts\iii_kelvora.ini) or put it into the game folder itself. The plug-in reads the
// ini beside itself: when that is not the one found, or two copies of the plug-in lie
// there, the inspection says so and warns.
int InspectBesideProgram(std::ostream& out, std::ostream& err, const InspectorSystem& system) {
    const std::string scripts = std::string("scripts") + system.separator;
    const std::string folders[] = {scripts, ""};
    const std::string folderNames[] = {scripts, "the game folder"};
    bool ini[2], plugin[2];
    for (int i = 0; i < 2; ++i) {
        ini[i] = system.isFile(system.programFolder + folders[i] + "iii_kelvora.ini");
        plugin[i] = system.isFile(system.programFolder + folders[i] + "iii_kelvora.asi");
    }
    // The file the plug-in reads is the one beside it.
    const int chosen = ini[0] && (plugin[0] || !ini[1] || !plugin[1]) ? 0 : ini[1] ? 1 : -1;
    if (chosen < 0) {
        err << "kelvora-ini: no file given, and there is no iii_kelvora.ini beside "
               "kelvora-ini.exe (looked for " << scripts << "iii_kelvora.ini and iii_kelvora.ini in "
            << system.programFolder << ")\n";
        PrintMissingFile(out);
        out << "To check a file elsewhere: .\\kelvora-ini.exe path\\to\\iii_kelvora.ini\n";
        return InspectUnreadable;
    }
    auto where = [&](int i) {
        return plugin[i] ? "iii_kelvora.asi is in the same folder, so this is the file the "
                           "plug-in reads"
                         : "there is no iii_kelvora.asi in that folder, and the plug-in reads "
                           "only the iii_kelvora.ini beside itself";
    };
    out << "inspecting " << folders[chosen] << "iii_kelvora.ini, found beside kelvora-ini.exe; "
        << where(chosen) << "\n";
    const int other = 1 - chosen;
    if (ini[other])
        out << "also found: " << folders[other] << "iii_kelvora.ini; " << where(other) << "\n";

    std::string text;
    uint64_t fileBytes = 0;
    if (!ReadInspected(system.programFolder + folders[chosen] + "iii_kelvora.ini", system, text,
                       fileBytes, out, err))
        return InspectUnreadable;
    SettingsDescription description = DescribeSettings(ParseSettings(std::move(text), fileBytes));
    std::vector<SettingsWarning> placement;
    // The one copy of the plug-in lies in the other folder, which has no ini (else that
    // would have been chosen): in the game every feature is off.
    if (plugin[other] && !plugin[chosen]) {
        description.verdict = InactiveVerdict("there is no iii_kelvora.ini beside the plug-in, "
                                              "iii_kelvora.asi in " + folderNames[other]) +
                              "\nwith this file beside the plug-in it would be " +
                              description.verdict;
        description.active = false;
        WarningHoles holes;
        holes.more[0] = folderNames[other];
        holes.more[1] = folders[chosen];
        placement.push_back({0, WarningId::NotTheFileThePluginReads,
                             WarningText(WarningId::NotTheFileThePluginReads, holes)});
    }
    if (plugin[0] && plugin[1]) {
        WarningHoles holes;
        holes.more[0] = system.programFolder + "iii_kelvora.asi";
        holes.more[1] = system.programFolder + scripts + "iii_kelvora.asi";
        placement.push_back({0, WarningId::TwoCopiesInstalled,
                             WarningText(WarningId::TwoCopiesInstalled, holes)});
    }
    description.warnings.insert(description.warnings.begin(), placement.begin(), placement.end());
    if (system.described) system.described(description);
    return PrintDescription(description, out);
}

bool IsHelp(std::string_view argument) {
    for (const char* help : {"--help", "-help", "-h", "-?", "/?", "/h", "/help"})
        if (argument == help) return true;
    return false;
}

int Inspect(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
            const InspectorSystem& system) {
    if (argc == 2 && IsHelp(argv[1])) {
        out << Usage();
        return InspectClean;
    }
    if (argc > 2) {
        err << Usage();
        return InspectUnreadable;
    }
    if (argc < 2) return InspectBesideProgram(out, err, system);
    out << argv[1] << "\n";
    std::string text;
    uint64_t fileBytes = 0;
    if (!ReadInspected(argv[1], system, text, fileBytes, out, err)) return InspectUnreadable;
    const SettingsDescription description = DescribeSettings(ParseSettings(std::move(text), fileBytes));
    if (system.described) system.described(description);
    return PrintDescription(description, out);
}

}  // namespace

int RunInspector(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 const InspectorSystem& system) {
    const int status = Inspect(argc, argv, out, err, system);
    if (system.ownsConsole) {
        out << "\nPress Enter to close this window." << std::flush;
        err << std::flush;
        system.waitForEnter();
    }
    return status;
}

int RunInspector(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return RunInspector(argc, argv, out, err, ThisSystem());
}
