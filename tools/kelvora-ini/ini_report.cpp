#include "tools/kelvora-ini/ini_report.h"

#include <cerrno>
#include <cstdio>

#include "camera_plugin/startup/settings_description.h"

int InspectSettingsText(std::string_view text, std::ostream& out) {
    return InspectSettingsText(text, text.size(), out);
}

int InspectSettingsText(std::string_view text, uint64_t fileBytes, std::ostream& out) {
    return PrintDescription(DescribeSettings(text, fileBytes), out);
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

constexpr const char* Usage =
    "usage: kelvora-ini [--help] [FILE]\n"
    "\n"
    "Reads FILE (an iii_kelvora.ini) exactly as the camera plug-in iii_kelvora.asi does.\n"
    "Without FILE it reads scripts\\iii_kelvora.ini or iii_kelvora.ini beside kelvora-ini.exe,\n"
    "so a double-click on kelvora-ini.exe in the game folder checks the installed file; a\n"
    "file dropped on kelvora-ini.exe is checked too.\n"
    "\n"
    "It says first whether the camera plug-in will be active with the file, and if not, why.\n"
    "Then it prints every setting the plug-in will use: its value and the line it came from,\n"
    "or what the plug-in uses when the file lacks the key (\"not in file: off\"). Then it warns\n"
    "about lines that do not do what they seem to: keys the plug-in never reads (with the key\n"
    "you probably meant), keys given twice (the first one wins), on/off values such as No,\n"
    "off, 0.0 or 0x0 that read as on, numbers that did not convert or of which only the start\n"
    "is read (72,5 reads as 72), a keyWalk that gives no walk key or was written in decimal,\n"
    "an fFOV the plug-in replaces by the game's 70 degrees, right-stick sensitivities that\n"
    "are missing, negative or turn the camera more than a full turn in a frame, a file saved\n"
    "as UTF-16 or with a byte-order mark, CR-only line ends, CR or NUL bytes inside a line,\n"
    "a Ctrl-Z before the end, and a file longer than the 1 MiB the plug-in reads.\n"
    "\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 the file cannot be read.\n";

// What a missing file means: the verdict and where the file belongs (the settings table
// would only repeat what the verdict says).
void PrintMissingFile(std::ostream& out) {
    const SettingsDescription description = DescribeMissingSettings();
    out << description.verdict << "\n";
    for (const SettingsWarning& warning : description.warnings)
        out << "warning: " << FormatSettingsWarning(warning) << "\n";
}

// Reads the file and describes it; false (with a message) when it cannot be opened or read.
bool InspectFile(const std::string& path, std::ostream& out, std::ostream& err, int& status) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        const bool missing = errno == ENOENT;
        err << "kelvora-ini: cannot open " << path << (missing ? ": there is no such file" : "")
            << "\n";
        if (missing) {
            PrintMissingFile(out);
        }
        status = InspectUnreadable;
        return false;
    }
    // The plug-in's share of the file, then the rest only counted: a file of any size is
    // inspected in bounded memory.
    std::string text;
    ReadSettingsStart(file, text);
    uint64_t fileBytes = text.size();
    char buffer[65536];
    size_t count;
    while (std::ferror(file) == 0 && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        fileBytes += count;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        err << "kelvora-ini: cannot read " << path << "\n";
        status = InspectUnreadable;
        return false;
    }
    status = InspectSettingsText(text, fileBytes, out);
    return true;
}

// Without a file named: the iii_kelvora.ini beside the program, as a player unpacked the
// zip (scripts\iii_kelvora.ini) or put it into the game folder itself.
int InspectBesideProgram(std::ostream& out, std::ostream& err, const InspectorSystem& system) {
    const std::string scripts = std::string("scripts") + system.separator;
    const std::string folders[] = {scripts, ""};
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
    if (plugin[0] && plugin[1])
        out << "two copies of the plug-in: iii_kelvora.asi lies both in the game folder and in "
            << scripts << "; delete one of them\n";
    int status = InspectUnreadable;
    InspectFile(system.programFolder + folders[chosen] + "iii_kelvora.ini", out, err, status);
    return status;
}

int Inspect(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
            const InspectorSystem& system) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        out << Usage;
        return InspectClean;
    }
    if (argc > 2) {
        err << Usage;
        return InspectUnreadable;
    }
    if (argc < 2) return InspectBesideProgram(out, err, system);
    out << argv[1] << "\n";
    int status = InspectUnreadable;
    InspectFile(argv[1], out, err, status);
    return status;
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
