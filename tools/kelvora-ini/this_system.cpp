// The inspector's view of the system it runs on: where the program lies, which files exist,
// and whether the console window is its own.
#include "tools/kelvora-ini/ini_report.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// At most limit bytes of a file, with the C runtime's own calls (both builds).
std::optional<std::string> ReadWithLimit(const std::string& path, size_t limit) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    size_t count;
    while (bytes.size() < limit && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, std::min(count, limit - bytes.size()));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

InspectorSystem ThisSystem() {
    InspectorSystem system;
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    system.programFolder = folder.substr(0, folder.find_last_of("\\/") + 1);
    system.separator = '\\';
    system.isFile = [](const std::string& file) {
        const DWORD attributes = GetFileAttributesA(file.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    system.isFolder = [](const std::string& path) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    system.listFolder = [](const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    };
    system.readFile = ReadWithLimit;
    // A console that only this process uses was made for it (Explorer starts a console
    // program with a new console) and closes with it; from cmd or PowerShell the shell shares
    // it. Without a console to read Enter from there is nothing to wait for.
    DWORD processes[2];
    DWORD mode = 0;
    system.ownsConsole = GetConsoleProcessList(processes, 2) == 1 &&
                         GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
                         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    system.waitForEnter = [] {
        std::string line;
        std::getline(std::cin, line);
    };
    return system;
}

#else
#include <filesystem>

InspectorSystem ThisSystem() {
    InspectorSystem system;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    system.programFolder = error ? std::string() : program.parent_path().string() + "/";
    system.separator = '/';
    system.isFile = [](const std::string& file) {
        std::error_code ignored;
        return std::filesystem::is_regular_file(file, ignored);
    };
    system.isFolder = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::is_directory(path, ignored);
    };
    system.listFolder = [](const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
        return names;
    };
    system.readFile = ReadWithLimit;
    // A terminal outlives the program: nothing to wait for.
    system.ownsConsole = false;
    system.waitForEnter = [] {};
    return system;
}
#endif
