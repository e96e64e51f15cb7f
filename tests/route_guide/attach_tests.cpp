// The built route guide loaded into the simulated host: what process attach writes, for
// each host build and for a host it does not know.
#include "tests/route_guide/gps_host.h"

namespace {

using namespace sim;
using namespace sim::gps;

// Typed over every host build in Builds. The inherited setup poses the host as that build and
// builds the scene, but it does not load the plug-in, so each test calls Load itself after
// arranging what it measures.
template <class Host>
class GuideAttachTest : public GuideHostTest<Host> {};
TYPED_TEST_SUITE(GuideAttachTest, Builds, BuildName);

TYPED_TEST(GuideAttachTest, WritesTheThreeCallsAndTheNopPatchOfItsBuildOnly) {
    using Host = TypeParam;
    // The snapshot is taken before Load, so ChangedBytes reports every host byte the attach wrote.
    // The comparison then requires that exactly these four ranges change and nothing else.
    const HostSnapshot before = SnapshotHost();
    this->Load();
    EXPECT_EQ(this->plugin->attachResult(), TRUE);
    EXPECT_TRUE(Seam().messageBoxes.empty());

    // The hook addresses are read back from the host after load. The byte comparison therefore
    // pins the opcode and the sites, and the checks below decide whether those targets are
    // plausible.
    const uint32_t drawHook = Rel32Target(Host::RadarDrawSite);
    const uint32_t frameHook = Rel32Target(Host::RadarFrameSite);
    const uint32_t resetHook = Rel32Target(Host::ResetSite);
    EXPECT_EQ(ChangedBytes(before),
              ExpectedChanges(before, {{Host::RadarDrawSite, Rel32Bytes(0xE8, Host::RadarDrawSite, drawHook)},
                                       {Host::RadarFrameSite, Rel32Bytes(0xE8, Host::RadarFrameSite, frameHook)},
                                       {Host::ResetSite, Rel32Bytes(0xE8, Host::ResetSite, resetHook)},
                                       {Host::NopSite, {0x90, 0x90, 0x90, 0x90, 0x90}}}));
    // Each CALL lands on a distinct routine of the plug-in.
    for (uint32_t hook : {drawHook, frameHook, resetHook})
        EXPECT_TRUE(IsInsideModule(this->plugin->module(), hook)) << std::hex << hook;
    // These three comparisons cover all three pairs, so no two sites share a routine.
    EXPECT_NE(drawHook, frameHook);
    EXPECT_NE(drawHook, resetHook);
    EXPECT_NE(frameHook, resetHook);
}

// Calls are compared in order, so both the split and the sequence matter. For a site S, the
// expected calls are: S with 1 byte writable, S restored, S+1 with 4 bytes writable, S+1 restored.
// That gives 3 x 4 = 12 calls for the call sites, plus 2 for the five-byte NOP range, 14 in all.
TYPED_TEST(GuideAttachTest, ProtectsOpcodeAndDisplacementSeparatelyAndRestoresEach) {
    using Host = TypeParam;
    struct Expected {
        uint32_t address, size, protection;
    };
    // Each range made writable, written, and given back the protection it had: host code is
    // read-and-execute.
    HostPageProtection code(
        {Host::RadarDrawSite, Host::RadarFrameSite, Host::ResetSite, Host::NopSite},
        PAGE_EXECUTE_READ);
    std::vector<Expected> expected;
    for (uint32_t site : {Host::RadarDrawSite, Host::RadarFrameSite, Host::ResetSite}) {
        expected.push_back({site, 1, PAGE_EXECUTE_READWRITE});
        expected.push_back({site, 1, PAGE_EXECUTE_READ});
        expected.push_back({site + 1, 4, PAGE_EXECUTE_READWRITE});
        expected.push_back({site + 1, 4, PAGE_EXECUTE_READ});
    }
    expected.push_back({Host::NopSite, 5, PAGE_EXECUTE_READWRITE});
    expected.push_back({Host::NopSite, 5, PAGE_EXECUTE_READ});
    this->Load();
    const auto& calls = Seam().protectCalls;
    // The size is asserted rather than expected, so the loop below never indexes past either
    // vector when the counts differ.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].address, expected[i].address) << i;
        EXPECT_EQ(calls[i].size, expected[i].size) << i;
        EXPECT_EQ(calls[i].newProtection, expected[i].protection) << i;
    }
}

TYPED_TEST(GuideAttachTest, RestoresTheProtectionThePageHadBefore) {
    using Host = TypeParam;
    // Make the page of the reset site read-only and executable, as host code is.
    const uint32_t page = Host::ResetSite & ~0xFFFu;
    DWORD old;
    ASSERT_TRUE(VirtualProtect(Ptr<void>(page), 0x1000, PAGE_EXECUTE_READ, &old));
    this->Load();
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(Ptr<void>(Host::ResetSite), &info, sizeof info);
    EXPECT_EQ(info.Protect, DWORD(PAGE_EXECUTE_READ));
    // The page gets back the protection it had before this test. The opcode read after that shows
    // the write still happened under the read-and-execute page.
    VirtualProtect(Ptr<void>(page), 0x1000, old, &old);
    EXPECT_EQ(ReadBytes(Host::ResetSite, 1), std::vector<uint8_t>{0xE8});
}

TYPED_TEST(GuideAttachTest, EachSiteEntersItsOwnHook) {
    using Host = TypeParam;
    this->Load();
    // A time of 10000 ms keeps the status text window closed, so the draw hook makes no text
    // calls. That is why the only extra call counted is GetPlayerVehicle.
    this->SetTime(10000);
    // The frame and reset sites are entered before the draw site. Each one's log is checked empty
    // of the others' steps before the next site is entered.
    EnterHostSite(Host::RadarFrameSite, this->RadarFrameThis, {});
    ASSERT_EQ(Host::RadarFrameStep::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Host::RadarFrameStep::calls[0]), this->RadarFrameThis);
    EXPECT_TRUE(Host::RadarDrawStep::calls.empty());

    EnterHostSite(Host::ResetSite, this->ResetThis, {});
    ASSERT_EQ(Host::ResetStep::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Host::ResetStep::calls[0]), this->ResetThis);

    EnterHostSite(Host::RadarDrawSite, this->RadarDrawThis, {});
    ASSERT_EQ(Host::RadarDrawStep::calls.size(), 1u);
    EXPECT_EQ(std::get<0>(Host::RadarDrawStep::calls[0]), this->RadarDrawThis);
    EXPECT_EQ(Host::GetPlayerVehicle::calls.size(), 1u);
}

// A protection change that Windows refuses: the write is made only where the page is
// writable already.
TYPED_TEST(GuideAttachTest, AFailedProtectionChangeWritesOnlyWhereThePageIsWritable) {
    using Host = TypeParam;
    // One row leaves the failing ranges read-only and the other makes them writable beforehand.
    // The same two protection changes fail in both rows, so only the pages' prior state differs.
    for (const bool writable : {false, true}) {
        const auto row = this->BeginRow(writable ? "writable pages" : "read-only code pages");
        const HostSnapshot before = SnapshotHost();
        // Only two calls fail: the change for the frame site's displacement and the one for the
        // NOP range. The opcode byte at the frame site is still protected and written, which is
        // why the expected patch keeps 0xE8 there.
        Seam().failProtect = [](uint32_t address, uint32_t) {
            return address == Host::RadarFrameSite + 1 || address == Host::NopSite;
        };
        {
            HostPageProtection pages({Host::RadarFrameSite + 1, Host::NopSite},
                                     writable ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ);
            this->Load();
        }
        // Unwritable, the frame site keeps its old displacement and the NOP site its old
        // bytes; the rest is written as usual.
        const uint32_t drawHook = Rel32Target(Host::RadarDrawSite);
        const uint32_t frameHook = Rel32Target(Host::RadarFrameSite);
        const uint32_t resetHook = Rel32Target(Host::ResetSite);
        std::vector<Patch> patches = {
            {Host::RadarDrawSite, Rel32Bytes(0xE8, Host::RadarDrawSite, drawHook)},
            {Host::RadarFrameSite, {0xE8}},
            {Host::ResetSite, Rel32Bytes(0xE8, Host::ResetSite, resetHook)}};
        // With the pages already writable, the writes go through despite the refused change, so
        // the frame site and NOP range look as in a normal attach.
        if (writable) {
            patches[1] = {Host::RadarFrameSite, Rel32Bytes(0xE8, Host::RadarFrameSite, frameHook)};
            patches.push_back({Host::NopSite, {0x90, 0x90, 0x90, 0x90, 0x90}});
            EXPECT_TRUE(this->plugin->Contains(frameHook));
        }
        EXPECT_EQ(ChangedBytes(before), ExpectedChanges(before, patches));
        // No restore after a change that failed: 3 x 4 + 2 calls, less the two restores.
        size_t failed = 0;
        for (const ProtectCall& call : Seam().protectCalls) failed += !call.succeeded;
        EXPECT_EQ(failed, 2u);
        EXPECT_EQ(Seam().protectCalls.size(), 12u);
    }
}

TYPED_TEST(GuideAttachTest, OtherReasonsReadNothingAndWriteNothing) {
    // The first Load attaches with the build's own signature. The signature is then poked so that
    // any read of it on a later notification would raise the message box.
    this->Load();
    // An unknown signature now: reading it would show the message box.
    PokeBytes(TypeParam::SignatureAddress, {0x52, 0x6F, 0x63, 0x6C});
    // The seam is cleared after the attach, so the protection and message logs below hold only
    // what the three other reasons caused.
    ResetSeam();
    const HostSnapshot before = SnapshotHost();
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_EQ(this->plugin->Notify(reason), TRUE);
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(Seam().messageBoxes.empty());
    EXPECT_TRUE(Seam().protectCalls.empty());
}

class UnknownHostTest : public SimHostTest {};

TEST_F(UnknownHostTest, ShowsOneMessageAndWritesNoHostByte) {
    const std::vector<std::array<uint8_t, 4>> signatures = {
        {0, 0, 0, 0},
        {0x6B, 0x63, 0x6F, 0x52},  // "Rock" backwards
        {0x52, 0x6F, 0x63, 0x6C},  // "Rocl"
        {0x49, 0x50, 0x53, 0x48},  // "IPSH"
        {0x72, 0x6F, 0x63, 0x6B},  // "rock"
    };
    // Each row pokes a signature and loads a fresh plug-in. Every row must end with one message
    // box and no protection call or host write.
    for (const auto& signature : signatures) {
        const auto row = BeginRow(testing::Message()
                                  << "signature " << testing::PrintToString(signature));
        PokeBytes(Build10::SignatureAddress, {signature[0], signature[1], signature[2], signature[3]});
        const HostSnapshot before = SnapshotHost();
        auto plugin = LoadRouteGuide();
        EXPECT_EQ(plugin->attachResult(), TRUE);
        EXPECT_TRUE(ChangedBytes(before).empty());
        EXPECT_TRUE(Seam().protectCalls.empty());
        ASSERT_EQ(Seam().messageBoxes.size(), 1u);
        EXPECT_EQ(Seam().messageBoxes[0].text, "Unknown GTA 3 version");
        EXPECT_EQ(Seam().messageBoxes[0].caption, "gps.asi");
        EXPECT_EQ(Seam().messageBoxes[0].type, uint32_t(MB_OK));
        EXPECT_FALSE(Seam().messageBoxes[0].hasOwner);
    }
}

TEST_F(UnknownHostTest, AnUnreadableSignatureIsAnUnknownBuild) {
    // Loaded into a program whose memory at the signature is not readable: the guide must
    // refuse, not fault inside the loader.
    for (uint32_t protection : {uint32_t(PAGE_NOACCESS), uint32_t(PAGE_READWRITE | PAGE_GUARD)}) {
        const auto row = BeginRow(protection == PAGE_NOACCESS ? "no access" : "a guard page");
        Build10::PoseAsBuild();  // "Rock", where it cannot be read
        const HostSnapshot before = SnapshotHost();
        std::unique_ptr<LoadedPlugin> plugin;
        {
            HostPageProtection page({Build10::SignatureAddress}, protection);
            plugin = LoadRouteGuide();
        }
        EXPECT_EQ(plugin->attachResult(), TRUE);
        EXPECT_TRUE(ChangedBytes(before).empty());
        EXPECT_TRUE(Seam().protectCalls.empty());
        ASSERT_EQ(Seam().messageBoxes.size(), 1u);
        EXPECT_EQ(Seam().messageBoxes[0].text, "Unknown GTA 3 version");
    }
}

}  // namespace
