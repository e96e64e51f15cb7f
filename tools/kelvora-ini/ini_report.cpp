#include "tools/kelvora-ini/ini_report.h"

#include <cstdio>

#include "camera_plugin/startup/settings_description.h"

int InspectSettingsText(std::string_view text, std::ostream& out) {
    return InspectSettingsText(text, text.size(), out);
}

int InspectSettingsText(std::string_view text, uint64_t fileBytes, std::ostream& out) {
    const SettingsDescription description = DescribeSettings(text, fileBytes);
    for (const SettingDescription& setting : description.settings) {
        const std::string where =
            setting.line > 0 ? "line " + std::to_string(setting.line) : "default";
        char line[160];
        std::snprintf(line, sizeof line, "%-34s %-12s %s", setting.key, setting.value.c_str(),
                      where.c_str());
        out << line;
        if (!setting.note.empty()) out << "  (" << setting.note << ")";
        out << "\n";
    }
    for (const SettingsWarning& warning : description.warnings)
        out << "warning: " << FormatSettingsWarning(warning) << "\n";
    if (description.warnings.empty()) out << "no warnings\n";
    return description.warnings.empty() ? InspectClean : InspectWarnings;
}

int RunInspector(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::string usage =
        "usage: kelvora-ini [--help] FILE\n"
        "\n"
        "Reads FILE (an iii_kelvora.ini) exactly as the camera plug-in iii_kelvora.asi does and\n"
        "prints every setting it will use: its value and the line it came from, or \"default\".\n"
        "Then it warns about lines that do not do what they seem to: keys the plug-in never\n"
        "reads (with the key you probably meant), keys given twice (the first one wins), values\n"
        "such as No, off or 0.0 that read as true, numbers that did not convert, a byte-order\n"
        "mark that hides the first key, a keyWalk that gives no walk key, an fFOV the plug-in\n"
        "replaces by the game's 70 degrees, a right-stick sensitivity that is missing or 0, and\n"
        "a file longer than the 1 MiB the plug-in reads.\n"
        "\n"
        "Exit status: 0 nothing to warn about, 1 warnings, 2 the file cannot be read.\n";
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        out << usage;
        return InspectClean;
    }
    if (argc != 2) {
        err << usage;
        return InspectUnreadable;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        err << "kelvora-ini: cannot open " << argv[1] << "\n";
        return InspectUnreadable;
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
        err << "kelvora-ini: cannot read " << argv[1] << "\n";
        return InspectUnreadable;
    }
    out << argv[1] << "\n";
    return InspectSettingsText(text, fileBytes, out);
}
