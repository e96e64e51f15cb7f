// Reading a plug-in's start-up report in the tests: its lines, the site lines in it, and a
// host whose code bytes are not all zero, so that "before" and "after" differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::report {

// The file's bytes (path in UTF-8); nullopt when there is no such file.
std::optional<std::string> ReadFileBytes(const std::string& path);

// The report's lines, checked to be plain printable ASCII ending in CR LF each.
std::vector<std::string> ReportLines(const std::string& text);

// One line of the report that describes a written site.
struct SiteLine {
    uint32_t address;
    std::vector<uint8_t> before;  // empty when the report says "unreadable"
    std::vector<uint8_t> after;   // empty when the report says "not written"
    uint32_t size;                // from the bytes shown, or the "N bytes:" count
    std::string rest;             // what follows the bytes (notes, holder)
    std::string line;
};
// Parses one site ("0x459A7C  E8 .. -> E8 .. notes"), leading blanks allowed.
std::optional<SiteLine> ParseSiteLine(const std::string& line);
// Every site in the report's lines (two short ones may share a line).
std::vector<SiteLine> SiteLines(const std::vector<std::string>& lines);

// Fills the host's code range with bytes that are never a CALL or JMP opcode, so that each
// site shows what it held before; call before placing doubles or signatures.
void FillHostCodeWithPattern();

// A program's run with its output (stdout and stderr together) caught in a pipe, so that it
// has no console of its own; status 99 when it did not end within two minutes.
struct ProgramRun {
    unsigned long status;
    std::string output;
};
ProgramRun RunProgram(const std::string& command);
// The settings inspector's output with the lines it wrapped (continued on the next, indented
// by four) joined again.
std::string Unwrapped(std::string output);

// A folder in the temporary folder whose name the system's code page cannot spell
// (Cyrillic letters under a Western code page), removed with the object.
struct UnspellableFolder {
    std::string path;  // UTF-8, ending in a backslash
    std::wstring widePath;
    // Nothing when the code page can spell the name.
    static std::optional<UnspellableFolder> Make();
    UnspellableFolder(const UnspellableFolder&) = delete;
    UnspellableFolder(UnspellableFolder&&) = default;
    ~UnspellableFolder();

private:
    UnspellableFolder() = default;
};

// The lines that begin with prefix.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix);

}  // namespace sim::report
