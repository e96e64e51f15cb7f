// The camera plug-in's host-writing primitives, build probe, directory and settings
// loading and pad bridge, called one at a time through the probe DLL.
#include <cstring>
#include <ostream>

#include "camera_plugin/settings/settings_reader.h"
#include "simulated_host/kelvora_host.h"

namespace {

using namespace sim;
using namespace sim::kelvora;

// Each test gets a fresh kelvora_probe.dll loaded without an ini, and its exports are called one
// at a time.
class ProbeTest : public SimHostTest {
protected:
    void SetUp() override {
        SimHostTest::SetUp();
        Load(std::nullopt);
    }
    // The previous LoadedPlugin is destroyed before the next is made, and the seam is cleared
    // afterwards. Tests therefore see only the calls that follow the load, and they rely on the
    // probe's once-only state starting over.
    void Load(const std::optional<std::string>& ini) {
        probe.reset();
        probe = std::make_unique<LoadedPlugin>(SimulatedHostPath("kelvora_probe.dll"), ini);
        ResetSeam();
    }
    // Looks up the named export in the current probe and casts it to Fn.
    template <class Fn>
    Fn Export(const char* name) {
        return probe->Export<Fn>(name);
    }
    std::unique_ptr<LoadedPlugin> probe;
};

// Lies above every host address used here, so each rel32 displacement is positive.
constexpr uint32_t Routine = 0x70001234;  // a plug-in routine's address

// One VirtualProtect call as the seam saw it: range and the protection asked for.
struct Protection {
    // Only the range and the protection requested; the old protection the seam also records is
    // dropped.
    uint32_t address, size, protection;
    bool operator==(const Protection& other) const {
        return address == other.address && size == other.size && protection == other.protection;
    }
};
// Prints the address and protection in hex and the size in decimal, so a failed comparison reads
// like {0x459a7c, 1, 0x40}.
std::ostream& operator<<(std::ostream& out, const Protection& p) {
    return out << std::hex << "{0x" << p.address << ", " << std::dec << p.size << ", 0x"
               << std::hex << p.protection << std::dec << "}";
}
// Turns the seam's protect calls into Protection rows in call order, so a whole sequence is
// checked with one EXPECT_EQ.
std::vector<Protection> ProtectionCalls() {
    std::vector<Protection> calls;
    for (const ProtectCall& call : Seam().protectCalls)
        calls.push_back({call.address, call.size, call.newProtection});
    return calls;
}

// The five bytes take two change-and-restore pairs: one for the opcode byte, one for the four-byte
// displacement.
TEST_F(ProbeTest, WriteHostCallWritesOpcodeThenDisplacementEachUnderItsOwnProtection) {
    // Host code is read-and-execute: each restore must hand that back.
    HostPageProtection code({0x459A7C}, PAGE_EXECUTE_READ);
    Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostCall")(0x459A7C, Routine);
    // rel32 counts from the end of the five-byte instruction: 0x459A7C + 5 = 0x459A81.
    EXPECT_EQ(ReadBytes(0x459A7C, 5), Rel32Bytes(0xE8, 0x459A7C, Routine));
    EXPECT_EQ(At<uint32_t>(0x459A7D), Routine - 0x459A81);
    EXPECT_EQ(ProtectionCalls(), (std::vector<Protection>{{0x459A7C, 1, PAGE_EXECUTE_READWRITE},
                                                          {0x459A7C, 1, PAGE_EXECUTE_READ},
                                                          {0x459A7D, 4, PAGE_EXECUTE_READWRITE},
                                                          {0x459A7D, 4, PAGE_EXECUTE_READ}}));
}

TEST_F(ProbeTest, WriteHostJumpAimsAtTheRoutine) {
    Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostJump")(0x4EDDB0, Routine);
    EXPECT_EQ(ReadBytes(0x4EDDB0, 5), Rel32Bytes(0xE9, 0x4EDDB0, Routine));
    // As with the CALL: 0x4EDDB0 + 5 = 0x4EDDB5.
    EXPECT_EQ(At<uint32_t>(0x4EDDB1), Routine - 0x4EDDB5);
}

TEST_F(ProbeTest, FillHostNopsOfZeroBytesChangesNothing) {
    HostPageProtection code({0x469226}, PAGE_EXECUTE_READ);
    const HostSnapshot before = SnapshotHost();
    Export<void (*)(uint32_t, uint32_t)>("ProbeFillHostNops")(0x469226, 0);
    EXPECT_TRUE(Seam().protectCalls.empty());
    EXPECT_TRUE(ChangedBytes(before).empty());

    // Reading from one byte before to one byte after the fill shows that its neighbours keep
    // HostCodeFill.
    Export<void (*)(uint32_t, uint32_t)>("ProbeFillHostNops")(0x469226, 7);
    EXPECT_EQ(ReadBytes(0x469225, 9),
              (std::vector<uint8_t>{HostCodeFill, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90,
                                    HostCodeFill}));
    EXPECT_EQ(ProtectionCalls(), (std::vector<Protection>{{0x469226, 7, PAGE_EXECUTE_READWRITE},
                                                          {0x469226, 7, PAGE_EXECUTE_READ}}));
}

TEST_F(ProbeTest, WriteHostBytesCopiesTheWholeBlockUnderOneProtection) {
    HostPageProtection data({0x614E3C}, PAGE_READONLY);  // a protection of its own
    std::vector<uint8_t> block(388);
    // i * 7 + 1 wraps modulo 256, so neighbouring bytes always differ and a shifted or partial
    // copy shows.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
    Export<void (*)(uint32_t, const void*, uint32_t)>("ProbeWriteHostBytes")(0x614E3C,
                                                                            block.data(), 388);
    EXPECT_EQ(ReadBytes(0x614E3C, 388), block);
    // A single pair covers all 388 bytes, and the restore gives back PAGE_READONLY, not the host
    // code's protection.
    EXPECT_EQ(ProtectionCalls(), (std::vector<Protection>{{0x614E3C, 388, PAGE_EXECUTE_READWRITE},
                                                          {0x614E3C, 388, PAGE_READONLY}}));
}

// A protection change that fails on a page that is writable already: every primitive still
// writes all its bytes, each store after the change it asked for, and restores nothing after
// a change that failed (a store whose change succeeded is restored as usual: Restored stands
// for the protection the page had).
TEST_F(ProbeTest, FailedProtectionStillWritesAWritablePageAndRestoresNothing) {
    // Restored = 0 is a marker. Each expected row carrying it is replaced with the page's real
    // protection, queried at run time.
    constexpr uint32_t Writable = PAGE_EXECUTE_READWRITE, Restored = 0;
    std::vector<uint8_t> block(388);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
    // Every protect call fails.
    const auto all = [](uint32_t, uint32_t) { return true; };
    struct Case {
        const char* name;
        std::function<bool(uint32_t, uint32_t)> fails;
        std::function<void()> write;
        uint32_t address;
        std::vector<uint8_t> bytes;
        std::vector<Protection> protections;
    };
    const Case cases[] = {
        {"a byte", all,
         [this] { Export<void (*)(uint32_t, uint8_t)>("ProbeWriteHostByte")(0x468D09, 0x75); },
         0x468D09, {0x75}, {{0x468D09, 1, Writable}}},
        // 0xE8, then Routine - 0x459A81.
        {"a CALL", all,
         [this] { Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostCall")(0x459A7C, Routine); },
         0x459A7C, {0xE8, 0xB3, 0x77, 0xBA, 0x6F},
         {{0x459A7C, 1, Writable}, {0x459A7D, 4, Writable}}},
        {"a CALL whose displacement's change alone fails",
         [](uint32_t address, uint32_t) { return address == 0x459A7D; },
         [this] { Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostCall")(0x459A7C, Routine); },
         0x459A7C, {0xE8, 0xB3, 0x77, 0xBA, 0x6F},
         {{0x459A7C, 1, Writable}, {0x459A7C, 1, Restored}, {0x459A7D, 4, Writable}}},
        // 0xE9, then Routine - 0x4EDDB5.
        {"a JMP", all,
         [this] { Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostJump")(0x4EDDB0, Routine); },
         0x4EDDB0, {0xE9, 0x7F, 0x34, 0xB1, 0x6F},
         {{0x4EDDB0, 1, Writable}, {0x4EDDB1, 4, Writable}}},
        {"seven NOPs", all,
         [this] { Export<void (*)(uint32_t, uint32_t)>("ProbeFillHostNops")(0x469226, 7); },
         0x469226, std::vector<uint8_t>(7, 0x90), {{0x469226, 7, Writable}}},
        {"the 388-byte block", all,
         [this, &block] {
             Export<void (*)(uint32_t, const void*, uint32_t)>("ProbeWriteHostBytes")(
                 0x614E3C, block.data(), 388);
         },
         0x614E3C, block, {{0x614E3C, 388, Writable}}},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        // The page is made writable, so each store lands even though the plug-in's protection
        // change fails.
        HostPageProtection writable({c.address}, PAGE_EXECUTE_READWRITE);
        MEMORY_BASIC_INFORMATION page{};
        VirtualQuery(Ptr<void>(c.address), &page, sizeof page);
        std::vector<Protection> expected = c.protections;
        for (Protection& call : expected)
            if (call.protection == Restored) call.protection = page.Protect;
        // Installed only after the page is set up, so the failures hit just the primitive's own
        // calls.
        Seam().failProtect = c.fails;
        c.write();
        EXPECT_EQ(ReadBytes(c.address, uint32_t(c.bytes.size())), c.bytes);
        EXPECT_EQ(ProtectionCalls(), expected);
        EXPECT_GE(Seam().virtualQueryCalls, 1);  // whether the page is writable was asked
    }
}

// On a read-only page where every change fails, the primitive must not store. Two attempted
// changes are recorded, one for the opcode and one for the displacement, and neither is restored.
TEST_F(ProbeTest, FailedProtectionOnAReadOnlyPageSkipsTheWrite) {
    constexpr uint32_t page = 0x4E7000;
    DWORD old;
    ASSERT_TRUE(VirtualProtect(Ptr<void>(page), 0x1000, PAGE_READONLY, &old));
    Seam().failProtect = [](uint32_t, uint32_t) { return true; };
    Export<void (*)(uint32_t, uint32_t)>("ProbeWriteHostCall")(0x4E72FC, Routine);
    // Writable again only so that ReadBytes can check that all five bytes still hold HostCodeFill.
    VirtualProtect(Ptr<void>(page), 0x1000, PAGE_EXECUTE_READWRITE, &old);
    EXPECT_EQ(ReadBytes(0x4E72FC, 5), std::vector<uint8_t>(5, HostCodeFill));
    EXPECT_EQ(Seam().protectCalls.size(), 2u);
}

// Before any lookup the build index reads -1 (not probed). ProbeSelectHostAddress runs the probe,
// which takes the first readable signature in probe order. It returns the given address only when
// the build is the first row (1.0), and 0 otherwise.
TEST_F(ProbeTest, BuildProbeTakesTheFirstMatchingSignatureOnce) {
    // The probe addresses in their order: the first is build 1.0's, the second 1.1's.
    const auto [a1, a2, a3, a4, a5, a6] = BuildProbeAddresses;
    struct Case {
        const char* name;
        std::vector<uint32_t> signatures;
        int32_t index;  // the row chosen, 1 to 6; 0: none
        // Pages another program would not map readable; their signatures must not count.
        std::vector<uint32_t> unreadable = {};
        uint32_t protection = PAGE_NOACCESS;
    };
    const Case cases[] = {
        {.name = "row 1 alone", .signatures = {a1}, .index = 1},
        {.name = "row 2 alone", .signatures = {a2}, .index = 2},
        {.name = "row 3 alone", .signatures = {a3}, .index = 3},
        {.name = "row 4 alone", .signatures = {a4}, .index = 4},
        {.name = "row 5 alone", .signatures = {a5}, .index = 5},
        {.name = "row 6 alone", .signatures = {a6}, .index = 6},
        {.name = "rows 1 and 2: the first", .signatures = {a1, a2}, .index = 1},
        {.name = "rows 2 and 5: the first", .signatures = {a2, a5}, .index = 2},
        {.name = "none", .signatures = {}, .index = 0},
        {.name = "rows 1 and 2, row 1 unreadable",
         .signatures = {a1, a2},
         .index = 2,
         .unreadable = {a1}},
        {.name = "row 1 behind a guard page",
         .signatures = {a1},
         .index = 0,
         .unreadable = {a1},
         .protection = PAGE_READWRITE | PAGE_GUARD},
        {.name = "all six, rows 1 to 4 unreadable",
         .signatures = {a1, a2, a3, a4, a5, a6},
         .index = 6,
         .unreadable = {a1, a2, a3, a4}},
        {.name = "none, five unreadable", .signatures = {}, .index = 0,
         .unreadable = {a1, a2, a3, a4, a6}},
    };
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        for (uint32_t address : c.signatures) At<uint32_t>(address) = BuildSignature;
        // Reloads so the once-only probe runs afresh against this row's signatures.
        Load(std::nullopt);
        const HostSnapshot before = SnapshotHost();
        uint32_t chosen;
        {
            // Unreadable pages stay so only while the probe runs. A guard page also counts as
            // unreadable, which is why row 1 behind one gives 0.
            HostPageProtection pages(c.unreadable, c.protection);
            EXPECT_EQ(Export<int32_t (*)()>("ProbeHostBuildIndex")(), -1);
            chosen = Export<uint32_t (*)(uint32_t)>("ProbeSelectHostAddress")(0x4A1220);
        }
        EXPECT_EQ(Export<int32_t (*)()>("ProbeHostBuildIndex")(), c.index);
        EXPECT_EQ(chosen, c.index == 1 ? 0x4A1220u : 0u);
        // The probe only reads.
        EXPECT_TRUE(Seam().protectCalls.empty());
        EXPECT_TRUE(ChangedBytes(before).empty());
    }
    // No signature: later calls do not probe again.
    const auto row = BeginRow("a signature written after a probe that found none");
    // The final row left a probe that found nothing (index 0). A signature written after it is
    // never seen, because the result is kept.
    EXPECT_EQ(Export<uint32_t (*)(uint32_t)>("ProbeSelectHostAddress")(0x46B850), 0u);
    At<uint32_t>(Build10SignatureAt) = BuildSignature;
    EXPECT_EQ(Export<uint32_t (*)(uint32_t)>("ProbeSelectHostAddress")(0x46B850), 0u);
    EXPECT_EQ(Export<int32_t (*)()>("ProbeHostBuildIndex")(), 0);
}

// The directory is the DLL's own folder with its backslash. A second call makes no new module
// lookup, since the path is computed once.
TEST_F(ProbeTest, PluginDirectoryIsTheDllsOwnFolderWithTheFinalBackslash) {
    const std::wstring directory = Export<const wchar_t* (*)()>("ProbePluginDirectory")();
    EXPECT_EQ(directory, probe->wideDirectory());
    EXPECT_EQ(directory.back(), L'\\');
    ASSERT_EQ(Seam().moduleLookups.size(), 1u);
    EXPECT_EQ(Seam().moduleLookups[0].flags, 6u);
    // Computed once.
    Export<const wchar_t* (*)()>("ProbePluginDirectory")();
    EXPECT_EQ(Seam().moduleLookups.size(), 1u);
    EXPECT_TRUE(Seam().messageBoxes.empty());
}

// With every module lookup failing, an ownerless MB_OK box names the failure. The directory then
// falls back to the host executable's folder: its full path cut after the last backslash.
TEST_F(ProbeTest, PluginDirectoryFallsBackToTheHostsFolderWithAMessage) {
    Seam().failModuleLookup = [](const ModuleLookup&) { return true; };
    const std::wstring directory = Export<const wchar_t* (*)()>("ProbePluginDirectory")();
    ASSERT_EQ(Seam().messageBoxes.size(), 1u);
    EXPECT_EQ(Seam().messageBoxes[0].text, "FILESYSTEM\nUnable to retrieve kelvora dir path");
    EXPECT_EQ(Seam().messageBoxes[0].caption, "kelvora");
    EXPECT_EQ(Seam().messageBoxes[0].type, uint32_t(MB_OK));
    EXPECT_FALSE(Seam().messageBoxes[0].hasOwner);
    wchar_t host[MAX_PATH];
    GetModuleFileNameW(nullptr, host, MAX_PATH);
    std::wstring hostDirectory(host);
    hostDirectory.erase(hostDirectory.find_last_of(L'\\') + 1);
    EXPECT_EQ(directory, hostDirectory);
}

// The first bEnable wins (1 over the later 0). "70 degrees" reads as 70, and "0x10" stops at the
// x, giving 0. The quotes leave keyWalk, and BENABLE matches no key. ModelID4 is absent, so it
// keeps the fallback 1.
TEST_F(ProbeTest, SettingsAreReadFromTheIniBesideTheDll) {
    Load("bEnable=1\r\nbEnable=0\r\nfFOV = 70 degrees\r\nModelID3 = 0x10\r\n"
         "keyWalk = \"0x12\"\r\nBENABLE=0\r\n");
    Export<void (*)()>("ProbeLoadSettings")();
    const SettingsRecord& settings = *Export<const SettingsRecord* (*)()>("ProbeSettings")();
    EXPECT_TRUE(settings.bEnable);
    EXPECT_EQ(settings.fFOV, 70.0f);
    EXPECT_EQ(settings.ModelID[3], 0);
    EXPECT_EQ(settings.ModelID[4], 1);
    EXPECT_STREQ(Export<const char* (*)()>("ProbeKeyWalk")(), "0x12");
}

// A missing file is not an error: no message appears and every field keeps its fallback.
TEST_F(ProbeTest, NoIniBesideTheDllLeavesEveryFallback) {
    Export<void (*)()>("ProbeLoadSettings")();
    const SettingsRecord& settings = *Export<const SettingsRecord* (*)()>("ProbeSettings")();
    EXPECT_FALSE(settings.bEnable);
    EXPECT_EQ(settings.fFOV, 70.0f);  // the game's field of view
    for (int32_t id : settings.ModelID) EXPECT_EQ(id, 1);
    EXPECT_TRUE(Seam().messageBoxes.empty());
}

// With GInput absent the lookup (flags 0) finds nothing and no procedure is looked up. The active
// bridge is still a non-null object, and it answers false.
TEST_F(ProbeTest, WithoutGInputTheNullBridgeAnswersFalse) {
    Export<void (*)()>("ProbeBindPadBridge")();
    ASSERT_NE(Export<const void* (*)()>("ProbeActivePadBridge")(), nullptr);
    EXPECT_FALSE(Export<bool (*)()>("ProbeIsPadActive")());
    ASSERT_EQ(Seam().moduleLookups.size(), 1u);
    EXPECT_EQ(Seam().moduleLookups[0].name, "GInputIII.asi");
    EXPECT_EQ(Seam().moduleLookups[0].flags, 0u);
    EXPECT_TRUE(Seam().procLookups.empty());
}

// Binding asks for ordinal #1 once. Each query then goes through slot 2 and follows padActive
// live, so the two queries leave slotCalls[2] at 2.
TEST_F(ProbeTest, GInputsObjectAnswersThroughSlotTwoOnly) {
    FakeGInputControl& ginput = LoadFakeGInput();
    ginput.padActive = 1;
    Export<void (*)()>("ProbeBindPadBridge")();
    EXPECT_EQ(Seam().procLookups, std::vector<std::string>{"#1"});
    EXPECT_EQ(ginput.exportCalls, 1);
    EXPECT_TRUE(Export<bool (*)()>("ProbeIsPadActive")());
    ginput.padActive = 0;
    EXPECT_FALSE(Export<bool (*)()>("ProbeIsPadActive")());
    EXPECT_EQ(ginput.slotCalls[2], 2);
    for (int slot : {0, 1, 3, 4, 5}) EXPECT_EQ(ginput.slotCalls[slot], 0) << slot;
    // Bound once: a second bind asks nothing.
    Export<void (*)()>("ProbeBindPadBridge")();
    EXPECT_EQ(ginput.exportCalls, 1);
}

// When GInput's export answers null, the null bridge stays and slot 2 is never called.
TEST_F(ProbeTest, GInputAnsweringNullOrLoadedLateLeavesTheNullBridge) {
    FakeGInputControl& ginput = LoadFakeGInput();
    ginput.returnNull = 1;
    ginput.padActive = 1;
    Export<void (*)()>("ProbeBindPadBridge")();
    EXPECT_EQ(ginput.exportCalls, 1);
    EXPECT_FALSE(Export<bool (*)()>("ProbeIsPadActive")());
    EXPECT_EQ(ginput.slotCalls[2], 0);

    // A fresh plug-in bound before GInput is loaded keeps the null bridge.
    while (HMODULE module = GetModuleHandleA("GInputIII.asi")) FreeLibrary(module);
    Load(std::nullopt);
    Export<void (*)()>("ProbeBindPadBridge")();
    FakeGInputControl& late = LoadFakeGInput();
    late.padActive = 1;
    // Binding happens once per load. The second bind asks the late GInput nothing, so its
    // exportCalls stays 0.
    Export<void (*)()>("ProbeBindPadBridge")();
    EXPECT_FALSE(Export<bool (*)()>("ProbeIsPadActive")());
    EXPECT_EQ(late.exportCalls, 0);
}

}  // namespace
