// The shape of the built plug-ins, read from their files: 32-bit DLLs that export nothing
// and import only from KERNEL32, USER32 and msvcrt (no runtime DLL a player lacks), and
// exactly the functions listed here, so that none from a newer Windows slips in. Every
// Windows file a player gets carries no debug sections and no link time, and the checksum
// of its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct PeFile {
    std::vector<uint8_t> bytes;

    template <class T>
    T At(size_t offset) const {
        T value{};
        if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, &bytes[offset], sizeof(T));
        return value;
    }
    size_t header() const { return At<uint32_t>(0x3C); }
    size_t optionalHeader() const { return header() + 24; }
    uint16_t machine() const { return At<uint16_t>(header() + 4); }
    uint16_t characteristics() const { return At<uint16_t>(header() + 22); }
    uint16_t magic() const { return At<uint16_t>(optionalHeader()); }
    uint32_t directoryRva(int index) const { return At<uint32_t>(optionalHeader() + 96 + 8 * index); }
    uint32_t directorySize(int index) const {
        return At<uint32_t>(optionalHeader() + 96 + 8 * index + 4);
    }
    uint32_t linkTime() const { return At<uint32_t>(header() + 8); }
    size_t checksumOffset() const { return optionalHeader() + 64; }

    // Section names; a name longer than eight characters is "/N", the offset of the name in
    // the string table that follows the symbol table.
    std::vector<std::string> SectionNames() const {
        std::vector<std::string> names;
        const size_t sections = optionalHeader() + At<uint16_t>(header() + 20);
        const size_t strings = At<uint32_t>(header() + 12) + 18 * size_t(At<uint32_t>(header() + 16));
        for (uint16_t i = 0; i < At<uint16_t>(header() + 6); ++i) {
            std::string name;
            for (size_t c = sections + 40 * i; c < sections + 40 * i + 8 && bytes[c] != 0; ++c)
                name += char(bytes[c]);
            if (name.size() > 1 && name[0] == '/' && At<uint32_t>(header() + 12) != 0) {
                const size_t at = strings + std::stoul(name.substr(1));
                name.clear();
                for (size_t c = at; c < bytes.size() && bytes[c] != 0; ++c) name += char(bytes[c]);
            }
            names.push_back(name);
        }
        return names;
    }

    // File offset of a relative virtual address, through the section table.
    size_t Offset(uint32_t rva) const {
        const size_t sections = optionalHeader() + At<uint16_t>(header() + 20);
        const uint16_t count = At<uint16_t>(header() + 6);
        for (uint16_t i = 0; i < count; ++i) {
            const size_t s = sections + 40 * i;
            const uint32_t va = At<uint32_t>(s + 12), size = At<uint32_t>(s + 8);
            const uint32_t raw = At<uint32_t>(s + 20);
            if (rva >= va && rva < va + std::max(size, At<uint32_t>(s + 16))) return raw + (rva - va);
        }
        return bytes.size();
    }
    std::string String(uint32_t rva) const {
        std::string text;
        for (size_t i = Offset(rva); i < bytes.size() && bytes[i] != 0; ++i) text += char(bytes[i]);
        return text;
    }

    // DLL name -> imported function names.
    std::vector<std::pair<std::string, std::vector<std::string>>> Imports() const {
        std::vector<std::pair<std::string, std::vector<std::string>>> imports;
        for (size_t d = Offset(directoryRva(1)); At<uint32_t>(d + 12) != 0; d += 20) {
            std::vector<std::string> names;
            uint32_t thunk = At<uint32_t>(d) ? At<uint32_t>(d) : At<uint32_t>(d + 16);
            for (size_t t = Offset(thunk); At<uint32_t>(t) != 0; t += 4) {
                const uint32_t entry = At<uint32_t>(t);
                names.push_back(entry & 0x80000000u ? "#" + std::to_string(entry & 0xFFFF)
                                                    : String(entry + 2));
            }
            imports.emplace_back(String(At<uint32_t>(d + 12)), names);
        }
        return imports;
    }
};

// The image checksum as Windows computes it: the file's 16-bit words summed with the carries
// folded back in, the checksum field itself counted as zero, plus the file's length.
uint32_t ImageChecksum(const PeFile& pe) {
    uint32_t sum = 0;
    for (size_t i = 0; i < pe.bytes.size(); i += 2) {
        if (i == pe.checksumOffset() || i == pe.checksumOffset() + 2) continue;
        sum += pe.bytes[i] | (i + 1 < pe.bytes.size() ? pe.bytes[i + 1] << 8 : 0);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return sum + uint32_t(pe.bytes.size());
}

PeFile Read(const std::string& name) {
    std::ifstream file(std::string(KELVORA_DIST_DIR) + "/" + name, std::ios::binary);
    return {std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {})};
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class DllShape : public testing::TestWithParam<const char*> {};

TEST_P(DllShape, IsA32BitDllThatExportsNothingAndImportsOnlyWindowsAndMsvcrt) {
    const PeFile pe = Read(GetParam());
    ASSERT_GT(pe.bytes.size(), 0x400u) << GetParam() << " not built";
    ASSERT_EQ(pe.At<uint32_t>(pe.header()), 0x00004550u);  // "PE\0\0"
    EXPECT_EQ(pe.machine(), 0x14C);                         // i386
    EXPECT_EQ(pe.magic(), 0x10B);                           // PE32
    EXPECT_TRUE(pe.characteristics() & 0x2000);             // a DLL
    // The linker always writes an export directory for a DLL; it must list nothing.
    if (pe.directorySize(0) != 0) {
        const size_t exports = pe.Offset(pe.directoryRva(0));
        EXPECT_EQ(pe.At<uint32_t>(exports + 20), 0u) << "exported functions";
        EXPECT_EQ(pe.At<uint32_t>(exports + 24), 0u) << "exported names";
    }

    const std::set<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "MSVCRT.DLL"};
    // Neither plug-in starts a thread (that none starts is also checked at run time, in the
    // simulated host).
    const std::set<std::string> threadStarters = {"CreateThread", "CreateRemoteThread",
                                                  "_beginthreadex", "_beginthread"};
    const auto imports = pe.Imports();
    EXPECT_FALSE(imports.empty());
    for (const auto& [dll, functions] : imports) {
        EXPECT_TRUE(allowed.count(Upper(dll))) << GetParam() << " imports from " << dll;
        for (const std::string& function : functions)
            EXPECT_FALSE(threadStarters.count(function)) << GetParam() << " imports " << function;
    }
}

// Functions by DLL (upper case), of the two plug-ins and the settings inspector. The player
// guide and the README promise Windows XP SP3 or later: every function below is in Windows
// XP SP3's kernel32, user32 and msvcrt. Before adding a new one, look up its minimum Windows
// version in Microsoft's documentation; if it is newer than XP SP3, the stated requirement
// must change with it.
using ImportList = std::map<std::string, std::set<std::string>>;

const std::map<std::string, ImportList> ExpectedImports = {
    {"iii_kelvora.asi",
     {{"KERNEL32.DLL",
       {"CloseHandle", "CreateFileW", "DeleteCriticalSection", "EnterCriticalSection",
        "FindClose", "FindFirstFileW", "FindNextFileW", "FindResourceW", "FreeLibrary",
        "GetFileAttributesExW", "GetFileAttributesW", "GetFileSizeEx", "GetLastError",
        "GetLocalTime", "GetModuleFileNameW", "GetModuleHandleA", "GetModuleHandleExA",
        "GetModuleHandleW", "GetProcAddress", "GetTickCount", "InitializeCriticalSection",
        "IsDBCSLeadByteEx", "LeaveCriticalSection", "LoadLibraryA", "LoadResource",
        "LockResource", "MultiByteToWideChar", "ReadFile", "SizeofResource", "Sleep",
        "TlsGetValue", "VirtualProtect", "VirtualQuery", "WideCharToMultiByte", "WriteFile"}},
      {"MSVCRT.DLL",
       {"__mb_cur_max", "_amsg_exit", "_errno", "_initterm", "_iob", "_lock", "_unlock",
        "_vsnprintf", "abort", "atoi", "calloc", "fputc", "fread", "free", "fwrite",
        "localeconv", "malloc", "memchr", "memcmp", "memcpy",
        "memmove", "memset", "realloc", "setlocale", "strchr", "strcmp", "strerror", "strlen",
        "strncmp", "vfprintf", "wcscat", "wcscpy", "wcslen", "wcsrchr"}},
      {"USER32.DLL", {"GetKeyState", "MessageBoxA"}}}},
    {"gps.asi",
     {{"KERNEL32.DLL",
       {"CloseHandle", "CreateFileW", "DeleteCriticalSection", "EnterCriticalSection",
        "FindClose", "FindFirstFileW", "FindNextFileW", "FindResourceW", "FreeLibrary",
        "GetLastError", "GetLocalTime", "GetModuleFileNameW", "GetModuleHandleA",
        "GetModuleHandleExA", "GetModuleHandleW", "GetProcAddress", "InitializeCriticalSection",
        "LeaveCriticalSection", "LoadLibraryA", "LoadResource", "LockResource",
        "SizeofResource", "Sleep", "TlsGetValue", "VirtualProtect", "VirtualQuery",
        "WriteFile"}},
      {"MSVCRT.DLL",
       {"_amsg_exit", "_initterm", "_iob", "_lock", "_unlock", "_vsnprintf", "abort", "calloc",
        "free", "fwrite", "memcmp", "memcpy", "memmove", "memset", "realloc", "strcmp",
        "strlen", "strncmp", "vfprintf", "wcscat", "wcscpy", "wcslen", "wcsrchr"}},
      {"USER32.DLL", {"GetKeyState", "MessageBoxA"}}}},
    {"kelvora-ini.exe",
     {{"KERNEL32.DLL",
       {"CloseHandle", "CreateSemaphoreW", "DeleteCriticalSection", "EnterCriticalSection",
        "FindClose", "FindFirstFileA", "FindNextFileA", "FormatMessageA", "FreeLibrary",
        "GetConsoleMode", "GetConsoleProcessList",
        "GetCurrentThreadId", "GetFileAttributesA", "GetLastError", "GetModuleFileNameA",
        "GetModuleHandleA", "GetModuleHandleW", "GetProcAddress", "GetStartupInfoA",
        "GetStdHandle",
        "InitializeCriticalSection", "IsDBCSLeadByteEx", "LeaveCriticalSection",
        "LoadLibraryA", "LoadLibraryW", "LocalFree", "MultiByteToWideChar", "ReleaseSemaphore",
        "SetLastError", "SetUnhandledExceptionFilter", "Sleep", "TlsAlloc", "TlsFree",
        "TlsGetValue", "TlsSetValue", "VirtualProtect", "VirtualQuery", "WaitForSingleObject",
        "WideCharToMultiByte"}},
      {"MSVCRT.DLL",
       {"__getmainargs", "__initenv", "__mb_cur_max", "__p__acmdln", "__p__commode",
        "__p__fmode", "__set_app_type", "__setusermatherr", "_amsg_exit", "_cexit", "_close",
        "_errno", "_fdopen", "_filelengthi64", "_fileno", "_fstat64", "_initterm", "_iob",
        "_lseeki64", "_onexit", "_read", "_wfopen", "_write", "abort", "atoi", "calloc", "exit",
        "fclose", "ferror", "fflush", "fgetpos", "fopen", "fprintf", "fputc", "fputs", "fread",
        "free", "fsetpos", "fwrite", "getc", "getwc", "iswctype", "localeconv", "malloc",
        "memchr", "memcmp", "memcpy", "memmove", "memset", "putc", "putwc", "realloc",
        "setlocale", "setvbuf", "signal", "strchr", "strcmp", "strcoll", "strerror", "strftime",
        "strlen", "strncmp", "strxfrm", "towlower", "towupper", "ungetc", "ungetwc",
        "vfprintf", "wcscoll", "wcsftime", "wcslen", "wcsxfrm"}}}},
};

class ImportListOf : public testing::TestWithParam<const char*> {};

TEST_P(ImportListOf, ImportsExactlyTheListedFunctions) {
    const PeFile pe = Read(GetParam());
    ASSERT_GT(pe.bytes.size(), 0x400u) << GetParam() << " not built";
    ImportList imported;
    for (const auto& [dll, functions] : pe.Imports())
        imported[Upper(dll)].insert(functions.begin(), functions.end());
    const ImportList& expected = ExpectedImports.at(GetParam());
    for (const auto& [dll, functions] : imported)
        for (const std::string& function : functions)
            if (!expected.count(dll) || !expected.at(dll).count(function))
                ADD_FAILURE() << GetParam() << " imports " << dll << " " << function
                              << ", which is not listed: check the oldest Windows that has it";
    for (const auto& [dll, functions] : expected)
        for (const std::string& function : functions)
            if (!imported.count(dll) || !imported.at(dll).count(function))
                ADD_FAILURE() << GetParam() << " no longer imports " << dll << " " << function
                              << ": take it off the list (and any requirement it brought)";
}

class ShippedFile : public testing::TestWithParam<const char*> {};

// The static runtime brings debug sections (with the paths it was built in) that players have
// no use for; a link time would make every build's bytes differ.
TEST_P(ShippedFile, HasNoDebugSectionsNoLinkTimeAndTheChecksumOfItsBytes) {
    const PeFile pe = Read(GetParam());
    ASSERT_GT(pe.bytes.size(), 0x400u) << GetParam() << " not built";
    for (const std::string& name : pe.SectionNames())
        EXPECT_NE(name.rfind(".debug", 0), 0u) << GetParam() << " has the section " << name;
    EXPECT_EQ(pe.At<uint32_t>(pe.header() + 12), 0u) << GetParam() << " has a symbol table";
    EXPECT_EQ(pe.directorySize(6), 0u) << GetParam() << " has a debug directory";
    EXPECT_EQ(pe.linkTime(), 0u) << GetParam() << ": link time in the file header";
    if (pe.directorySize(0) != 0)
        EXPECT_EQ(pe.At<uint32_t>(pe.Offset(pe.directoryRva(0)) + 4), 0u)
            << GetParam() << ": link time in the export directory";
    EXPECT_EQ(pe.At<uint32_t>(pe.checksumOffset()), ImageChecksum(pe)) << GetParam();
}

// The camera plug-in reads its numbers, and ends on the errors the C++ library would throw,
// without the library's stream, locale and exception code, which made up most of its 1.2 MB.
TEST(PluginSize, CameraPluginIsAtMost200KB) {
    const PeFile pe = Read("iii_kelvora.asi");
    ASSERT_GT(pe.bytes.size(), 0x400u) << "iii_kelvora.asi not built";
    EXPECT_LE(pe.bytes.size(), 200u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Plugins, DllShape, testing::Values("iii_kelvora.asi", "gps.asi"));
INSTANTIATE_TEST_SUITE_P(WindowsFiles, ImportListOf,
                         testing::Values("iii_kelvora.asi", "gps.asi", "kelvora-ini.exe"));
INSTANTIATE_TEST_SUITE_P(WindowsFiles, ShippedFile,
                         testing::Values("iii_kelvora.asi", "gps.asi", "kelvora-ini.exe"));

}  // namespace
