#include "tests/report/report_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <regex>

#include "simulated_host/host_memory.h"
#include "simulated_host/windows_seam.h"

namespace sim::report {

ProgramRun RunProgram(const std::string& command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line = command;
    ProgramRun run{99, {}};
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    EXPECT_TRUE(started) << command;
    CloseHandle(write);
    // Read until the program has ended and the pipe is empty, not until the pipe closes: a
    // process Wine starts meanwhile may inherit the pipe and keep it open (seen under
    // qemu-i386 emulation).
    char buffer[4096];
    DWORD count = 0;
    bool ended = false;
    const DWORD begin = GetTickCount();
    while (started) {
        DWORD available = 0;
        if (!PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
        if (available > 0) {
            if (!ReadFile(read, buffer, sizeof buffer, &count, nullptr) || count == 0) break;
            run.output.append(buffer, count);
            continue;
        }
        if (ended || GetTickCount() - begin > 120000) break;
        ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    }
    CloseHandle(read);
    if (!started) return run;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
        DWORD status = 99;
        GetExitCodeProcess(process.hProcess, &status);
        run.status = status;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::FILE* file = _wfopen(Wide(path).c_str(), L"rb");
    if (file == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

std::vector<std::string> ReportLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the report's last line has no CR LF: " << text.substr(start);
            break;
        }
        std::string line = text.substr(start, end - start);
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7E) {
                ADD_FAILURE() << "byte 0x" << std::hex << int(c) << " in the line: " << line;
                break;
            }
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

namespace {

std::vector<uint8_t> HexList(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 3)
        bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

std::optional<SiteLine> ParseSiteLine(const std::string& line) {
    static const std::regex site(
        R"(^ *0x([0-9A-F]{6})  (?:(\d+) bytes: )?([0-9A-F]{2}(?: [0-9A-F]{2})*|unreadable))"
        R"((?: \.\.\.)? -> ([0-9A-F]{2}(?: [0-9A-F]{2})*|not written)(?: \.\.\.)?(.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, site)) return std::nullopt;
    SiteLine parsed;
    parsed.line = line;
    parsed.address = uint32_t(std::stoul(match[1], nullptr, 16));
    const std::string before = match[3], after = match[4];
    if (before != "unreadable") parsed.before = HexList(before);
    if (after != "not written") parsed.after = HexList(after);
    parsed.size = match[2].matched ? uint32_t(std::stoul(match[2]))
                                   : uint32_t(std::max(parsed.before.size(), parsed.after.size()));
    parsed.rest = match[5];
    return parsed;
}

std::vector<SiteLine> SiteLines(const std::vector<std::string>& lines) {
    // Short sites stand two to a line, three blanks or more apart.
    static const std::regex between(" {3,}(?=0x[0-9A-F]{6}  )");
    std::vector<SiteLine> sites;
    for (const std::string& line : lines) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const std::string items = line.substr(first);
        for (std::sregex_token_iterator item(items.begin(), items.end(), between, -1), end;
             item != end; ++item)
            if (auto site = ParseSiteLine(*item)) sites.push_back(*site);
    }
    return sites;
}

void FillHostCodeWithPattern() {
    for (uint32_t address = 0x42B000; address < 0x620000; ++address)
        At<uint8_t>(address) = uint8_t(0x10 + address % 0x60);
}

std::optional<UnspellableFolder> UnspellableFolder::Make() {
    // Russian for "Games".
    const std::wstring name = L"\u0418\u0433\u0440\u044B";
    BOOL unspellable = FALSE;
    char narrow[32];
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr,
                        &unspellable);
    if (!unspellable) return std::nullopt;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    UnspellableFolder folder;
    folder.widePath = temp + name + L"\\";
    folder.path = Utf8(folder.widePath);
    CreateDirectoryW(folder.widePath.c_str(), nullptr);
    return folder;
}

UnspellableFolder::~UnspellableFolder() {
    if (!widePath.empty()) RemoveDirectoryW(widePath.c_str());
}

std::string Unwrapped(std::string output) {
    for (const std::string wrap : {"\r\n    ", "\n    "})
        for (size_t at; (at = output.find(wrap)) != std::string::npos;)
            output.replace(at, wrap.size(), " ");
    return output;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

}  // namespace sim::report
