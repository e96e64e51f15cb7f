/*
 * Scans a game folder and its scripts subfolder, sorts their files into the settings file, the
 * plug-in, look-alike settings names and other plug-in copies, and reads gta3.exe to tell its
 * version. LookAtGameFolder fills a GameLayout whose paths are relative to root, and
 * LookAlikeWarnings turns that layout into warnings, so it needs a layout already scanned.
 * GameCheck stands apart: it finds each plug-in's build signature by mapping virtual addresses to
 * file offsets through the executable's section table.
 */
#include "tools/kelvora-ini/game_folder.h"

#include <cstring>

#include "camera_plugin/host/build_signatures.h"
#include "common/game_versions.h"
#include "common/version_identity.h"
#include "route_guide/build_signature.h"

namespace {

// Only ASCII A to Z are changed, with no locale, so other bytes pass through as they are.
std::string Lower(std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The plug-in's file as released, and its settings file.
constexpr const char* PluginName = "iii_kelvora.asi";
constexpr const char* IniName = "iii_kelvora.ini";

// A little-endian word or dword of the file at offset, when it lies in the file. The offsets
// come from the file itself: compared without adding to them, so that none can wrap.
template <class Value>
bool ValueAt(const std::string& bytes, uint64_t offset, Value& value) {
    // Testing offset against the size first keeps size - offset from wrapping: with 100 bytes and
    // offset 98, a dword fails because 2 < 4.
    if (offset > bytes.size() || bytes.size() - offset < sizeof value) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return true;
}
bool DwordAt(const std::string& bytes, uint64_t offset, uint32_t& value) {
    return ValueAt(bytes, offset, value);
}

// The file offset of a virtual address of a 32-bit Windows executable's image, through its
// section table; false when no section's bytes on disk hold it.
bool FileOffsetOf(const std::string& exe, uint32_t address, uint64_t& offset) {
    uint32_t header = 0, signature = 0, imageBase = 0;
    // e_lfanew at 0x3C gives the PE header, and its first dword must be the PE signature before
    // any other field is read.
    if (!DwordAt(exe, 0x3C, header) || !DwordAt(exe, header, signature) || signature != 0x4550)
        return false;
    // In the PE32 layout the section count is at +6, the optional header's size at +20, and the
    // image base 28 bytes into the optional header, which starts at +24.
    uint16_t sections = 0, optionalSize = 0;
    if (!ValueAt(exe, uint64_t(header) + 6, sections) ||
        !ValueAt(exe, uint64_t(header) + 20, optionalSize) ||
        !DwordAt(exe, uint64_t(header) + 24 + 28, imageBase))
        return false;
    // Unsigned subtraction: an address below the image base wraps to a large value.
    const uint32_t rva = address - imageBase;
    for (uint16_t i = 0; i < sections; ++i) {
        // Section headers are 40 bytes each and follow the optional header: with header 0x80 and
        // optionalSize 224, section 1 starts at 128 + 24 + 224 + 40 = 416.
        const uint64_t at = uint64_t(header) + 24 + optionalSize + 40u * i;
        uint32_t virtualAddress = 0, rawSize = 0, rawOffset = 0;
        if (!DwordAt(exe, at + 12, virtualAddress) || !DwordAt(exe, at + 16, rawSize) ||
            !DwordAt(exe, at + 20, rawOffset))
            return false;
        // All four bytes must lie in the section's raw data: with virtualAddress 0x1000 and
        // rawSize 0x200, rva 0x11FD fails, since 0x1FD + 4 > 0x200.
        if (rva >= virtualAddress && uint64_t(rva - virtualAddress) + 4 <= rawSize) {
            offset = uint64_t(rawOffset) + (rva - virtualAddress);
            return true;
        }
    }
    return false;
}

bool SignatureAt(const std::string& exe, uint32_t address, uint32_t& value) {
    uint64_t offset = 0;
    return FileOffsetOf(exe, address, offset) && DwordAt(exe, offset, value);
}

}  // namespace

std::string FolderOf(const std::string& path, char separator) {
    // Either '/' or the given separator ends the folder, and the separator is kept: "a/b.ini"
    // gives "a/".
    const size_t end = path.find_last_of(std::string("/") + separator);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string NameOf(const std::string& path) {
    const size_t end = path.find_last_of("/\\");
    return end == std::string::npos ? path : path.substr(end + 1);
}

std::string IniNameFor(const std::string& name) {
    return IsSettingsFileLookAlike(name) ? IniName : std::string();
}

bool IsCameraPluginFile(const InspectorSystem& system, const std::string& path) {
    // A file that is too large or cannot be read gives no bytes and counts as not the plug-in.
    constexpr size_t Largest = size_t(16) << 20;
    const std::optional<std::string> bytes = system.readFile(path, Largest);
    return bytes && NamesOriginalFile(bytes->data(), bytes->size(), PluginName);
}

GameLayout LookAtGameFolder(const InspectorSystem& system, const std::string& root) {
    GameLayout layout;
    layout.root = root;
    // The game folder's entry stays empty, so root + subfolder[InGameFolder] is root itself.
    layout.subfolder[InScripts] = std::string("scripts") + system.separator;
    // Scripts is scanned first, so a copy found there comes first and is the one taken as the
    // renamed plug-in below.
    for (int i = 0; i < 2; ++i) {
        const std::string folder = root + layout.subfolder[i];
        for (const std::string& name : system.listFolder(folder)) {
            const std::string lower = Lower(name);
            // Exact names are matched case-insensitively; a .asi file's contents are read only
            // when no earlier branch matched it.
            if (lower == IniName) layout.ini[i] = true;
            else if (lower == PluginName) layout.plugin[i] = true;
            else if (!IniNameFor(name).empty()) layout.twins.push_back(layout.subfolder[i] + name);
            else if (EndsWith(lower, ".asi") && IsCameraPluginFile(system, folder + name))
                layout.copies.push_back(layout.subfolder[i] + name);
        }
    }
    // A copy renamed where no iii_kelvora.asi lies is that folder's plug-in (it reads the
    // iii_kelvora.ini beside it all the same); the copies beyond the first are second ones.
    if (!layout.plugin[InScripts] && !layout.plugin[InGameFolder] && !layout.copies.empty()) {
        const std::string& first = layout.copies.front();
        // Paths are relative to root, so a path longer than its bare name carries the scripts
        // prefix.
        layout.plugin[first.size() > NameOf(first).size() ? InScripts : InGameFolder] = true;
        layout.renamedPlugin = first;
        layout.copies.erase(layout.copies.begin());
    }
    return layout;
}

std::vector<SettingsWarning> LookAlikeWarnings(const GameLayout& layout) {
    std::vector<SettingsWarning> warnings;
    for (const std::string& twin : layout.twins) {
        const bool inScripts = twin.size() > NameOf(twin).size();
        warnings.push_back(
            SettingsFileLookAlikeWarning(twin, layout.ini[inScripts ? InScripts : InGameFolder]));
    }
    for (const std::string& copy : layout.copies) {
        WarningHoles holes;
        holes.more[0] = copy;
        // The file the copy duplicates: the renamed plug-in first, then scripts' iii_kelvora.asi
        // when present, else the one in the game folder.
        holes.more[1] = !layout.renamedPlugin.empty() ? layout.renamedPlugin
                        : layout.plugin[InScripts]     ? layout.subfolder[InScripts] + PluginName
                                                       : std::string(PluginName);
        warnings.push_back({0, WarningId::CopyUnderAnotherName,
                            WarningText(WarningId::CopyUnderAnotherName, holes)});
    }
    return warnings;
}

std::string GameCheck(const InspectorSystem& system, const std::string& root) {
    std::string exeName;
    for (const std::string& name : system.listFolder(root))
        if (Lower(name) == "gta3.exe") exeName = name;
    if (exeName.empty()) return {};
    constexpr size_t Largest = size_t(64) << 20;
    const std::optional<std::string> exe = system.readFile(root + exeName, Largest);
    if (!exe) return "game: " + exeName + " cannot be read, so its version is not known here";
    // The camera plug-in's signature, then the route guide's: each plug-in's own test.
    const BuildSignatureRow* cameraRow = nullptr;
    // The first row whose address holds the camera plug-in's signature decides; later rows are not
    // tried.
    for (const BuildSignatureRow& row : BuildSignatureRows) {
        uint32_t value = 0;
        if (SignatureAt(*exe, row.address, value) && value == HostBuildSignature) {
            cameraRow = &row;
            break;
        }
    }
    uint32_t guideValue = 0;
    const bool guideRead = SignatureAt(*exe, HostSignatureAddress, guideValue);
    // A value that matches neither known build leaves the guide without a version, just as an
    // unreadable address does.
    const char* guideVersion = !guideRead                           ? nullptr
                               : guideValue == HostSignatureBuild10 ? GameVersion10Words
                               : guideValue == HostSignatureBuild11 ? GameVersion11Words
                                                                    : nullptr;
    if (cameraRow == nullptr && guideVersion == nullptr)
        return "game: cannot tell which version " + exeName + " is: none of the plug-ins' "
               "signatures is in the file as it lies on disk (an edition that keeps its code "
               "packed unpacks it only when it runs). Once the game has started, "
               "iii_kelvora.log and gps.log in scripts" + std::string(1, system.separator) +
               " name the version";
    const bool cameraSupports = cameraRow != nullptr && cameraRow->index == SupportedBuildIndex;
    const bool guideSupports = guideVersion != nullptr;
    std::string line = "game: " + exeName + " is ";
    // A row for another game gives its own words, with no "version" before them.
    if (cameraRow != nullptr && cameraRow->otherGame)
        line += cameraRow->words;
    else
        line += "version " + std::string(cameraRow != nullptr ? cameraRow->words : guideVersion);
    if (cameraSupports && guideSupports) return line + ", which both plug-ins support";
    line += cameraSupports      ? ": iii_kelvora.asi supports it"
            : cameraRow != nullptr ? ": iii_kelvora.asi supports only 1.0 and stays inactive in it"
                                   : ": iii_kelvora.asi cannot tell it from the file (its start-up "
                                     "report names the version once the game runs)";
    return line + (guideSupports ? ", gps.asi supports it"
                                 : ", gps.asi supports only 1.0 and 1.1 and stays inactive in it");
}
