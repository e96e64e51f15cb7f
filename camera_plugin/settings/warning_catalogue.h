// Every warning and note about a settings file, by its id: a severity, the text with holes
// that the detectors fill, and a one-line summary. The rows are in warnings.def.
#pragma once

#include <cstdint>
#include <string>

enum class WarningId : uint8_t {
#define KELVORA_WARNING(id, severity, summary, text) id,
#include "camera_plugin/settings/warnings.def"
#undef KELVORA_WARNING
    Count
};
constexpr int WarningCount = int(WarningId::Count);

enum class Severity : uint8_t {
    Warning,  // the file does not do what it seems to (the inspector's exit status 1)
    Note,     // worth knowing, but nothing goes wrong
};

Severity WarningSeverity(WarningId id);
// What it is about, in one line (warning_summaries.cpp: the plug-in has no use for them).
const char* WarningSummary(WarningId id);

// What fills the holes of a warning's text: {key}, {value}, {reason}, {fallback}, and {1} to
// {3}.
struct WarningHoles {
    std::string key, value, reason, fallback;
    std::string more[3];

    WarningHoles();
    ~WarningHoles();
};

// The warning's text with its holes filled.
std::string WarningText(WarningId id, const WarningHoles& holes);
