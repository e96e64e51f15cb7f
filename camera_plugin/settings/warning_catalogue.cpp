/*
 * Builds the severity and text tables from the rows of warnings.def, one entry per warning id in
 * enum order, and fills a warning's text by replacing each {name} hole with the matching field of
 * WarningHoles. The summaries sit in their own table in warning_summaries.cpp.
 */
#include "camera_plugin/settings/warning_catalogue.h"

#include <cstring>
#include <string_view>

namespace {

// Each row of warnings.def expands to one element here, in the same order as the WarningId
// enumerators, so int(id) indexes that row.
constexpr Severity Severities[WarningCount] = {
#define KELVORA_WARNING(id, severity, summary, text) Severity::severity,
#include "camera_plugin/settings/warnings.def"
#undef KELVORA_WARNING
};

constexpr const char* Texts[WarningCount] = {
#define KELVORA_WARNING(id, severity, summary, text) text,
#include "camera_plugin/settings/warnings.def"
#undef KELVORA_WARNING
};

}  // namespace

// Out of line: every detector fills a set of holes, and the plug-in is kept small.
WarningHoles::WarningHoles() = default;
WarningHoles::~WarningHoles() = default;

Severity WarningSeverity(WarningId id) { return Severities[int(id)]; }

std::string WarningText(WarningId id, const WarningHoles& holes) {
    const char* text = Texts[int(id)];
    std::string filled;
    // The text between holes is copied verbatim, and each '{' needs a later '}'.
    while (const char* open = std::strchr(text, '{')) {
        filled.append(text, open);
        const char* close = std::strchr(open, '}');
        const std::string_view hole(open + 1, size_t(close - open - 1));
        if (hole == "key") filled += holes.key;
        else if (hole == "value") filled += holes.value;
        else if (hole == "reason") filled += holes.reason;
        else if (hole == "fallback") filled += holes.fallback;
        else filled += holes.more[hole[0] - '1'];
        text = close + 1;
    }
    // Appends what follows the last hole, or the whole text when there is none.
    return filled + text;
}
