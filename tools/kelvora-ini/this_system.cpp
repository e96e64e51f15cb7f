// The inspector's view of the system it runs on: where the program lies, which files exist,
// and whether the console window is its own.
#include "tools/kelvora-ini/ini_report.h"

#include <iostream>
#include <string>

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
    // A terminal outlives the program: nothing to wait for.
    system.ownsConsole = false;
    system.waitForEnter = [] {};
    return system;
}
#endif
