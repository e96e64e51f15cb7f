// The description of a settings file: what is true of the file as a whole, the lines that
// are not keys the plug-in reads, the verdict, and the warnings in line order with repeats
// folded. Each key's value is described in value_warnings.cpp.
#include "camera_plugin/settings/settings_description.h"

#include <algorithm>
#include <map>

#include "camera_plugin/settings/describer.h"
#include "camera_plugin/settings/odd_characters.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// --- Keys that are not keys the plug-in reads ---

// Edits between two texts, counted up to limit (any larger count is given as limit).
// Letters compared without regard to case.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
    constexpr size_t Longest = 64;
    if (b.size() >= Longest) return limit;
    size_t row[Longest + 1];
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t smallest = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (LowerAscii(a[i - 1]) != LowerAscii(b[j - 1]))});
            diagonal = above;
            smallest = std::min(smallest, row[j]);
        }
        if (smallest >= limit) return limit;
    }
    return std::min(row[b.size()], limit);
}

// The known key a mistyped one most likely meant (at most three edits away), or null.
const SettingKey* LikelyKey(std::string_view key) {
    const SettingKey* best = nullptr;
    size_t bestDistance = 4;
    for (const SettingKey& known : SettingKeys) {
        // The distance is at least the difference in length.
        const size_t length = std::string_view(known.key).size();
        if (std::max(length, key.size()) - std::min(length, key.size()) >= bestDistance)
            continue;
        const size_t distance = EditDistance(key, known.key, bestDistance);
        if (distance < bestDistance) {
            best = &known;
            bestDistance = distance;
        }
    }
    return best;
}

// The known key that a key holding characters outside printable ASCII stands for: the part
// before the first such character (a key and a non-breaking space), or the key without
// them. Null when neither is a key the plug-in reads.
const SettingKey* KeyBehindOddCharacters(std::string_view key) {
    const auto odd = std::find_if(key.begin(), key.end(), IsOdd);
    if (odd == key.end()) return nullptr;
    if (const SettingKey* known = FindSettingKey(key.substr(0, size_t(odd - key.begin()))))
        return known;
    std::string plain;
    for (char c : key)
        if (!IsOdd(c)) plain += c;
    return FindSettingKey(plain);
}

// What is wrong with a key the plug-in does not read, and the key it likely stands for.
enum class KeyFlaw {
    Known,          // a key the plug-in reads
    ByteOrderMark,  // the file's byte-order mark before a known key, or before nothing
    ControlByte,    // a CR or NUL inside a known key
    OddCharacters,  // characters outside printable ASCII inside a known key
    Empty,          // a line without a key
    Section,        // [Settings]
    WrongCase,      // a known key in other letter case
    Typo,           // a few edits from a known key
    Unknown,
};

struct KeyCheck {
    KeyFlaw flaw;
    const SettingKey* meant;  // the known key it stands for; null when there is none
    bool byteOrderMark;       // it starts with the file's byte-order mark
    bool controlBytes;        // it holds a CR or NUL
};

// One classification serves the lines that are not keys and the verdict's why; the first
// flaw that applies, in this order, decides.
KeyCheck CheckKey(std::string_view key) {
    const bool mark = key.substr(0, ByteOrderMark.size()) == ByteOrderMark;
    const std::string plain = WithoutControlBytes(key);
    KeyCheck check{KeyFlaw::Unknown, nullptr, mark, plain != key};
    const std::string_view rest = key.substr(mark ? ByteOrderMark.size() : 0);
    if ((check.meant = FindSettingKey(key)))
        check.flaw = KeyFlaw::Known;
    else if (mark && (rest.empty() || FindSettingKey(rest)))
        check = {KeyFlaw::ByteOrderMark, FindSettingKey(rest), true, check.controlBytes};
    else if (check.controlBytes && (check.meant = FindSettingKey(plain)))
        check.flaw = KeyFlaw::ControlByte;
    else if ((check.meant = KeyBehindOddCharacters(key)))
        check.flaw = KeyFlaw::OddCharacters;
    else if (key.empty())
        check.flaw = KeyFlaw::Empty;
    else if (key.front() == '[')
        check.flaw = KeyFlaw::Section;
    else if ((check.meant = LikelyKey(key)))
        check.flaw = Lower(key) == Lower(check.meant->key) ? KeyFlaw::WrongCase : KeyFlaw::Typo;
    return check;
}

// --- The file as a whole ---

int LineOf(std::string_view text, size_t at) {
    return int(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

FileFacts FactsOf(const ParsedSettings& parsed) {
    const std::string_view text = parsed.text;
    FileFacts facts;
    facts.utf16 = LooksLikeUtf16(text);
    facts.kept = SettingsTextKept(text);
    facts.ctrlZ = std::min(text.substr(0, facts.kept).find('\x1A'), facts.kept);
    const std::string_view read = text.substr(0, facts.ctrlZ);
    std::string_view trimmed = read;
    while (!trimmed.empty() && (trimmed.back() == '\r' || IsBlank(trimmed.back())))
        trimmed.remove_suffix(1);
    facts.crOnlyLines = !Holds(read, '\n') && Holds(trimmed, '\r');
    // Nothing to read, and nothing cut off or ignored that would explain it.
    facts.empty = !facts.utf16 && parsed.file.entries.empty() && facts.ctrlZ == text.size();
    // A key cut short (the start of a key the plug-in reads) or a known key without its value
    // on a last line without a line end: the file was cut off there.
    if (!facts.utf16 && !facts.crOnlyLines && !read.empty() && read.back() != '\n' &&
        !parsed.file.entries.empty()) {
        const SettingsEntry& last = parsed.file.entries.back();
        const int lines = int(std::count(read.begin(), read.end(), '\n')) + 1;
        bool cutKey = false;
        for (const SettingKey& key : SettingKeys)
            cutKey |= last.key.size() >= 2 && last.key.size() < std::string_view(key.key).size() &&
                      std::string_view(key.key).substr(0, last.key.size()) == last.key;
        const bool cutValue = FindSettingKey(last.key) != nullptr && last.value.empty();
        if (last.lineNumber == lines && ((cutKey && !FindSettingKey(last.key)) || cutValue))
            facts.unfinished = &last;
    }
    return facts;
}

}  // namespace

std::string Grouped(uint64_t number) {
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

void Describer::Add(int line, WarningId id, const WarningHoles& holes) {
    std::vector<SettingsWarning>& list =
        WarningSeverity(id) == Severity::Note ? description.notes : description.warnings;
    list.push_back({line, id, WarningText(id, holes)});
}

namespace {

// What happens to the file as a whole: its line ends, bytes that are not text, a Ctrl-Z
// before the end, a length beyond what the plug-in reads.
void WholeFile(Describer& describer, const ParsedSettings& parsed) {
    const FileFacts& facts = describer.facts;
    const std::string_view text = parsed.text;
    WarningHoles holes;
    if (facts.ctrlZ < facts.kept &&
        text.substr(facts.ctrlZ + 1).find_first_not_of(" \t\r\n\x1A") != std::string_view::npos) {
        holes.more[0] = Grouped(parsed.fileBytes - facts.ctrlZ - 1);
        describer.Add(LineOf(text, facts.ctrlZ), WarningId::CtrlZEndsFile, holes);
    }
    if (facts.crOnlyLines) describer.Add(1, WarningId::CrOnlyLineEnds, {});
    if (facts.unfinished != nullptr) {
        const std::string_view read = text.substr(0, facts.ctrlZ);
        holes.value = Printable(read.substr(read.rfind('\n') + 1));
        describer.Add(facts.unfinished->lineNumber, WarningId::UnfinishedLastLine, holes);
    }
    if (text.size() > SettingsFileByteLimit) {
        holes.more[0] = std::to_string(parsed.fileBytes);
        holes.more[1] = std::to_string(SettingsFileByteLimit);
        holes.more[2] = std::to_string(parsed.fileBytes - facts.kept);
        describer.Add(LineOf(text, facts.kept), WarningId::BeyondByteLimit, holes);
    }
    if (facts.empty) describer.Add(0, WarningId::EmptyFile, {});
}

// A NUL in a comment: the plug-in skips it, but the file is not plain text. NULs in keys and
// values get warnings of their own.
void NulBytes(Describer& describer, const ParsedSettings& parsed) {
    const std::string_view text = std::string_view(parsed.text).substr(0, describer.facts.ctrlZ);
    const std::deque<SettingsEntry>& entries = parsed.file.entries;
    size_t entry = 0;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        while (entry < entries.size() && entries[entry].lineNumber < number) ++entry;
        if (!Holds(line, '\0')) continue;
        if (entry < entries.size() && entries[entry].lineNumber == number &&
            (Holds(entries[entry].key, '\0') || Holds(entries[entry].value, '\0')))
            continue;
        describer.Add(number, WarningId::NulInLine, {});
    }
}

// Lines that are not keys the plug-in reads, and keys given more than once.
void StrayLines(Describer& describer, const SettingsFile& file) {
    const SettingsEntry* firstOfKey[SettingKeyCount] = {};
    for (const SettingsEntry& entry : file.entries) {
        const KeyCheck check = CheckKey(entry.key);
        WarningHoles holes;
        if (check.flaw == KeyFlaw::Known) {
            const SettingsEntry*& first = firstOfKey[check.meant - SettingKeys];
            if (first == nullptr) {
                first = &entry;
            } else {
                holes.key = std::string(entry.key);
                holes.more[0] = std::to_string(first->lineNumber);
                holes.value = Printable(first->value);
                describer.Add(entry.lineNumber, WarningId::KeyGivenAgain, holes);
            }
            continue;
        }
        // A key cut short at the end of the file is said once, as the unfinished line.
        if (&entry == describer.facts.unfinished) continue;
        if (check.byteOrderMark) {
            const std::string_view rest = entry.key.substr(ByteOrderMark.size());
            holes.key = Printable(rest);
            describer.Add(entry.lineNumber,
                          rest.empty() ? WarningId::ByteOrderMarkBeforeComment
                                       : WarningId::ByteOrderMarkHidesKey,
                          holes);
            continue;
        }
        holes.key = Printable(entry.key);
        const bool hidden = check.flaw == KeyFlaw::ControlByte || check.flaw == KeyFlaw::OddCharacters;
        if (check.controlBytes && describer.facts.crOnlyLines && check.flaw != KeyFlaw::ControlByte) {
            // Said for the whole file.
        } else if (hidden) {
            holes.value = holes.key;
            holes.key = check.meant->key;
            holes.reason = check.flaw == KeyFlaw::ControlByte ? ControlByteName(entry.key)
                                                              : OddCharacters(entry.key);
            describer.Add(entry.lineNumber, WarningId::KeyHidesKnownKey, holes);
        } else if (check.flaw == KeyFlaw::Empty) {
            describer.Add(entry.lineNumber, WarningId::LineWithoutKey, {});
        } else if (check.flaw == KeyFlaw::Section) {
            describer.Add(entry.lineNumber, WarningId::Section, holes);
        } else {
            if (const std::string odd = OddCharacters(entry.key); !odd.empty())
                holes.more[0] = " (it holds " + odd + ")";
            if (check.flaw == KeyFlaw::WrongCase) holes.more[1] = " (keys are case-sensitive)";
            if (check.meant != nullptr)
                holes.more[2] = std::string("; did you mean \"") + check.meant->key + "\"?";
            describer.Add(entry.lineNumber, WarningId::UnknownKey, holes);
        }
    }
}

// Whether the plug-in will be active, and if not, the likeliest reason.
void Verdict(Describer& describer, const ParsedSettings& parsed) {
    SettingsDescription& description = describer.description;
    const SettingKey& enable = SettingKeyOf(&SettingsRecord::bEnable);
    const SettingsEntry& entry = EntryFor(parsed.file, enable.key);
    description.active = parsed.record.bEnable;
    if (description.active) {
        description.verdict = "active: " + std::string(enable.key) + " is on (line " +
                              std::to_string(entry.lineNumber) +
                              "), so the camera plug-in installs its parts in game version 1.0";
        return;
    }
    std::string why;
    if (!entry.missing && entry.value.empty())
        why = "line " + std::to_string(entry.lineNumber) + " gives " + enable.key + " no value";
    else if (!entry.missing)
        why = "line " + std::to_string(entry.lineNumber) + " reads `" + enable.key + " = " +
              Printable(entry.value) + "`";
    for (const SettingsEntry& near : parsed.file.entries) {
        if (!why.empty()) break;
        const KeyCheck check = CheckKey(near.key);
        if (check.meant != &enable) continue;
        const std::string line =
            "line " + std::to_string(near.lineNumber) + " reads `" + Printable(near.key) + "`";
        switch (check.flaw) {
            case KeyFlaw::ByteOrderMark:
                why = line + ": the byte-order mark at the start of the file hides the key";
                break;
            case KeyFlaw::ControlByte: why = line + ", whose key holds " + ControlByteName(near.key); break;
            case KeyFlaw::OddCharacters: why = line + ", whose key holds " + OddCharacters(near.key); break;
            case KeyFlaw::WrongCase: why = line + ", keys are case-sensitive"; break;
            case KeyFlaw::Typo: why = line + ", which is not " + enable.key; break;
            default: break;
        }
    }
    const std::string_view ignored = std::string_view(parsed.text).substr(describer.facts.ctrlZ);
    if (why.empty() && ignored.find(enable.key) != std::string_view::npos)
        why = std::string(enable.key) + " stands only in the part of the file the plug-in ignores";
    if (why.empty() && parsed.file.entries.empty()) why = "the file holds no settings";
    if (why.empty()) why = "the key is missing";
    description.verdict = InactiveVerdict(why);
}

// One warning for each text, however many lines give it.
void FoldRepeats(std::vector<SettingsWarning>& warnings) {
    std::vector<SettingsWarning> folded;
    std::vector<std::vector<int>> moreLines;
    std::map<std::string, size_t> first;
    for (SettingsWarning& warning : warnings) {
        const auto [at, added] = first.try_emplace(warning.text, folded.size());
        if (added) {
            folded.push_back(std::move(warning));
            moreLines.emplace_back();
        } else {
            moreLines[at->second].push_back(warning.line);
        }
    }
    for (size_t i = 0; i < folded.size(); ++i) {
        const std::vector<int>& more = moreLines[i];
        if (more.empty()) continue;
        std::string text = " (and " + Grouped(more.size()) + " more line" +
                           (more.size() == 1 ? "" : "s") + " like it";
        if (more.size() <= 5 && more.front() > 0) {
            text += ": ";
            for (size_t j = 0; j < more.size(); ++j)
                text += (j == 0 ? "" : ", ") + std::to_string(more[j]);
        }
        folded[i].text += text + ")";
    }
    warnings = std::move(folded);
}

}  // namespace

bool LooksLikeUtf16(std::string_view text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                             (text[0] == '\xFE' && text[1] == '\xFF')))
        return true;
    const size_t sample = std::min<size_t>(text.size(), 4096) & ~size_t(1);
    if (sample < 4) return false;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < sample; i += 2) {
        evenZeros += text[i] == '\0';
        oddZeros += text[i + 1] == '\0';
    }
    return std::max(evenZeros, oddZeros) * 10 >= (sample / 2) * 4;
}

bool IsSettingsFileLookAlike(std::string_view name) {
    for (const char* lookAlike : SettingsFileLookAlikes)
        if (Lower(name) == lookAlike) return true;
    return false;
}

SettingsWarning SettingsFileLookAlikeWarning(const std::string& path, bool iniBeside) {
    const size_t nameStart = path.find_last_of("/\\") + 1;  // 0 without a folder
    const std::string name = Lower(path.substr(nameStart));
    WarningHoles holes;
    holes.more[0] = path;
    holes.more[1] = path.substr(0, nameStart) + "iii_kelvora.ini";
    holes.more[2] = name == SettingsFileLookAlikes[0] ? "Notepad added \".txt\" to the name"
                    : name == SettingsFileLookAlikes[1] ? "\".ini\" stands twice in the name"
                                                        : "it was saved as a text file (.txt)";
    if (iniBeside)
        holes.reason = "; " + holes.more[1] + " lies beside it too: make sure your settings are "
                       "in that one, and delete the other";
    return {0, WarningId::IniSavedWithTxt, WarningText(WarningId::IniSavedWithTxt, holes)};
}

SettingDescription ModelIdsRow(const SettingsDescription& description) {
    std::string models;
    int firstLine = 0, lastLine = 0;
    const SettingDescription* first = nullptr;
    for (int i = 0; i < SettingKeyCount; ++i) {
        if (SettingKeys[i].kind != SettingKind::Int) continue;
        const SettingDescription& setting = description.settings[size_t(i)];
        if (first == nullptr) first = &setting;
        if (setting.line > 0) {
            if (firstLine == 0) firstLine = setting.line;
            lastLine = std::max(lastLine, setting.line);
        }
        if (setting.value != "1")
            models += (models.empty() ? ", except " : ", ") + std::string(setting.key) + " = " +
                      setting.value + " (" + setting.source + ")";
    }
    const std::string source = firstLine == 0          ? first->source
                               : firstLine == lastLine ? "line " + std::to_string(firstLine)
                                                       : "lines " + std::to_string(firstLine) +
                                                             " to " + std::to_string(lastLine);
    return {"ModelID0 to ModelID20", "1", firstLine, source + models, ""};
}

std::string InactiveVerdict(std::string_view why) {
    return "inactive: " + std::string(SettingKeyOf(&SettingsRecord::bEnable).key) +
           " is not on (" + std::string(why) + ")";
}

std::string FormatSettingsWarning(const SettingsWarning& warning) {
    return warning.line > 0 ? "line " + std::to_string(warning.line) + ": " + warning.text
                            : warning.text;
}

SettingsDescription DescribeSettings(const ParsedSettings& parsed) {
    Describer describer;
    describer.facts = FactsOf(parsed);
    const bool readable = !describer.facts.utf16;
    if (readable) {
        WholeFile(describer, parsed);
        NulBytes(describer, parsed);
        StrayLines(describer, parsed.file);
    } else {
        describer.Add(0, WarningId::Utf16File, {});
    }
    describer.Settings(parsed.file, parsed.record, readable);
    if (readable) {
        Verdict(describer, parsed);
    } else {
        describer.description.active = false;
        describer.description.verdict =
            InactiveVerdict("the file is saved as UTF-16, which the plug-in cannot read");
    }
    auto byLine = [](const SettingsWarning& a, const SettingsWarning& b) { return a.line < b.line; };
    SettingsDescription& description = describer.description;
    std::stable_sort(description.warnings.begin(), description.warnings.end(), byLine);
    std::stable_sort(description.notes.begin(), description.notes.end(), byLine);
    FoldRepeats(description.warnings);
    return std::move(description);
}

SettingsDescription DescribeSettings(std::string_view text) {
    return DescribeSettings(ParseSettings(std::string(text)));
}

SettingsDescription DescribeMissingSettings() {
    const ParsedSettings parsed = ParseSettings(std::string());
    Describer describer;
    describer.Settings(parsed.file, parsed.record, false);
    describer.description.active = false;
    describer.description.verdict = InactiveVerdict("there is no settings file");
    describer.Add(0, WarningId::NoFile, {});
    return std::move(describer.description);
}
