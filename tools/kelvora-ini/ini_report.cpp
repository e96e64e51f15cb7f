#include "tools/kelvora-ini/ini_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "camera_plugin/settings/settings_description.h"
#include "tools/kelvora-ini/game_folder.h"

namespace {

// A console is 100 characters wide at most where players paste the output: a longer line
// goes on in lines indented by four spaces.
constexpr size_t LineWidth = 100;
constexpr const char* Continued = "    ";

void PrintWrapped(std::ostream& out, const std::string& line) {
    std::string rest = line;
    std::string indent;
    while (indent.size() + rest.size() > LineWidth) {
        const size_t room = LineWidth - indent.size();
        size_t cut = rest.rfind(' ', room);
        if (cut == std::string::npos || cut == 0) cut = room;  // a word longer than a line
        out << indent << rest.substr(0, cut) << "\n";
        rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
        indent = Continued;
    }
    out << indent << rest << "\n";
}

void PrintSetting(std::ostream& out, const SettingDescription& setting) {
    char line[160];
    std::snprintf(line, sizeof line, "%-34s %-12s ", setting.key, setting.value.c_str());
    std::string row = line + setting.source;
    if (!setting.note.empty()) row += "  (" + setting.note + ")";
    PrintWrapped(out, row);
}

}  // namespace

int InspectSettingsText(std::string_view text, std::ostream& out) {
    return PrintDescription(DescribeSettings(text), out);
}

int PrintDescription(const SettingsDescription& description, std::ostream& out) {
    for (size_t start = 0; start < description.verdict.size();) {
        const size_t end = std::min(description.verdict.find('\n', start), description.verdict.size());
        PrintWrapped(out, description.verdict.substr(start, end - start));
        start = end + 1;
    }
    // The 21 model numbers on one line, as the start-up report has them.
    bool modelsListed = false;
    for (int i = 0; i < SettingKeyCount && size_t(i) < description.settings.size(); ++i) {
        if (SettingKeys[i].kind != SettingKind::Int) {
            PrintSetting(out, description.settings[size_t(i)]);
        } else if (!modelsListed) {
            PrintSetting(out, ModelIdsRow(description));
            modelsListed = true;
        }
    }
    for (const SettingsWarning& warning : description.warnings)
        PrintWrapped(out, "warning: " + FormatSettingsWarning(warning));
    for (const SettingsWarning& note : description.notes)
        PrintWrapped(out, "note: " + FormatSettingsWarning(note));
    if (description.warnings.empty()) out << "no warnings\n";
    return description.warnings.empty() ? InspectClean : InspectWarnings;
}

namespace {

constexpr const char* UsageStart =
    "usage: kelvora-ini [--help] [FILE or FOLDER]\n"
    "\n"
    "Reads FILE (an iii_kelvora.ini) exactly as the camera plug-in iii_kelvora.asi does. Given\n"
    "a FOLDER (the game folder), or without either, it checks the game folder: which version\n"
    "gta3.exe is and whether each plug-in supports it, where iii_kelvora.asi and its\n"
    "iii_kelvora.ini lie, and the iii_kelvora.ini the plug-in reads (scripts\\iii_kelvora.ini, or\n"
    "iii_kelvora.ini beside kelvora-ini.exe). So a double-click on kelvora-ini.exe in the game\n"
    "folder checks the installed file; a file dropped on it is checked too.\n"
    "\n"
    "After the game's version and the file it checks, it says whether the camera plug-in will\n"
    "be active with the file, and if not, why.\n"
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
    PrintWrapped(out, description.verdict);
    for (const SettingsWarning& warning : description.warnings)
        PrintWrapped(out, "warning: " + FormatSettingsWarning(warning));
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
bool ReadInspected(const std::string& path, std::string& text, uint64_t& fileBytes,
                   std::ostream& out, std::ostream& err) {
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

// The file's description, with the warning that says a file that leaves the plug-in
// inactive does so (its why is the verdict's).
SettingsDescription DescribeInspected(std::string text, uint64_t fileBytes) {
    SettingsDescription description = DescribeSettings(ParseSettings(std::move(text), fileBytes));
    if (!description.active) {
        const std::string& verdict = description.verdict;
        const size_t open = verdict.find('(');
        WarningHoles holes;
        holes.more[0] = open == std::string::npos
                            ? verdict
                            : verdict.substr(open + 1, verdict.size() - open - 2);
        description.warnings.insert(description.warnings.begin(),
                                    {0, WarningId::PluginInactive,
                                     WarningText(WarningId::PluginInactive, holes)});
    }
    return description;
}

int Report(SettingsDescription description, std::vector<SettingsWarning> first,
           std::ostream& out, const InspectorSystem& system) {
    description.warnings.insert(description.warnings.begin(), first.begin(), first.end());
    if (system.described) system.described(description);
    return PrintDescription(description, out);
}

// A game folder, as kelvora-ini.exe double-clicked in it sees it, or as named: the game's
// version, where the plug-in and its ini lie and the ini the plug-in reads. The plug-in
// reads the ini beside itself: when that is not the one found, or two copies of the plug-in
// lie there, the inspection says so and warns.
int InspectGameFolder(const std::string& root, std::ostream& out, std::ostream& err,
                      const InspectorSystem& system) {
    const GameLayout layout = LookAtGameFolder(system, root);
    const std::string& scripts = layout.subfolder[InScripts];
    const std::string folderNames[] = {scripts, "the game folder"};
    const std::string game = GameCheck(system, root);
    if (!game.empty()) PrintWrapped(out, game);
    // The file the plug-in reads is the one beside it; without one, a look-alike is shown.
    const bool* ini = layout.ini;
    const bool* plugin = layout.plugin;
    int chosen = ini[0] && (plugin[0] || !ini[1] || !plugin[1]) ? 0 : ini[1] ? 1 : -1;
    std::string file = chosen < 0 ? std::string() : layout.subfolder[chosen] + "iii_kelvora.ini";
    if (chosen < 0 && !layout.twins.empty()) {
        file = layout.twins.front();
        chosen = FolderOf(file, system.separator).empty() ? 1 : 0;
    }
    // A game folder checked before installing: the version was all there was to tell.
    const bool installed = plugin[InScripts] || plugin[InGameFolder] || !layout.copies.empty();
    if (chosen < 0 && !installed && !game.empty()) {
        PrintWrapped(out, "not installed: there is no iii_kelvora.asi or iii_kelvora.ini in " +
                              root + " or its " + scripts + " folder yet; unzip kelvora into " +
                              root + " to install it (section 2 of kelvora-guide.txt)");
        return InspectClean;
    }
    if (chosen < 0) {
        err << "kelvora-ini: there is no iii_kelvora.ini in " << root << " (looked for "
            << scripts << "iii_kelvora.ini and iii_kelvora.ini)\n";
        PrintMissingFile(out);
        for (const SettingsWarning& warning : LookAlikeWarnings(layout))
            PrintWrapped(out, "warning: " + FormatSettingsWarning(warning));
        out << "To check a file elsewhere: .\\kelvora-ini.exe path\\to\\iii_kelvora.ini\n";
        return InspectUnreadable;
    }
    auto where = [&](int i) {
        return plugin[i] ? "iii_kelvora.asi is in the same folder, so this is the file the "
                           "plug-in reads"
                         : "there is no iii_kelvora.asi in that folder, and the plug-in reads "
                           "only the iii_kelvora.ini beside itself";
    };
    const bool lookAlike = !IniNameFor(NameOf(file)).empty();
    PrintWrapped(out, "inspecting " + file + " in " + root + "; " +
                          (lookAlike ? std::string("there is no iii_kelvora.ini in either "
                                                   "folder, so this look-alike is checked in "
                                                   "its place, though no plug-in reads it")
                                     : std::string(where(chosen))));
    const int other = 1 - chosen;
    if (ini[other])
        PrintWrapped(out, "also found: " + layout.subfolder[other] + "iii_kelvora.ini; " +
                              where(other));

    std::string text;
    uint64_t fileBytes = 0;
    if (!ReadInspected(root + file, text, fileBytes, out, err)) return InspectUnreadable;
    SettingsDescription description = DescribeInspected(std::move(text), fileBytes);
    std::vector<SettingsWarning> placement = LookAlikeWarnings(layout);
    // A look-alike is read by no plug-in, whatever it holds.
    if (lookAlike) {
        description.verdict = InactiveVerdict("the plug-in reads iii_kelvora.ini, and this file is "
                                              "named " + NameOf(file)) +
                              "\nwith the file renamed it would be " + description.verdict;
        description.active = false;
    }
    // The one copy of the plug-in lies in the other folder, which has no ini (else that
    // would have been chosen): in the game every feature is off.
    else if (plugin[other] && !plugin[chosen]) {
        description.verdict = InactiveVerdict("there is no iii_kelvora.ini beside the plug-in, "
                                              "iii_kelvora.asi in " + folderNames[other]) +
                              "\nwith this file beside the plug-in it would be " +
                              description.verdict;
        description.active = false;
        WarningHoles holes;
        holes.more[0] = folderNames[other];
        holes.more[1] = layout.subfolder[chosen];
        placement.push_back({0, WarningId::NotTheFileThePluginReads,
                             WarningText(WarningId::NotTheFileThePluginReads, holes)});
    }
    if (plugin[0] && plugin[1]) {
        WarningHoles holes;
        holes.more[0] = root + "iii_kelvora.asi";
        holes.more[1] = root + scripts + "iii_kelvora.asi";
        placement.push_back({0, WarningId::TwoCopiesInstalled,
                             WarningText(WarningId::TwoCopiesInstalled, holes)});
    }
    // Neither folder holds the plug-in: the file is read by none.
    if (!plugin[0] && !plugin[1] && layout.copies.empty()) {
        WarningHoles holes;
        holes.more[0] = root + " and " + root + scripts;
        placement.push_back({0, WarningId::NoPluginBesideFile,
                             WarningText(WarningId::NoPluginBesideFile, holes)});
    }
    return Report(std::move(description), std::move(placement), out, system);
}

// A file named: checked as the plug-in would read it, and where it lies.
int InspectFile(const std::string& path, std::ostream& out, std::ostream& err,
                const InspectorSystem& system) {
    out << path << "\n";
    std::string text;
    uint64_t fileBytes = 0;
    if (!ReadInspected(path, text, fileBytes, out, err)) return InspectUnreadable;
    const std::string folder = FolderOf(path, system.separator);
    const GameLayout beside = LookAtGameFolder(system, folder);
    std::vector<SettingsWarning> placement;
    if (!IniNameFor(NameOf(path)).empty())
        placement.push_back(SettingsFileLookAlikeWarning(NameOf(path), beside.ini[InGameFolder]));
    for (const SettingsWarning& warning : LookAlikeWarnings(beside))
        if (warning.id == WarningId::CopyUnderAnotherName) placement.push_back(warning);
    if (!beside.plugin[InGameFolder] && beside.copies.empty()) {
        WarningHoles holes;
        holes.more[0] = folder.empty() ? std::string("the current folder") : folder;
        placement.push_back({0, WarningId::NoPluginBesideFile,
                             WarningText(WarningId::NoPluginBesideFile, holes)});
    }
    return Report(DescribeInspected(std::move(text), fileBytes), std::move(placement), out, system);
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
    if (argc < 2) return InspectGameFolder(system.programFolder, out, err, system);
    std::string path = argv[1];
    if (!system.isFolder(path)) return InspectFile(path, out, err, system);
    if (path.back() != system.separator && path.back() != '/') path += system.separator;
    return InspectGameFolder(path, out, err, system);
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
