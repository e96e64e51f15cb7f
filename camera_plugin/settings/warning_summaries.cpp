/*
 * The one-line summary of each warning, indexed by id, from the same warnings.def rows.
 */
#include "camera_plugin/settings/warning_catalogue.h"

namespace {

constexpr const char* Summaries[WarningCount] = {
#define KELVORA_WARNING(id, severity, summary, text) summary,
#include "camera_plugin/settings/warnings.def"
#undef KELVORA_WARNING
};

}  // namespace

const char* WarningSummary(WarningId id) { return Summaries[int(id)]; }
