// The built camera plug-in loaded into the simulated host: what process attach does.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>

#include "simulated_host/guide_host.h"
#include "simulated_host/kelvora_host.h"

namespace {

using namespace sim;
using namespace sim::kelvora;

// Adds nothing to SimHostTest; each test relies on it for the simulated host, the seam's recorded
// calls and the host snapshots.
class CameraAttachTest : public SimHostTest {};

// Counts the threads this process owns. The toolhelp snapshot lists the threads of every process,
// so each entry is filtered by owner ID before it is counted.
int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

// Both plug-ins are loaded with every feature switched on and a matching build posed. Any thread
// started during attach would raise the count above the baseline taken before either load.
TEST_F(CameraAttachTest, NeitherPluginStartsAThread) {
    PoseAsCameraBuild10();
    gps::Build10::PoseAsBuild();
    const int before = ThreadsOfThisProcess();
    auto camera = LoadCameraPlugin(std::string("bEnable=1\nbProcess_FollowPed=1\n"
                                               "bProcess_FollowVeh=1\nbTorsoFix=1\nkeyWalk=0x12\n"));
    auto guide = LoadRouteGuide();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

// With no ini (nullopt) the settings fall back to disabled. Attach still returns TRUE, writes no
// host byte and makes no protection call. It makes exactly two module lookups: first for its own
// directory, then for GInput.
TEST_F(CameraAttachTest, WithoutAnIniNothingIsPatchedButGInputIsStillLookedUp) {
    PoseAsCameraBuild10();
    const HostSnapshot before = SnapshotHost();
    auto plugin = LoadCameraPlugin(std::nullopt);
    EXPECT_EQ(plugin->attachResult(), TRUE);
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(Seam().protectCalls.empty());
    EXPECT_TRUE(Seam().messageBoxes.empty());
    ASSERT_EQ(Seam().moduleLookups.size(), 2u);
    EXPECT_EQ(Seam().moduleLookups[0].flags, 6u);  // its own directory
    EXPECT_EQ(Seam().moduleLookups[1].name, "GInputIII.asi");
}

// Each of these three files leaves bEnable false: an explicit 0, the spelling NO, and an
// upper-case key that does not match. Each loads a fresh plug-in, and all three load against the
// same snapshot.
TEST_F(CameraAttachTest, DisabledPluginPatchesNothingAndStillBindsGInput) {
    PoseAsCameraBuild10();
    FakeGInputControl& ginput = LoadFakeGInput();
    const HostSnapshot before = SnapshotHost();
    for (const char* ini : {"bEnable=0\nbProcess_FollowPed=1\nbTorsoFix=1\nkeyWalk=0x12\n",
                            "bEnable=NO\nbProcess_FollowVeh=1\n", "BENABLE=1\nbTorsoFix=1\n"}) {
        auto plugin = LoadCameraPlugin(std::string(ini));
        EXPECT_TRUE(ChangedBytes(before).empty()) << ini;
        EXPECT_TRUE(Seam().protectCalls.empty()) << ini;
    }
    // One GInput export call per load: the plug-in binds GInput even while disabled.
    EXPECT_EQ(ginput.exportCalls, 3);
}

// Each case poses a host in which the probe finds no build 1.0: no signature, build 1.1's
// signature, a signature at the fifth probe address, or 1.0's signature on a page made unreadable.
TEST_F(CameraAttachTest, OtherHostBuildsGetOneMessageAndNoPatch) {
    struct Case {
        const char* name;
        uint32_t signatureAt;
        bool unreadable;  // as in a program whose image does not reach the probe address
    };
    for (const Case& c : {Case{"no signature", 0, false},
                          Case{"build 1.1", Build11SignatureAt, false},
                          Case{"another game", BuildProbeAddresses[4], false},
                          Case{"build 1.0 unreadable", Build10SignatureAt, true}}) {
        const auto row = BeginRow(c.name);
        if (c.signatureAt != 0) At<uint32_t>(c.signatureAt) = BuildSignature;
        const HostSnapshot before = SnapshotHost();
        std::unique_ptr<LoadedPlugin> plugin;
        {
            // The scope limits the protection to the load itself, so the page is readable again
            // before the snapshot comparison reads host memory.
            HostPageProtection pages(c.unreadable ? std::vector<uint32_t>{c.signatureAt}
                                                  : std::vector<uint32_t>{},
                                     PAGE_NOACCESS);
            plugin = LoadCameraPlugin(
                std::string("bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\n"
                            "bTorsoFix=1\nkeyWalk=0x12\n"));
        }
        EXPECT_EQ(plugin->attachResult(), TRUE);
        EXPECT_TRUE(ChangedBytes(before).empty());
        EXPECT_TRUE(Seam().protectCalls.empty());
        ASSERT_EQ(Seam().messageBoxes.size(), 1u);
        EXPECT_EQ(Seam().messageBoxes[0].caption, "kelvora");
        EXPECT_EQ(Seam().messageBoxes[0].type, uint32_t(MB_OK));
        EXPECT_FALSE(Seam().messageBoxes[0].hasOwner);
        const std::string& text = Seam().messageBoxes[0].text;
        EXPECT_NE(text.find("works only with version 1.0 of GTA 3"), std::string::npos) << text;
        const std::string toStop = "To stop this message, delete iii_kelvora.asi or set "
                                   "bEnable = 0 in iii_kelvora.ini.";
        // Compares the text's tail with the sentence. The min keeps substr in range for a text
        // shorter than the sentence, so that case fails the comparison instead of throwing.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), toStop.size())), toStop);
    }
}

// No build is posed, so no signature exists. If the disabled plug-in reached the probe, it would
// show the wrong-version message.
TEST_F(CameraAttachTest, DisabledPluginDoesNotProbeTheBuild) {
    // No signature anywhere, plug-in disabled: no message.
    auto plugin = LoadCameraPlugin(std::string("bEnable=0\n"));
    EXPECT_TRUE(Seam().messageBoxes.empty());
}

TEST_F(CameraAttachTest, OtherReasonsDoNothing) {
    PoseAsCameraBuild10();
    auto plugin = LoadCameraPlugin(std::string("bEnable=1\nbProcess_FollowPed=1\n"));
    // Clears what attach recorded, so only the later notifications are judged.
    ResetSeam();
    const HostSnapshot before = SnapshotHost();
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_EQ(plugin->Notify(reason), TRUE);
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(Seam().moduleLookups.empty());
    EXPECT_TRUE(Seam().protectCalls.empty());
}

// In a host of no build it knows the route guide loads, refuses with its message and
// changes nothing.
TEST_F(CameraAttachTest, RouteGuideLoadsAsADll) {
    // No build is posed here, so the route guide sees an unknown host.
    const HostSnapshot before = SnapshotHost();
    auto plugin = LoadRouteGuide();
    EXPECT_EQ(plugin->attachResult(), TRUE);
    ASSERT_EQ(Seam().messageBoxes.size(), 1u);
    EXPECT_EQ(Seam().messageBoxes[0].text, "Unknown GTA 3 version");
    EXPECT_TRUE(ChangedBytes(before).empty());
    EXPECT_TRUE(Seam().protectCalls.empty());
}

}  // namespace
