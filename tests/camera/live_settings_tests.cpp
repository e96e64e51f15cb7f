// Tuning while the game runs: with bLiveSettings on, an iii_kelvora.ini saved anew is taken
// up by the built plug-in once it has stopped changing, seen through what the cameras and
// the walk key then do and what the start-up report says. The clock (GetTickCount) and the
// file's last-write time are the seam's, so no test waits for real seconds.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/camera/camera_scenes.h"

namespace camtest {
namespace {

// Reads the report's lines from line first on, without what the first frame added (the
// check of the sites and the list of loaded files).
std::vector<std::string> ReportLinesFrom(const std::string& path, size_t first) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> lines;
    bool inFileList = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        const bool firstFrame = line.rfind("first frame: ", 0) == 0;
        inFileList = firstFrame || (inFileList && line.size() > 7 &&
                                    line.compare(line.size() - 7, 7, " bytes)") == 0);
        if (!inFileList) lines.push_back(line);
    }
    return first < lines.size() ? std::vector<std::string>(lines.begin() + long(first), lines.end())
                                : std::vector<std::string>{};
}

// The player's part: saving the file and letting time pass.
template <class Scene>
class LiveSettings : public Scene {
protected:
    void Start(std::initializer_list<const char*> lines) {
        this->Load(lines);
        reportLines = ReportLinesFrom(this->plugin->reportPath(), 0).size();
    }
    // Saves the file as an editor would; its last-write time moves on.
    void Save(const std::string& text) {
        std::ofstream(this->plugin->directory() + "iii_kelvora.ini", std::ios::binary) << text;
        Seam().fileTimeShift += 10'000'000;  // a second later
    }
    void Pass(DWORD milliseconds) { Seam().tickCount += milliseconds; }
    // The lines the report gained since the last call.
    std::vector<std::string> NewReportLines() {
        std::vector<std::string> lines = ReportLinesFrom(this->plugin->reportPath(), reportLines);
        reportLines += lines.size();
        return lines;
    }
    size_t reportLines = 0;
};

// The scene of the follow camera with a pad's stick at (64, -32): each update turns the
// camera from heading 1.0 and pitch 0.1 by 64 x 0.5 x (fov x 0.0125) x sensitivity / 1280
// and 32 x the same.
class LiveFollowCamera : public LiveSettings<FollowCameraTest> {
protected:
    void SetUp() override {
        LiveSettings<FollowCameraTest>::SetUp();
        UsePadStick(64, -32);
    }
    void Frame() {
        PoseCamera();
        Update();
    }
    void ExpectFieldOfViewAndTurn(float fov, float heading, float pitch) {
        EXPECT_EQ(cam.fov, fov);
        EXPECT_NEAR(cam.heading, heading, 1e-6);
        EXPECT_NEAR(cam.pitch, pitch, 1e-6);
    }
};

const char* const TunedAt70 =
    "bEnable=1\nbProcess_FollowPed=1\nbLiveSettings=1\nfFOV=70\n"
    "fRightStickVerticalSensitivity=1\nfRightStickHorizontalSensitivity=1\n";
const char* const TunedAt85 =
    "bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nbLiveSettings=1\nfFOV=85\n"
    "fRightStickVerticalSensitivity=2\nfRightStickHorizontalSensitivity=2\n";
// fov 70, sensitivity 1: 64 x 0.5 x 0.875 / 1280 = 0.021875 and half of it.
constexpr float HeadingAt70 = 0.978125f, PitchAt70 = 0.1109375f;
// fov 85, sensitivity 2: 64 x 0.5 x 1.0625 x 2 / 1280 = 0.053125 and half of it.
constexpr float HeadingAt85 = 0.946875f, PitchAt85 = 0.1265625f;

TEST_F(LiveFollowCamera, ASavedFileIsTakenUpOnceItHasStoppedChanging) {
    struct Case {
        const char* name;
        DWORD clock;  // at start
    };
    const Case cases[] = {{"clock far from its wrap", 0x00100000},
                          {"clock wrapping between two looks", 0xFFFFFD00}};
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Seam().tickCount = c.clock;
        Start({TunedAt70});
        Frame();
        ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);

        // The editor writes the file in two pieces, a second apart: each look sees it
        // changing, and nothing is taken up.
        Save("bEnable=1\nbProcess_FollowPed=1\nbLiveSettings=1\nfFOV=8");
        Pass(1000);
        Frame();
        Save(TunedAt85);
        Pass(1000);
        Frame();
        ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);
        // Less than a second later there is no look at all.
        const size_t looks = Seam().fileAttributeQueries.size();
        Pass(999);
        Frame();
        EXPECT_EQ(Seam().fileAttributeQueries.size(), looks);
        ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);
        // The next look finds it as it was: it is taken up before this frame's camera runs.
        Pass(1);
        Frame();
        EXPECT_EQ(Seam().fileAttributeQueries.size(), looks + 1);
        EXPECT_EQ(Seam().fileAttributeQueries.back(), plugin->directory() + "iii_kelvora.ini");
        ExpectFieldOfViewAndTurn(85.0f, HeadingAt85, PitchAt85);
        EXPECT_EQ(NewReportLines(),
                  (std::vector<std::string>{
                      "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up",
                      "  fRightStickVerticalSensitivity: 1 -> 2",
                      "  fRightStickHorizontalSensitivity: 1 -> 2", "  fFOV: 70 -> 85"}));

        // The camera goes on from where it is: no pose, and the angles keep turning.
        Pass(1000);
        Update();
        EXPECT_NEAR(cam.heading, HeadingAt85 - 0.053125f, 2e-6);
        EXPECT_TRUE(NewReportLines().empty());
        plugin.reset();
    }
}

// A file that cannot be used keeps every value in force, and is named once however many
// looks find it so; saved again the same broken way, it is named again; once it can be used
// it is taken up, and broken once more it is named once more.
TEST_F(LiveFollowCamera, AFileThatCannotBeUsedKeepsTheSettingsAndIsReportedOnce) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string(TunedAt85)) utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
        std::function<void(const std::string& path)> spoilAgain;  // null: nothing to save
        std::function<void()> mend;  // then the file can be used
        const char* line;
    };
    HANDLE held = INVALID_HANDLE_VALUE;
    auto saveAs = [](const std::string& text) {
        return [text](const std::string& path) {
            std::ofstream(path, std::ios::binary) << text;
            Seam().fileTimeShift += 10'000'000;
        };
    };
    const Case cases[] = {
        {"gone", [](const std::string& path) { DeleteFileA(path.c_str()); }, nullptr, nullptr,
         "iii_kelvora.ini is gone: the settings in force stay until it is back"},
        {"held by another program",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary) << TunedAt85;
             Seam().fileTimeShift += 10'000'000;
             held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
         },
         // The program that holds it saves it again.
         [](const std::string&) { Seam().fileTimeShift += 10'000'000; },
         [&] {
             CloseHandle(held);
             held = INVALID_HANDLE_VALUE;
         },
         "iii_kelvora.ini cannot be read (another program holds it, Windows error 32): the "
         "settings in force stay; it is read again once it can be"},
        {"saved as UTF-16", saveAs(utf16), saveAs(utf16), nullptr,
         "iii_kelvora.ini was saved as UTF-16 (Notepad calls it \"Unicode\"), which the plug-in "
         "cannot read: the settings in force stay. Save it again with Encoding \"ANSI\""},
        {"emptied", saveAs(""), saveAs(""), nullptr,
         "iii_kelvora.ini holds no settings (it is empty, or holds only comments): the settings "
         "in force stay"},
    };
    const std::string reported = "2026-12-13 10:20:24 ";
    for (const Case& c : cases) {
        const auto row = BeginRow(c.name);
        Start({TunedAt70});
        const std::string file = plugin->directory() + "iii_kelvora.ini";
        auto looks = [&](int count) {
            for (int look = 0; look < count; ++look) {
                Pass(1000);
                Frame();
            }
        };
        c.spoil(file);
        for (int look = 0; look < 6; ++look) {
            looks(1);
            ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);
        }
        EXPECT_EQ(NewReportLines(), std::vector<std::string>{reported + c.line});
        if (c.spoilAgain) {
            c.spoilAgain(file);
            looks(3);
            ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);
            EXPECT_EQ(NewReportLines(), std::vector<std::string>{reported + c.line})
                << "saved again the same way";
        }
        if (c.mend)
            c.mend();
        else
            Save(TunedAt85);
        looks(2);
        ExpectFieldOfViewAndTurn(85.0f, HeadingAt85, PitchAt85);
        const std::vector<std::string> lines = NewReportLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up");

        // Broken once more after a good file: named once more, and the values stay.
        c.spoil(file);
        looks(4);
        EXPECT_EQ(cam.fov, 85.0f);
        EXPECT_EQ(NewReportLines(), std::vector<std::string>{reported + c.line}) << "once more";
        if (held != INVALID_HANDLE_VALUE) c.mend();
        plugin.reset();
    }
}

TEST_F(LiveFollowCamera, ASwitchThatDecidesWhatIsInstalledKeepsItsValueAndNeedsARestart) {
    const std::vector<uint8_t> vehicleSite = ReadBytes(VehicleCameraSites[0], 5);
    Start({TunedAt70, "bTorsoFix=0", "bProcess_FollowVeh=0", "keyWalk=0x12"});
    const std::vector<uint8_t> torsoRoutine = ReadBytes(TorsoRoutine, 5);
    Save("bEnable=1\nbProcess_FollowPed=0\nbTorsoFix=1\nbProcess_FollowVeh=1\nkeyWalk=none\n"
         "bForceAutoAim=1\nbLiveSettings=1\nfFOV=70\nfRightStickVerticalSensitivity=1\n"
         "fRightStickHorizontalSensitivity=1\n");
    for (int look = 0; look < 2; ++look) {
        Pass(1000);
        Frame();
    }
    EXPECT_EQ(NewReportLines(),
              (std::vector<std::string>{
                  "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up",
                  "  bProcess_FollowPed: on -> off: needs a restart",
                  "  bProcess_FollowVeh: off -> on: needs a restart",
                  "  bForceAutoAim: off -> on",
                  "  bTorsoFix: off -> on: needs a restart",
                  "  keyWalk: \"0x12\" -> \"none\": needs a restart",
                  "  warning: line 5: keyWalk \"none\" has no hexadecimal key code after its "
                  "first two characters; no walk key will be installed"}));
    // The aiming hook still works for the on-foot camera: it sets the crosshair's centre.
    camera.crosshairX = camera.crosshairY = 0.0f;
    EnterHostSite(CameraStepSite, HostCameraAddress, {});
    EXPECT_EQ(camera.crosshairX, 0.5f);
    // Nothing more is installed, and the walk key in force is still Alt.
    EXPECT_EQ(ReadBytes(TorsoRoutine, 5), torsoRoutine);
    EXPECT_EQ(ReadBytes(VehicleCameraSites[0], 5), vehicleSite);
    Seam().keyStateQueries.clear();
    EnterHostSite(WalkAxisASites[0], HostPad0Address, {});
    EXPECT_EQ(Seam().keyStateQueries, std::vector<int>{0x12});
}

// A switch that needs a restart is held against the value in force: every save that gives
// another value says so again, and a save that gives the value in force again says nothing.
TEST_F(LiveFollowCamera, APendingRestartIsMeasuredAgainstTheValueInForce) {
    Start({TunedAt70, "bTorsoFix=0"});
    auto saved = [this](int fov, int torsoFix) {
        Save("bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nbLiveSettings=1\n"
             "fRightStickVerticalSensitivity=1\n"
             "fRightStickHorizontalSensitivity=1\nfFOV=" + std::to_string(fov) +
             "\nbTorsoFix=" + std::to_string(torsoFix) + "\n");
        for (int look = 0; look < 2; ++look) {
            Pass(1000);
            Frame();
        }
        return NewReportLines();
    };
    const std::string takenUp = "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up";
    const std::string pending = "  bTorsoFix: off -> on: needs a restart";
    EXPECT_EQ(saved(70, 1), (std::vector<std::string>{takenUp, pending}));
    EXPECT_EQ(saved(85, 1), (std::vector<std::string>{takenUp, pending, "  fFOV: 70 -> 85"}));
    EXPECT_EQ(saved(85, 0), std::vector<std::string>{
                                "2026-12-13 10:20:24 iii_kelvora.ini was saved: no setting changed"});
    EXPECT_EQ(saved(70, 0), (std::vector<std::string>{takenUp, "  fFOV: 85 -> 70"}));
}

// bFpsIndependentStick applies at once: from the frame that takes the file up, the stick
// turns by the frame's game time (17 ms here) over a 30 fps frame.
TEST_F(LiveFollowCamera, TheStickPerSecondAppliesFromTheFrameThatTakesItUp) {
    Start({TunedAt70});
    int32_t& clock = At<int32_t>(HostTimeMsAddress);
    auto turnAfter = [&](int32_t milliseconds) {
        clock += milliseconds;
        Frame();
        return 1.0 - double(cam.heading);
    };
    EXPECT_NEAR(turnAfter(17), 1.0 - HeadingAt70, 1e-7);  // per frame: 0.021875
    Save(std::string(TunedAt70) + "bProcess_FollowVeh=1\nbFpsIndependentStick=1\n");
    Pass(1000);
    EXPECT_NEAR(turnAfter(17), 1.0 - HeadingAt70, 1e-7);
    Pass(1000);
    EXPECT_NEAR(turnAfter(17), 0.021875 * 0.51, 1e-7);  // 17 ms of a 33.3 ms frame
    EXPECT_EQ(NewReportLines(), (std::vector<std::string>{
                                    "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings "
                                    "taken up",
                                    "  bFpsIndependentStick: off -> on"}));
}

// Without bLiveSettings on, the file is never looked at again after start-up.
TEST_F(LiveFollowCamera, WithoutLiveSettingsNoFileIsTouchedAfterStartUp) {
    for (const char* line : {"# bLiveSettings not given", "bLiveSettings=0"}) {
        const auto row = BeginRow(line);
        Start({line, "fFOV=70", "fRightStickVerticalSensitivity=1",
               "fRightStickHorizontalSensitivity=1"});
        Save(TunedAt85);
        Seam().fileOpens.clear();
        for (int frame = 0; frame < 4; ++frame) {
            Pass(5000);
            Frame();
        }
        EXPECT_TRUE(Seam().fileAttributeQueries.empty());
        // The first frame adds to the report; nothing else is opened.
        for (const FileOpen& open : Seam().fileOpens)
            EXPECT_NE(open.path, plugin->directory() + "iii_kelvora.ini");
        ExpectFieldOfViewAndTurn(70.0f, HeadingAt70, PitchAt70);
        plugin.reset();
    }
}

// The frame in which a file is taken up keeps the host's rules: it returns with the host's
// x87 control word and stack, makes no protection change of its own, and reads the numbers
// to the same floats whatever control word the host left set (the test programs run under
// the default, 24-bit precision and rounding down).
TEST_F(LiveFollowCamera, TheFrameOfAReloadKeepsTheHostsX87StateAndMakesNoProtectionChange) {
    Start({TunedAt70});
    // Eleven digits, more than a float holds: read to the float nearest to 72.123456789
    // (72.12345886), as the compiler rounds the literal below.
    Save("bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nbLiveSettings=1\n"
         "fFOV=72.123456789\n"
         "fRightStickVerticalSensitivity=1e-3\nfRightStickHorizontalSensitivity=1\n");
    Pass(1000);
    Frame();
    Pass(1000);
    Seam().protectCalls.clear();
    PoseCamera();
    const SiteResult result = Update();
    EXPECT_EQ(result.fpuControlAfter,
              SimHostX87Control != 0 ? SimHostX87Control : result.fpuControlOfTest);
    EXPECT_EQ(result.fpuDepthChange(), 0);
    EXPECT_TRUE(Seam().protectCalls.empty());
    EXPECT_EQ(Bits(cam.fov), Bits(72.123456789f));
    const std::vector<std::string> lines = NewReportLines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up",
                         "  fRightStickVerticalSensitivity: 1 -> 0.001",
                         "  fFOV: 70 -> 72.1235"}));
}

// Taking a file up costs the same whatever its length: the file is read in one piece and
// parsed without an allocation for each line (here a hundred comment lines, then 900: the
// settings below them keep line numbers of three digits, as the report's words do).
TEST_F(LiveFollowCamera, ATakenUpFileIsParsedWithoutAnAllocationPerLine) {
    auto commented = [](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "# tuned for the pad, see the guide\r\n";
        return text;
    };
    int allocations[2] = {};
    for (int lengthy = 0; lengthy < 2; ++lengthy) {
        const auto row = BeginRow(lengthy ? "900 comment lines" : "100 comment lines");
        Start({TunedAt70});
        Save(commented(lengthy ? 900 : 100) + TunedAt85);
        Pass(1000);
        Frame();
        Pass(1000);
        const int before = Seam().allocations;
        Frame();
        allocations[lengthy] = Seam().allocations - before;
        EXPECT_EQ(cam.fov, 85.0f);
        plugin.reset();
    }
    EXPECT_GT(allocations[0], 0);
    EXPECT_EQ(allocations[1], allocations[0]);
}

// The vehicle camera's model list and the walk key are read in every frame: new values
// apply at once.
class LiveVehicleCamera : public LiveSettings<VehicleCameraTest> {};

TEST_F(LiveVehicleCamera, ANewWalkKeyAndNewVehicleModelsApply) {
    UsePadStick(64, -32);
    Start({"bLiveSettings=1", "fFOV=70", "ModelID5=90", "keyWalk=0x12",
           "fRightStickVerticalSensitivity=1", "fRightStickHorizontalSensitivity=1"});
    Update();
    EXPECT_TRUE(PadRightStickY::calls.empty());  // model 90 is listed: no stick
    Save("bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\nbLiveSettings=1\nfFOV=70\n"
         "ModelID5=91\nkeyWalk=0x11\nfRightStickVerticalSensitivity=1\n"
         "fRightStickHorizontalSensitivity=1\n");
    Pass(1000);
    Update();
    Pass(1000);
    PoseCamera();
    Update();
    EXPECT_EQ(PadRightStickY::calls.size(), 1u);  // model 90 takes the stick now
    Seam().keyStateQueries.clear();
    EnterHostSite(WalkAxisASites[0], HostPad0Address, {});
    EXPECT_EQ(Seam().keyStateQueries, std::vector<int>{0x11});
    EXPECT_EQ(NewReportLines(),
              (std::vector<std::string>{
                  "2026-12-13 10:20:24 iii_kelvora.ini was saved: settings taken up",
                  "  keyWalk: \"0x12\" -> \"0x11\"", "  ModelID5: 90 -> 91"}));
}

}  // namespace
}  // namespace camtest
