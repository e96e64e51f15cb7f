// Random host states through every per-frame entry of the camera plug-in: the aiming hook
// (with the cameras nested in the host's camera step, as the host runs them), the on-foot
// dispatch with every value of bAiming, the vehicle entries, the crosshair, the player-state
// hooks, the pad overrides and the predicates. Each episode loads the built plug-in with a
// generated settings file and drives a few hundred frames of host state from a seeded
// generator: positions, angles and sizes from 0 and -0 through denormals to the largest
// floats, NaN and infinities, coincident points, stick and mouse readings beyond their
// extremes, flag and state words over their whole range, null where the host may hand
// null, and line-of-sight answers at the start of, along, at the end of and off the
// segment.
//
// Every frame runs under the watch of random_run.h (a hang or a fault fails, naming the
// seed, the episode and the frame) and is checked:
// - every site returns the way the host's call expects (stack, x87 stack and control word);
// - the plug-in allocates nothing in a frame;
// - in a clean frame (every input the host gave finite and in the game's ranges, the
//   settings usable), nothing non-finite is written to the cam record, the characters, the
//   vehicles' part fields or the crosshair point. The camera state the plug-in carries from
//   frame to frame is not an input here: one clean frame after a NaN or an infinity must
//   leave every field the cameras write finite again;
// - when, besides, the state carried over is finite and short of absurd coordinates, every
//   float handed to a host routine is finite.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "camera_plugin/settings/settings_reader.h"
#include "common/float_math.h"
#include "tests/aiming/aiming_scene.h"
#include "tests/camera/camera_test_support.h"
#include "tests/random/random_run.h"

namespace {

using namespace sim;
using namespace sim::kelvora;
using namespace randomhost;
namespace at = aiming_test;
namespace ks = sim::kelvora;

// ---------------------------------------------------------------------------------------
// The scene in scratch host memory
// ---------------------------------------------------------------------------------------

constexpr uint32_t PlayerAt = ScratchData;
// Each scene object gets its own 0x1000-byte slot after the player's. The static_asserts below
// check that a character or a vehicle fits in one slot, so writing one entity cannot spill into
// the next.
constexpr uint32_t SecondCharacterAt = ScratchData + 0x1000;
constexpr uint32_t VehicleAt[2] = {ScratchData + 0x2000, ScratchData + 0x3000};
constexpr uint32_t OtherEntityAt = ScratchData + 0x4000;
// Five infos at 0x40 apart take 0x140 bytes, ending at ScratchData + 0x4540. That is below the
// boxes at 0x4600, whose five slots end at 0x4740, below the part frame at 0x4800.
constexpr uint32_t ModelInfosAt = ScratchData + 0x4400;  // one per entity, 0x40 apart
constexpr uint32_t ColModelsAt = ScratchData + 0x4600;   // one per entity, 0x40 apart
// MatrixUpdate's double copies a vehicle part's matrix back here, but only when the matrix is
// attached at PartFrameAt + HostFrameMatrixOffset.
constexpr uint32_t PartFrameAt = ScratchData + 0x4800;   // its matrix at 0x10
constexpr uint32_t TextureAt = ScratchData + 0x4900;
constexpr uint32_t TargetPointAt = ScratchData + 0x4A00;
// The aiming hook, the crosshair, the torso stub and the no-operation routine are entered with
// this address as their `this`.
constexpr uint32_t SiteObjectAt = ScratchData + 0x4B00;  // `this` of sites that ignore it
// One in five passes through the pad overrides uses this address in place of pad 0, so the
// overrides also see a pad that PutPad never fills.
constexpr uint32_t OtherPadAt = ScratchData + 0x4C00;

// The order fixes the index used by Entity, Box, the model infos, FrameStart::boxes and
// EntityName. Indices 2 and 3 are the vehicles, which is why PutCamRecordBytes picks its vehicle
// target as 2 + Below(2).
constexpr int EntityCount = 5;  // the player, a second character, two vehicles, another
constexpr uint32_t EntityAt[EntityCount] = {PlayerAt, SecondCharacterAt, VehicleAt[0], VehicleAt[1],
                                            OtherEntityAt};
// Keeps the entity slots and the 0x40-byte info and box slots from overlapping.
static_assert(sizeof(HostCharacter) <= 0x1000 && sizeof(HostVehicle) <= 0x1000);
static_assert(sizeof(HostModelInfo) <= 0x40 && sizeof(HostColModel) <= 0x40);

// The game's map lies within about +-2000 on x and y: positions beyond +-4000 are not the
// game's (and from about 1e19 on, squares overflow, which the cameras leave as described).
constexpr float World = 4000.0f;
// The game's model numbers; a model number names a loaded model (the vehicle camera reads
// the model's box without a test).
constexpr int32_t ModelNumbers = 5500;
// These two model numbers are what ModelText writes in its second case, and they head the
// episode's common vehicle models in RunEpisode.
constexpr int16_t Firetruck = 97, Tank = 122;

HostCharacter& Player() { return At<HostCharacter>(PlayerAt); }
// Any index other than 0 gives the second character.
HostCharacter& Character(int i) { return At<HostCharacter>(i == 0 ? PlayerAt : SecondCharacterAt); }
HostVehicle& Vehicle(int i) { return At<HostVehicle>(VehicleAt[i]); }
HostEntity* Entity(int i) { return Ptr<HostEntity>(EntityAt[i]); }
HostColModel& Box(int i) { return At<HostColModel>(ColModelsAt + 0x40 * uint32_t(i)); }
// The host's player records are an array at HostPlayerInfoAddress. PutRecords fills records 0 and
// 1 only.
HostPlayerRecord& Record(int i) { return Ptr<HostPlayerRecord>(HostPlayerInfoAddress)[i]; }
// The byte picks which player record is in focus. PutRecords sets it to 1 in one draw in ten.
uint8_t& FocusIndex() { return At<uint8_t>(HostPlayerIndexAddress); }

// ---------------------------------------------------------------------------------------
// The episode
// ---------------------------------------------------------------------------------------

enum Entry : int {
    AimingHookEntry,
    // The follow, aim and other-flag entries are the same on-foot site. EnterOnFoot logs one of
    // them according to the plug-in's bAiming as it stands just before the entry.
    FollowEntry,
    AimEntry,
    OtherFlagEntry,
    VehicleEntry,
    CrosshairEntry,
    PlayerUpdateEntry,
    AimGuardEntry,
    TorsoEntry,
    FireHeldEntry,
    FirePressedEntry,
    StickXEntry,
    StickYEntry,
    WalkAEntry,
    WalkBEntry,
    RotationEntry,
    AimPredicateEntry,
    NoOperationEntry,
    // The count must stay last: it sizes EntryNames and Tally::entries.
    EntryKinds
};
// The texts are in the enum's order; both the failure description and the printed counts index
// them by Entry.
constexpr const char* EntryNames[EntryKinds] = {
    "aiming hook (0x46D500)",
    "on-foot dispatch, bAiming 0: follow camera",
    "on-foot dispatch, bAiming 1: aiming camera",
    "on-foot dispatch, bAiming 2 to 255: nothing",
    "vehicle camera entries (0x459A54, 0x459B36, 0x459A16)",
    "crosshair (0x505EA9)",
    "player update hook (0x4E72FC)",
    "aim guard (0x4F22A0)",
    "torso stub (0x4EDDB0)",
    "fire held override (2 sites)",
    "fire pressed override (2 sites)",
    "right stick X override (4 sites)",
    "right stick Y override (4 sites)",
    "walk axis A override (14 sites)",
    "walk axis B override (8 sites)",
    "rotation predicate (6 sites)",
    "aim predicate (3 sites)",
    "no-operation (0x468E46)",
};

// What the host's queries answer in one frame.
struct FrameAnswers {
    // The pad queries' answers for the frame. The fire, aim-block and aim-held answers come from
    // PutAnswers' query lambda, so besides 0 and 1 they may be any int.
    int32_t stickX, stickY, walkA, walkB, fireHeld, firePressed, aimBlockA, aimHeld;
    bool aimBlockB, lockRequestA, lockRequestB;
    // An index into Vehicle, used as GetPlayerVehicle's answer.
    int playerVehicle;  // -1: none, else the vehicle
    // Whether the CameraStep double enters the on-foot or the vehicle camera from within the
    // aiming hook, as the host's own camera step would.
    bool nestOnFoot, nestVehicle;
    // Passed as the third and fourth stack arguments of each camera entry, after the target
    // point's address and the heading.
    float fromTheSite[2];  // the two floats the camera sites pass besides point and heading
};

// The host state at the start of a frame, for the failure's description.
struct FrameStart {
    // Taken by SnapshotFrame before any entry runs, because the entries overwrite the host state
    // that DescribeFrame must report after a failure.
    bool wild, clean, fullyClean;
    HostCameraObject camera;
    HostPad pad;
    HostCharacter characters[2];
    HostVehicle vehicles[2];
    HostColModel boxes[EntityCount];
    HostPlayerRecord records[2];
    uint8_t focus;
    float mouseX, mouseY, hudScale;
    int32_t time, viewWidth, viewHeight;
    uint32_t texture;
    Vector3 targetPoint;
    float targetHeading;
    FrameAnswers answers;
    // Set to -1 when the episode loaded no GInput.
    int32_t padActive;
};

// One entry as DescribeFrame lists it. At most 64 are kept per frame.
struct Step {
    Entry entry;
    uint32_t site;
    bool nested;
};

// How the player saves iii_kelvora.ini while the game runs (bLiveSettings).
enum class Save { Generated, ByteOrderMark, Utf16, Empty, Deleted, CrOnly, CutShort, CtrlZ, Held };
// The texts follow the order of the Save enumerators.
constexpr const char* SaveNames[] = {"a new file", "with a byte-order mark", "as UTF-16",
                                     "empty", "deleted", "with CR-only line ends",
                                     "cut short", "with a Ctrl-Z inside",
                                     "held open by another program"};

// One episode's generator, plus the state the test reads back from the plug-in. The global
// `episode` points at it while the episode runs, so the doubles and the describer can reach it.
struct Episode : Generator {
    explicit Episode(uint64_t seed) : Generator(seed) {}
    // A file still held open at the end is closed here, so the next episode can write its own ini.
    ~Episode() {
        if (heldIni != INVALID_HANDLE_VALUE) CloseHandle(heldIni);
    }
    int index = 0;
    std::string settings;
    // Cleared by a save whose sensitivities the cameras cannot use. Only TakeUpRead sets it again,
    // after the plug-in has read a file.
    bool usableSettings = true;
    std::string iniPath;  // the plug-in's iii_kelvora.ini
    HANDLE heldIni = INVALID_HANDLE_VALUE;
    // Counts down once per frame in PlayerTunes; at zero the held handle is closed.
    int heldFrames = 0;
    int saves = 0;
    Save lastSave = Save::Generated;
    // Computed at the start of each frame by RunFrame and copied into the snapshot.
    bool clean = false, fullyClean = false;
    // Marks a box given a reversed or wild size. GenerateFrame redraws such a box with a 60%
    // chance each frame.
    bool wildBox[EntityCount] = {};
    FakeGInputControl* ginput = nullptr;
    // Points into the loaded plug-in's image: the module base plus the offset read from the link
    // map.
    uint8_t* aimingFlag = nullptr;  // the plug-in's bAiming
    // The x87 control word the simulated host runs with for the whole episode. ExpectSiteReturn
    // checks each site against it.
    uint16_t hostX87 = 0;
    // The episode's four vehicle model numbers. Vehicles and one branch of ModelText draw from
    // these.
    int16_t models[4] = {};  // vehicle model numbers of this episode
    FrameAnswers answers{};
    float targetHeading = 0.0f;
    // Bumped by the SetNearClip double. A change across an entry is how the test knows a camera
    // update ran.
    int nearClipCalls = 0;
    bool cameraRan = false, vehicleCameraRan = false;
    // Updated at the end of each frame in which a camera ran, so the next clean camera update can
    // be counted as a recovery.
    bool cameraLeftNonFinite = false;  // the latest camera update wrote a non-finite field
    // Until a checking hook has entered, the first-entry work may allocate, so RunFrame skips its
    // allocation check.
    bool entered = false;              // a hook that checks the sites at its first entry ran
    // Holds the first 64 entries of a frame. Later entries are tallied but not listed.
    Step steps[64];
    int stepCount = 0;
    // The frame's snapshot, rewritten each frame.
    FrameStart start{};
    // Sites the settings installed.
    bool onFoot = false, vehicle = false, crosshair = false, playerUpdate = false, aimGuard = false,
         torso = false, fire = false, stick = false, walk = false, predicates = false;
};

// Null outside a running test: the test body clears it after the episodes.
Episode* episode = nullptr;  // the running one, read by the doubles and the describer
void DescribeFrame(char* out, size_t size);
// The watch calls DescribeFrame when a frame fails or hangs, so the report shows the state the
// frame started from.
FrameWatch watch(DescribeFrame);

// Totals over all episodes of one run. The test resets it and prints it as counts.
struct Tally {
    uint64_t entries[EntryKinds] = {};
    uint64_t nested = 0, frames = 0, wild = 0, clean = 0, fullyClean = 0, cleanCameraUpdates = 0,
             recoveries = 0, episodes = 0, uninstalled = 0, saves = 0, reads = 0;
} tally;

// ---------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------

Rng& R() { return episode->rng; }

// Both helpers hand the draw to the running episode's generator, which decides what a wild frame
// gets.
float Gen(float range) { return episode->Gen(range); }
void Put(float& field, float range) { episode->Put(field, range); }
void PutVector(Vector3& v, float range) {
    Put(v.x, range);
    Put(v.y, range);
    Put(v.z, range);
}
// Each coordinate is the centre plus a draw within the spread. A coordinate beyond World is noted
// as wild, so the frame is not treated as clean.
void PutNear(Vector3& v, const Vector3& around, float spread) {
    float* out[3] = {&v.x, &v.y, &v.z};
    const float centre[3] = {around.x, around.y, around.z};
    for (int i = 0; i < 3; ++i) {
        *out[i] = centre[i] + Gen(spread);
        episode->NoteIfWild(*out[i], World);
    }
}
// Unlike Carried, this tests only finiteness, not magnitude.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Camera state a wild frame may leave behind and the next frames start from. Beyond about
// 1e19 squares overflow, which the cameras leave as described: from such a position the
// next frame may hand the host an infinite length (its output is finite all the same).
bool Carried(const Vector3& v) {
    // At 1e18 a square is 1e36, and three of them still sum well below FLT_MAX (about 3.4e38). At
    // 1e19 a single square is already 1e38, and a sum of three overflows.
    constexpr float Range = 1e18f;
    return InRange(v.x, Range) && InRange(v.y, Range) && InRange(v.z, Range);
}
// Notes each coordinate beyond World, as PutNear does for a single value.
void NoteIfWild(const Vector3& v) {
    for (const float* c : {&v.x, &v.y, &v.z}) episode->NoteIfWild(*c, World);
}

// A clean angle of any size: the host's angles may lie anywhere, and the cameras wrap them.
float AnyAngle() {
    // One draw in ten gives a power of two with exponent 7 to 40, up to about 1.1e12, positive or
    // negative. This stays under the 1e13 beyond which PutTargetPoint marks the frame wild.
    if (R().Chance(0.1)) {
        const float huge = float(uint64_t(1) << R().Between(7, 40));
        return R().Chance(0.5) ? huge : -huge;
    }
    return CleanFloat(R(), 10.0f);
}

// ---------------------------------------------------------------------------------------
// The settings file
// ---------------------------------------------------------------------------------------

// Walk key texts (the code is 0 for the first few: too short or not hexadecimal).
constexpr const char* WalkTexts[] = {
    "",           "12",   "0x",   "0x0",        "0xZZ",   "0x12",   "VKA4",       "\"0x10\"",
    "0xFFFFFFFF", "0x-5", "zz1F", "0X80000000", "0x0x41", "\"12\"", "0x7FFFFFFF", "0x12 # walk"};
// The codes those texts give, and a few more, for the key states.
constexpr int WalkCodes[] = {0x12, 0xA4, 0x10, -1, -5, 0x1F, INT32_MIN, 0x41, INT32_MAX, 0};

// Builds one settings line. In one line of twenty a stray "  " or "=" comes before the key; in one
// of about twelve a trailing comment follows; three lines in ten end in CRLF, the rest in LF.
std::string SettingsLine(const char* key, const std::string& value) {
    // Plain "=" appears twice, so it is drawn one time in three.
    static constexpr const char* Separators[] = {"=", " = ", " ", "\t=\t", " == ", "="};
    std::string line;
    if (R().Chance(0.05)) line += R().Chance(0.5) ? "  " : "=";
    line += key;
    line += R().Pick(Separators);
    line += value;
    if (R().Chance(0.08)) line += R().Chance(0.5) ? " ; note" : "\t# note";
    line += R().Chance(0.3) ? "\r\n" : "\n";
    return line;
}

// `on` is the chance of drawing from the first list, not of the flag ending on. That list mixes
// plain truths with texts like "No", "off" and "0.0", whose reading is the settings reader's to
// decide.
std::string BoolText(double on) {
    static constexpr const char* On[] = {"1", "1", "true", "yes", "No", "off", "0.0", "2", "\"0\""};
    static constexpr const char* Off[] = {"0", "0", "false", "FALSE", "no", "NO", ""};
    return R().Chance(on) ? R().Pick(On) : R().Pick(Off);
}

// With "%.3f", FLT_MAX becomes 39 integer digits plus a sign and ".000", which still fits the 48
// bytes.
std::string FloatText(float value) {
    char text[48];
    static constexpr const char* Formats[] = {"%.9g", "%g", "%e", "%.3f"};
    std::snprintf(text, sizeof text, R().Pick(Formats), double(value));
    return text;
}

// A sensitivity: mostly what players use, at times huge, at times text that reads as none.
// Sensitivities beyond 1e6 are not the game's: with readings beyond the stick's extremes
// they turn the camera by more than a float holds.
std::string SensitivityText(bool& usable) {
    // Nothing in this list exceeds the 1e6 that UsableSettings accepts, so picking from it never
    // clears `usable`.
    static constexpr float Plain[] = {0.0f, 1.0f, 0.5f, -1.0f, 2.5f, 10.0f, 1e-40f, 100.0f, 1e6f};
    // Every value here is beyond 1e6, so picking one marks the file unusable.
    static constexpr float Huge[] = {1e7f, 1e20f, 3.4028235e38f, -3.4028235e38f, 1e38f};
    static constexpr const char* Texts[] = {"abc", "1e39", "1,5", "nan", "inf", "7 units"};
    // One draw in twelve picks a huge value and one in twelve a text; ten in twelve pick a plain
    // value. `usable` is only ever cleared here, so one huge sensitivity makes the whole file
    // unusable.
    switch (R().Below(12)) {
        case 0: {
            usable = false;
            return FloatText(R().Pick(Huge));
        }
        case 1: return R().Pick(Texts);
        default: return FloatText(R().Pick(Plain));
    }
}

// fFOV over and beyond its range: the plug-in takes the game's 70 where it cannot use it.
std::string FieldOfViewText() {
    // The list spans the values the plug-in can take and those it must replace with 70: zero,
    // negative zero, negatives, a denormal, 180 and beyond, and FLT_MAX.
    static constexpr float Values[] = {70.0f,         0.0f,   -0.0f,  -10.0f,  1e-45f,
                                       179.99f,       180.0f, 200.0f, 1000.0f, 1e30f,
                                       3.4028235e38f, 100.0f, 99.99f, 45.0f,   5.0f};
    static constexpr const char* Texts[] = {"abc", "nan", "70 degrees", "1e39", "-inf"};
    // One draw in five writes a text instead of a number.
    return R().Chance(0.2) ? std::string(R().Pick(Texts)) : FloatText(R().Pick(Values));
}

// Six cases, with the default taking two of them, so "1" is written a third of the time. Case 0
// names one of the episode's own vehicle models.
std::string ModelText() {
    switch (R().Below(6)) {
        case 0: return std::to_string(episode->models[R().Below(4)]);
        case 1: return R().Chance(0.5) ? "97" : "122";
        case 2: {
            static constexpr const char* Odd[] = {"-1",  "0",           "2147483647", "-2147483648",
                                                  "abc", "99999999999", "0x61"};
            return R().Pick(Odd);
        }
        case 3: return std::to_string(R().Between(0, ModelNumbers - 1));
        default: return "1";
    }
}

// At most one line per key, so the array sized by SettingKeyCount is enough. An Int key may be
// left out, making count smaller.
std::string GenerateSettings(bool& usable) {
    usable = true;
    std::string lines[SettingKeyCount];
    int count = 0;
    auto add = [&](const char* key, const std::string& value) {
        lines[count++] = SettingsLine(key, value);
    };
    // Every key of the plug-in's table: most files switch the plug-in and its cameras on.
    const auto onChance = [](const SettingKey& key) {
        // bEnable is on in 97% of files. Start-up keys other than bTorsoFix are on in 85%, except
        // the report (30%) and live settings (60%); every other flag is on half the time.
        if (key.flag == &SettingsRecord::bEnable) return 0.97;
        if (key.use == SettingUse::AtStart && key.flag != &SettingsRecord::bTorsoFix) {
            if (key.flag == &SettingsRecord::bStartupReport) return 0.3;
            if (key.flag == &SettingsRecord::bLiveSettings) return 0.6;
            return 0.85;
        }
        return 0.5;
    };
    // Float keys with the field-of-view rule draw an fFOV text. Every other Float key draws a
    // sensitivity, and any one of them can clear `usable`.
    for (const SettingKey& key : SettingKeys) {
        switch (key.kind) {
            case SettingKind::Bool: add(key.key, BoolText(onChance(key))); break;
            case SettingKind::Float:
                add(key.key, key.rule == ValueRule::FieldOfView ? FieldOfViewText()
                                                                : SensitivityText(usable));
                break;
            case SettingKind::KeyText: add(key.key, R().Pick(WalkTexts)); break;
            case SettingKind::Int:
                // Left out four times in ten.
                if (!R().Chance(0.6)) add(key.key, ModelText());  // else missing: 1
                break;
        }
    }
    // Any order; now and then a later line for a key already given (the first one counts),
    // a section header or a comment.
    for (int i = count - 1; i > 0; --i) std::swap(lines[i], lines[R().Below(i + 1)]);
    // The shuffled lines are joined here. After any line, a section header or a comment line may
    // follow, each with a 3% chance.
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += lines[i];
        if (R().Chance(0.03)) text += "[Settings]\n";
        if (R().Chance(0.03)) text += "# a comment = 1\n";
    }
    if (R().Chance(0.1)) text += SettingsLine("bEnable", "0");  // later: no effect
    return text;
}

// Whether the cameras can use the settings a file gives: stick sensitivities a float can
// turn the camera by (see SensitivityText).
bool UsableSettings(const std::string& text) {
    // Runs the plug-in's own parser and applier on the text, so the judgment matches what the
    // plug-in would load. The 1e6 bound is the one SensitivityText draws against.
    SettingsFile file = ParseSettingsText(text);
    SettingsRecord record{};
    ApplySettingsFile(file, record);
    return std::fabs(record.fRightStickVerticalSensitivity) <= 1e6f &&
           std::fabs(record.fRightStickHorizontalSensitivity) <= 1e6f;
}

// Written in binary mode, so the generated CR and LF bytes reach the file unchanged. If the file
// cannot be opened, the save is silently skipped.
void WriteIni(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Now and then the player saves iii_kelvora.ini anew, as players do, and real time passes
// (the plug-in looks at the file about once a second, and its clock may wrap).
void PlayerTunes() {
    // Each frame moves the seam's tick count forward by 0 to 1599 ms.
    Episode& e = *episode;
    Seam().tickCount += DWORD(R().Below(1600));
    // In one frame in 500, the clock is set within 3000 ms of 0xFFFFFFFF, so it wraps through zero
    // within the next few frames.
    if (R().Chance(0.002)) Seam().tickCount = 0xFFFFFFFFu - DWORD(R().Below(3000));
    // The held handle is released once its frame count runs out.
    if (e.heldIni != INVALID_HANDLE_VALUE && --e.heldFrames <= 0) {
        CloseHandle(e.heldIni);
        e.heldIni = INVALID_HANDLE_VALUE;
    }
    // A save happens in 2% of frames, and never while the file is held.
    if (!R().Chance(0.02) || e.heldIni != INVALID_HANDLE_VALUE) return;
    bool usable = true;
    std::string text = GenerateSettings(usable);
    // Below(9) covers all nine Save kinds. Generated, Deleted and Held leave the text as
    // generated.
    const Save kind = Save(R().Below(9));
    switch (kind) {
        case Save::ByteOrderMark: text = "\xEF\xBB\xBF" + text; break;
        // Every byte is followed by a zero byte after a little-endian byte-order mark. This gives
        // proper UTF-16 only for ASCII, which is all GenerateSettings produces.
        case Save::Utf16: {
            std::string wide = "\xFF\xFE";
            for (char c : text) wide += std::string{c, '\0'};
            text = wide;
            break;
        }
        case Save::Empty: text.clear(); break;
        case Save::CrOnly:
            for (char& c : text)
                if (c == '\n') c = '\r';
            break;
        // Keeps anywhere from 0 to every byte of the text.
        case Save::CutShort: text.resize(size_t(R().Below(int(text.size()) + 1))); break;
        case Save::CtrlZ: text.insert(size_t(R().Below(int(text.size()) + 1)), "\x1A"); break;
        default: break;
    }
    // The file is either deleted or written; a Held save writes it first and then holds it.
    if (kind == Save::Deleted)
        DeleteFileA(e.iniPath.c_str());
    else
        WriteIni(e.iniPath, text);
    // The file is opened with share mode 0, so other opens of it fail until PlayerTunes closes the
    // handle, 1 to 200 frames later.
    if (kind == Save::Held) {
        e.heldIni = CreateFileA(e.iniPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
        e.heldFrames = R().Between(1, 200);
    }
    // Moves the seam's file clock forward by a random amount with each save.
    Seam().fileTimeShift += uint64_t(R().Between(1, 30000000));
    // The text is kept for TakeUpRead and for the description. A deleted file is shown as
    // "(deleted)".
    e.settings = kind == Save::Deleted ? std::string("(deleted)") : text;
    e.lastSave = kind;
    // A look may take the file up in any entry of a frame: from now on the frames count as
    // clean only while both the settings in force and the saved ones are usable.
    if (kind != Save::Deleted && kind != Save::Utf16) e.usableSettings &= UsableSettings(text);
    ++e.saves;
    ++tally.saves;
}

// After a frame in which the plug-in read the file: what the cameras use now. A file it
// cannot use changes nothing.
void TakeUpRead(bool read) {
    // `read` is true when the seam saw a successful open of the file with GENERIC_READ during the
    // frame.
    Episode& e = *episode;
    if (!read) return;
    ++tally.reads;
    // Like an empty parse below, these give the cameras nothing, so the flag stays as it was.
    if (e.lastSave == Save::Utf16 || e.lastSave == Save::Deleted) return;
    if (ParseSettingsText(e.settings).entries.empty()) return;
    // A read of a usable file can make frames clean again after an earlier unusable save.
    e.usableSettings = UsableSettings(e.settings);
}

// ---------------------------------------------------------------------------------------
// Host state
// ---------------------------------------------------------------------------------------

void PutPlacement(HostMatrix& m, const Vector3& around, float spread) {
    // The heading is drawn within ±3.2 radians, and the matrix is a turn about z: for angle a,
    // right is (cos a, sin a, 0) and forward is (-sin a, cos a, 0).
    const float a = R().Uniform(-3.2f, 3.2f);
    const SineCosine turn = SineAndCosine(a);
    const float c = float(turn.cosine), s = float(turn.sine);
    m.right = {c, s, 0.0f};
    m.forward = {-s, c, 0.0f};
    m.up = {0.0f, 0.0f, 1.0f};
    // One case in eight faces forward straight up, one draws a random forward, and one draws
    // random right and up vectors. The other five keep the clean turn.
    switch (R().Below(8)) {
        case 0: m.forward = {0.0f, 0.0f, 1.0f}; break;  // facing straight up: no heading
        case 1: PutVector(m.forward, 1.0f); break;
        case 2:
            PutVector(m.right, 2.0f);
            PutVector(m.up, 2.0f);
            break;
        default: break;
    }
    PutNear(m.position, around, spread);
    // Nonzero: the host's own transform places offsets; zero: the heading-only transform.
    m.attachment = R().Chance(0.5) ? nullptr : Ptr<void>(R().Bits() | 1u);
}

// Each axis gets a minimum within the clean range and a maximum equal to it (one draw in ten) or
// up to 20 above it.
void PutBox(int i) {
    HostColModel& box = Box(i);
    episode->wildBox[i] = false;
    float* mins[3] = {&box.boxMin.x, &box.boxMin.y, &box.boxMin.z};
    float* maxs[3] = {&box.boxMax.x, &box.boxMax.y, &box.boxMax.z};
    for (int axis = 0; axis < 3; ++axis) {
        *mins[axis] = CleanFloat(R(), 6.0f);
        *maxs[axis] = R().Chance(0.1) ? *mins[axis] : *mins[axis] + R().Uniform(0.0f, 20.0f);
        // Only wild frames may spoil an axis, with a 15% chance per axis.
        if (!episode->wildFrame || !R().Chance(0.15)) continue;
        // A box with its maximum below its minimum is no model's: the vehicle camera takes
        // the square root of its sizes as described, so it is given in wild frames only.
        if (R().Chance(0.5)) {
            // After the swap the maximum is the old minimum, and subtracting 1 keeps it below the
            // minimum even when both were equal. For example, min 2 and max 5 become min 5 and max
            // 1; min 3 and max 3 become min 3 and max 2.
            std::swap(*mins[axis], *maxs[axis]);
            *maxs[axis] -= 1.0f;
        } else {
            *maxs[axis] = WildFloat(R());
        }
        // The spoiled maximum is recorded in the episode's wild set, and the box is flagged for
        // redrawing.
        episode->wild.Note(*maxs[axis], 0.0f);
        episode->wildBox[i] = true;
    }
}

// Every entity's model number names a model with a box.
void PointModelTable() {
    // Run every frame because model numbers change. Entities are visited in index order, so when
    // two share a model number the later one's info, and its box, wins the table slot.
    for (int i = 0; i < EntityCount; ++i) {
        HostModelInfo& info = At<HostModelInfo>(ModelInfosAt + 0x40 * uint32_t(i));
        info.colModel = &Box(i);
        At<HostModelInfo*>(HostModelInfoTableAddress +
                           4 * uint32_t(uint16_t(Entity(i)->modelIndex))) = &info;
    }
}

void PutCharacter(int i, const Vector3& around) {
    // The list gives common state words plus -1, INT32_MIN and INT32_MAX. Seven draws in ten pick
    // from it; the rest are any int.
    static constexpr int32_t States[] = {0,  1,  12, 16, 17, 18, 21, 22, 23,        24,
                                         25, 32, 34, 35, 40, 44, 45, -1, INT32_MIN, INT32_MAX};
    HostCharacter& c = Character(i);
    PutPlacement(c.entity.placement, around, 40.0f);
    // The status byte is fully random, kind bits included.
    c.entity.typeAndStatus = uint8_t(R().Bits());
    c.entity.modelIndex = int16_t(R().Between(0, ModelNumbers - 1));
    Put(c.entity.movement, 2.0f);
    c.state = R().Chance(0.7) ? R().Pick(States) : AnyInt(R());
    c.secondState = R().Chance(0.8) ? R().Between(0, 5) : AnyInt(R());
    for (HostWeaponSlot& slot : c.weapons) {
        slot.type = R().Chance(0.85) ? R().Between(0, 12) : AnyInt(R());
        slot.state = R().Chance(0.85) ? R().Between(0, 3) : AnyInt(R());
    }
    // Always a valid slot, though the slot's weapon type and state may be any int.
    c.currentWeaponSlot = uint8_t(R().Below(HostWeaponSlotCount));
    // Mostly no lock. Lock values 1 and 2 are common, and 255 is included as an extreme.
    static constexpr uint8_t Locks[] = {0, 0, 0, 0, 1, 1, 2, 255};
    c.targetLock = R().Chance(0.9) ? R().Pick(Locks) : uint8_t(R().Bits());
    // Three draws in ten leave no locked target; otherwise any of the five entities.
    c.lockedTarget = R().Chance(0.3) ? nullptr : Entity(R().Below(EntityCount));
}

// A vehicle is placed within 30 of its centre. RunFrame's GenerateFrame passes either the player's
// position or the vehicle's last one.
void PutVehicle(int i, const Vector3& around) {
    HostVehicle& v = Vehicle(i);
    PutPlacement(v.entity.placement, around, 30.0f);
    const uint8_t bits = uint8_t(R().Bits());
    // In 85% of draws the kind bits are forced to 2 and the other bits kept. Otherwise the whole
    // byte is random, so some frames hand a vehicle that is not of vehicle kind.
    v.entity.typeAndStatus = R().Chance(0.85) ? uint8_t((bits & ~HostEntityKindMask) | 2) : bits;
    // Drawn from the episode's four models, so PointModelTable gives it one of the scene's boxes.
    v.entity.modelIndex = episode->models[R().Below(4)];
    Put(v.entity.movement, 2.0f);
    // Half the vehicles have no part frame.
    v.partFrame = R().Chance(0.5) ? nullptr : Ptr<uint8_t>(PartFrameAt);
}

// Entity 4 is placed within 60 of the player's current position.
void PutOtherEntity() {
    HostEntity& e = *Entity(4);
    PutPlacement(e.placement, Player().entity.placement.position, 60.0f);
    e.typeAndStatus = uint8_t(R().Bits());
    e.modelIndex = int16_t(R().Between(0, ModelNumbers - 1));
    Put(e.movement, 2.0f);
}

// The cam record the checks read and PutCarriedCamState resets.
HostCamRecord& Cam() { return HostCam(); }

// The camera state the plug-in carries from frame to frame, set anew as the host does on
// its own resets: at times with coincident points (the camera on the pivot, the front
// straight down), at times with angles of any size.
void PutCarriedCamState() {
    // Three cases in six scatter the camera near the target with a random front. The others put
    // the camera on the target, on the follow pivot, or set the front straight down or to zero,
    // keeping the previous position.
    HostCamRecord& cam = Cam();
    const Vector3 target = At<Vector3>(TargetPointAt);
    switch (R().Below(6)) {
        case 0:
            cam.position = target;  // the camera on the point it follows
            break;
        case 1:  // on the follow camera's pivot
            // For example, a target at z 10 with a height offset of 1 gives 10 + 0.05 + 1 + 0.2 =
            // 11.25.
            cam.position = {target.x, target.y, target.z + 0.05f + cam.heightOffset + 0.2f};
            break;
        case 2:
            cam.front = R().Chance(0.5) ? Vector3{0.0f, 0.0f, -1.0f} : Vector3{0.0f, 0.0f, 0.0f};
            break;
        default:
            PutNear(cam.position, target, 12.0f);
            PutVector(cam.front, 1.0f);
            break;
    }
    NoteIfWild(cam.position);
    // Three times in ten the pitch is any angle; otherwise it is a clean pitch within 2.
    cam.pitch = R().Chance(0.3) ? AnyAngle() : CleanFloat(R(), 2.0f);
    cam.heading = AnyAngle();
    // In half the wild frames, one of five fields gets a wild float, noted against that field's
    // normal range.
    if (episode->wildFrame && R().Chance(0.5)) {
        const std::pair<float*, float> fields[] = {{&cam.position.x, World},
                                                   {&cam.position.z, World},
                                                   {&cam.front.y, 1.0f},
                                                   {&cam.pitch, 2.0f},
                                                   {&cam.heading, 10.0f}};
        const auto& [field, range] = fields[R().Below(5)];
        *field = WildFloat(R());
        episode->wild.Note(*field, range);
    }
}

// Each input-lock byte and the reset request are zero 85% of the time, otherwise a random byte.
void PutCamRecordBytes() {
    HostCamRecord& cam = Cam();
    for (uint8_t& lock : cam.inputLock) lock = R().Chance(0.85) ? 0 : uint8_t(R().Bits());
    cam.resetRequest = R().Chance(0.85) ? 0 : uint8_t(R().Bits());
    // Eight in ten frames have state word 3; the rest any int.
    cam.stateWord = R().Chance(0.8) ? 3 : AnyInt(R());
    // Mode 4 takes three of the ten entries; 85% of draws use the list, the rest any 16-bit word.
    static constexpr int16_t Modes[] = {4, 4, 4, 7, 8, 16, 34, 37, 0, 18};
    cam.mode = R().Chance(0.85) ? R().Pick(Modes) : AnyWord(R());
    Put(cam.heightOffset, 3.0f);
    cam.requestedHeading = AnyAngle();
    // Half the time the target is one of the two vehicles (indices 2 and 3); otherwise any of the
    // five entities.
    cam.target = Entity(R().Chance(0.5) ? 2 + R().Below(2) : R().Below(EntityCount));
    // Seven in ten draws lie within 3 s either side of the host clock. The sum is done in unsigned
    // arithmetic, so near INT32_MAX it wraps instead of overflowing a signed int.
    cam.handControlUntil =
        R().Chance(0.7) ? int32_t(uint32_t(HostTimeMs()) + uint32_t(R().Between(-3000, 3000)))
                        : AnyInt(R());
}

// The zoom step is one of 1 to 4 in 85% of draws, otherwise a float drawn within 5.
void PutCameraObject() {
    HostCameraObject& camera = HostCamera();
    static constexpr float Zooms[] = {1.0f, 2.0f, 3.0f, 4.0f};
    if (R().Chance(0.85))
        camera.zoomStep = R().Pick(Zooms);
    else
        Put(camera.zoomStep, 5.0f);
    Put(camera.extraOrbitRadius, 3.0f);
    Put(camera.vehicleDistance, 20.0f);
    Put(camera.mouseSensitivityX, 0.05f);
    Put(camera.mouseSensitivityY, 0.05f);
    // Always a valid cam index.
    camera.activeCam = int8_t(R().Below(HostCamRecordCount));
    camera.cams[1].mode = R().Chance(0.5) ? 4 : AnyWord(R());
    camera.cams[2].mode = R().Chance(0.5) ? 4 : AnyWord(R());
}

// Requests are raised in three frames in ten. In those, each of the four bytes is nonzero with
// even odds; the `| 1` keeps a raised request from being 0.
void PutRequests() {
    HostCameraObject& camera = HostCamera();
    const bool raise = R().Chance(0.3);
    auto request = [&] { return raise && R().Chance(0.5) ? uint8_t(R().Bits() | 1u) : uint8_t(0); };
    camera.placeBehindRequest = request();
    camera.placeInFrontRequest = request();
    camera.adoptHeadingRequest = request();
    camera.resetStampFlag = request();
}

// Zero button words are common, but any 16-bit word can occur for the buttons, analogue, walk
// directions and pad mode.
void PutPad() {
    HostPad& pad = HostPad0();
    pad.button08 = R().Chance(0.6) ? 0 : AnyWord(R());
    pad.previousButton08 = R().Chance(0.6) ? 0 : AnyWord(R());
    static constexpr int16_t Analogue[] = {0, 29, 30, 31, 128, 255, -1};
    pad.lockAnalogue = R().Chance(0.7) ? R().Pick(Analogue) : AnyWord(R());
    for (int16_t* word : {&pad.walkAMinus, &pad.walkAPlus, &pad.walkBMinus, &pad.walkBPlus})
        *word = R().Chance(0.5) ? int16_t(R().Between(0, 255)) : AnyWord(R());
    static constexpr int16_t Modes[] = {0, 1, 2, 3, 4, 4};
    pad.padMode = R().Chance(0.8) ? R().Pick(Modes) : AnyWord(R());
}

// Draws every answer the pad queries give this frame, plus the two extra floats the camera sites
// receive.
void PutAnswers() {
    FrameAnswers& a = episode->answers;
    // Half the readings are 0. Of the rest, four in five lie in -128 to 127 and one is any int,
    // beyond the stick's extremes.
    auto stick = [&] {
        if (R().Chance(0.5)) return int32_t(0);
        return R().Chance(0.8) ? R().Between(-128, 127) : AnyInt(R());
    };
    // `zero` is the chance of 0. The remaining draws split evenly between 1 and any int.
    auto query = [&](double zero) {
        return R().Chance(zero) ? 0 : R().Chance(0.5) ? 1 : AnyInt(R());
    };
    a.stickX = stick();
    a.stickY = stick();
    // The walk axes are any int, with no bias toward the pad's range.
    a.walkA = AnyInt(R());
    a.walkB = AnyInt(R());
    a.fireHeld = query(0.7);
    a.firePressed = query(0.8);
    a.aimBlockA = query(0.85);
    a.aimHeld = query(0.4);
    a.aimBlockB = R().Chance(0.15);
    a.lockRequestA = R().Chance(0.2);
    a.lockRequestB = R().Chance(0.2);
    // In three frames in ten the player is in vehicle 0 or 1.
    a.playerVehicle = R().Chance(0.7) ? -1 : R().Below(2);
    // In 35% of frames every condition for aiming is forced to hold. This overrides the draws
    // above, including the vehicle.
    if (R().Chance(0.35)) {  // every pad condition of aiming holds
        a.aimBlockA = 0;
        a.aimBlockB = false;
        a.aimHeld = 1;
        a.playerVehicle = -1;
    }
    // Half the frames nest the on-foot camera in the camera step, and three in ten nest the
    // vehicle camera.
    a.nestOnFoot = R().Chance(0.5);
    a.nestVehicle = R().Chance(0.3);
    a.fromTheSite[0] = Gen(10.0f);
    a.fromTheSite[1] = Gen(10.0f);
}

// The clock is advanced in unsigned arithmetic, so steps past INT32_MAX wrap instead of
// overflowing.
void AdvanceClock() {
    int32_t& time = At<int32_t>(HostTimeMsAddress);
    // Frames of 144, 60 and 30 frames a second, pauses, a clock that stands still or goes
    // back (a new game).
    static constexpr int32_t Steps[] = {0,    1,    7,    16,    17,     33,  34, 100,
                                        101,  1499, 1500, 1501,  3000,   -1,  -33, -90000};
    // One frame in a hundred jumps to within 3000 ms of INT32_MAX or just below -1. About one in
    // two hundred takes any int. The rest step by a value from the list, which includes 0 and
    // backward steps.
    if (R().Chance(0.01))
        time = R().Chance(0.5) ? INT32_MAX - R().Between(0, 3000) : -1 - R().Between(0, 3000);
    else if (R().Chance(0.005))
        time = AnyInt(R());
    else
        time = int32_t(uint32_t(time) + uint32_t(R().Pick(Steps)));
}

// Six frames in ten leave the mouse still, with x as -0 one time in five.
void PutMouse() {
    float& x = At<float>(HostMouseDeltaXAddress);
    float& y = At<float>(HostMouseDeltaYAddress);
    if (R().Chance(0.6)) {
        x = R().Chance(0.8) ? 0.0f : -0.0f;
        y = 0.0f;
        return;
    }
    // Half the wild frames move the mouse by NaN, an infinity or more than a float holds.
    const double share = episode->wildShare;
    if (episode->wildFrame) episode->wildShare = 0.5;
    Put(x, 2000.0f);
    Put(y, 2000.0f);
    episode->wildShare = share;
}

// View sizes lie in 0 to 4000, zero included, for 80% of draws; the rest are any int.
void PutHud() {
    Put(At<float>(HostHudScaleAddress), 4.0f);
    At<int32_t>(HostViewWidthAddress) = R().Chance(0.8) ? R().Between(0, 4000) : AnyInt(R());
    At<int32_t>(HostViewHeightAddress) = R().Chance(0.8) ? R().Between(0, 4000) : AnyInt(R());
    // The host's crosshair texture may be missing.
    At<uint32_t>(HostCrosshairTextureAddress) = R().Chance(0.3) ? 0 : TextureAt;
    At<uint32_t>(TextureAt) = R().Bits();
}

// Record 0 belongs to the player and record 1 to the second character. Each controls a vehicle in
// a quarter of the draws.
void PutRecords() {
    auto vehicleOrNone = [&]() -> HostVehicle* {
        return R().Chance(0.75) ? nullptr : &Vehicle(R().Below(2));
    };
    Record(0).character = &Player();
    Record(0).controlledVehicle = vehicleOrNone();
    Record(1).character = &Character(1);
    Record(1).controlledVehicle = vehicleOrNone();
    FocusIndex() = R().Chance(0.9) ? 0 : 1;
}

// Gives each walk code, including the negative and extreme ones, a key state with 0, the high bit,
// 1 or 0x7FFF. Zero is weighted double.
void PutKeys() {
    for (int code : WalkCodes) {
        static constexpr int16_t States[] = {
            0, 0, int16_t(0x8000), int16_t(0xFF80), 1, int16_t(0x7FFF)};
        Seam().keyStates[code] = R().Pick(States);
    }
}

// Fields the host keeps and the plug-in writes: as the host leaves them each frame.
void PutWrittenFields() {
    // Redrawn each frame, so a clean frame's finite checks see this frame's draws or the plug-in's
    // writes, not a value left over from an earlier wild frame.
    for (int i = 0; i < 2; ++i) {
        Put(Character(i).heading, 7.0f);
        Put(Character(i).heading2, 7.0f);
        Put(Character(i).aimValue, 10.0f);
        Put(Vehicle(i).partHeading, 7.0f);
        Put(Vehicle(i).partElevation, 1.0f);
    }
    HostCameraObject& camera = HostCamera();
    if (R().Chance(0.8)) {
        // Eight times in ten the crosshair starts at the screen centre.
        camera.crosshairX = camera.crosshairY = 0.5f;
    } else {
        Put(camera.crosshairX, 1.0f);
        Put(camera.crosshairY, 1.0f);
    }
    // Cleared each frame.
    HostIgnoredEntity() = nullptr;
}

// One case in six puts the target on the player, one on the camera's position (coincident points),
// and one anywhere within World of the origin. The other three put it within 3 of the player.
void PutTargetPoint() {
    Vector3& target = At<Vector3>(TargetPointAt);
    const Vector3 player = Player().entity.placement.position;
    switch (R().Below(6)) {
        case 0: target = player; break;
        case 1: target = Cam().position; break;  // the pivot on the camera
        case 2: PutNear(target, {0.0f, 0.0f, 0.0f}, World); break;
        default: PutNear(target, player, 3.0f); break;
    }
    NoteIfWild(target);
    // Three times in ten the heading is the player's own heading field, which PutWrittenFields
    // draws and which may be wild.
    episode->targetHeading = R().Chance(0.3) ? Player().heading : AnyAngle();
    // Headings beyond 1e13 mark the frame wild. AnyAngle's largest values, about 1.1e12, stay
    // below that.
    if (!InRange(episode->targetHeading, 1e13f)) episode->wildFrame = true;
}

// The whole host state at the first frame, then some of it anew each frame.
void GenerateFrame(bool first) {
    // On the first frame every group is drawn; afterward each group is redrawn with its own
    // chance.
    Episode& e = *episode;
    e.BeginFrame(0.2, 0.05);
    // Order matters here. Characters come before vehicles and the other entity, which are placed
    // near the player. The model table is pointed after the model numbers change. The target point
    // is drawn before the carried cam state that reads it.
    auto now = [&](double p) { return first || R().Chance(p); };
    AdvanceClock();
    PutMouse();
    PutAnswers();
    if (now(0.3)) PutPad();
    if (now(0.2)) HostPad0().controlLock = R().Chance(0.85) ? 0 : uint8_t(R().Bits());
    if (now(0.2)) PutKeys();
    if (e.ginput != nullptr && now(0.1)) e.ginput->padActive = R().Chance(0.6);
    if (now(0.15)) PutCameraObject();
    if (now(0.05)) PutRequests();
    if (now(0.3)) PutCamRecordBytes();
    if (now(0.3))
        PutCharacter(
            0, R().Chance(0.9) ? Player().entity.placement.position : Vector3{0.0f, 0.0f, 0.0f});
    if (now(0.1)) PutCharacter(1, Player().entity.placement.position);
    if (now(0.1)) PutOtherEntity();
    for (int i = 0; i < 2; ++i)
        if (now(0.15))
            PutVehicle(i, R().Chance(0.5) ? Player().entity.placement.position
                                          : Vehicle(i).entity.placement.position);
    for (int i = 0; i < EntityCount; ++i)
        if (now(0.05) || (e.wildBox[i] && R().Chance(0.6))) PutBox(i);
    PointModelTable();
    if (now(0.2)) PutRecords();
    if (now(0.1)) PutHud();
    PutTargetPoint();
    if (now(0.04)) PutCarriedCamState();
    PutWrittenFields();
}

// ---------------------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------------------

// A float handed to a host routine: finite whenever the frame's inputs and the state
// carried over are.
void Handed(const char* what, float value) {
    // Only fully clean frames are checked: inputs clean, settings usable, and carried state in
    // range.
    if (episode->fullyClean && !std::isfinite(value))
        watch.Fail("non-finite %s (%.9g) handed to the host in a clean frame", what, double(value));
}
void Handed(const char* what, const Vector3& v) {
    Handed(what, v.x);
    Handed(what, v.y);
    Handed(what, v.z);
}

// Checks that the site returned with the stack, x87 stack and control word the host's call
// expects. `removedBytes` is the size of the stack arguments the site pops: 16 for four, 12 for
// three, 0 for none.
void ExpectSiteReturn(const char* what, const SiteResult& result, uint32_t removedBytes) {
    randomhost::ExpectSiteReturn(watch, what, result, removedBytes, episode->hostX87);
}

// Fails unconditionally. Only the clean-frame check calls it.
void ExpectWrittenFinite(const char* what, float value) {
    if (!std::isfinite(value))
        watch.Fail("non-finite %s (%.9g) written in a clean frame", what, double(value));
}
void ExpectWrittenFinite(const char* what, const Vector3& v) {
    ExpectWrittenFinite(what, v.x);
    ExpectWrittenFinite(what, v.y);
    ExpectWrittenFinite(what, v.z);
}

// Covers the cam fields the camera updates write. The result sets cameraLeftNonFinite.
bool CamFieldsFinite(const HostCamRecord& cam) {
    for (float value :
         {cam.pitch, cam.heading, cam.fov, cam.orbitDistance, cam.distanceA, cam.distanceB})
        if (!std::isfinite(value)) return false;
    for (const Vector3& v : {cam.pivot, cam.front, cam.position, cam.lookPoint, cam.up})
        if (!Finite(v)) return false;
    return true;
}

// Cam fields are checked only when a camera ran this frame, and the vehicle distances only when a
// vehicle camera ran. The characters, vehicle parts and crosshair are checked in every clean
// frame.
void ExpectCleanFrameWroteFinite() {
    const Episode& e = *episode;
    const HostCamRecord& cam = Cam();
    if (e.cameraRan) {
        const std::pair<const char*, float> scalars[] = {
            {"cam pitch (0xA8)", cam.pitch},       {"cam heading (0xB8)", cam.heading},
            {"cam field of view (0xB0)", cam.fov}, {"cam distance 0x74", cam.orbitDistance},
            {"cam distance 0x7C", cam.distanceA},  {"cam distance 0x8C", cam.distanceB}};
        for (const auto& [name, value] : scalars) ExpectWrittenFinite(name, value);
        const std::pair<const char*, Vector3> vectors[] = {
            {"cam pivot (0xF8)", cam.pivot},
            {"cam front (0x140)", cam.front},
            {"cam position (0x14C)", cam.position},
            {"cam look point (0x158)", cam.lookPoint},
            {"cam up (0x164)", cam.up}};
        for (const auto& [name, value] : vectors) ExpectWrittenFinite(name, value);
    }
    if (e.vehicleCameraRan) {
        ExpectWrittenFinite("cam distance 0xC8", cam.vehicleNearDistance);
        ExpectWrittenFinite("cam distance 0xCC", cam.vehicleDistance);
    }
    for (int i = 0; i < 2; ++i) {
        ExpectWrittenFinite("character heading (0x2DC)", Character(i).heading);
        ExpectWrittenFinite("character heading (0x2E0)", Character(i).heading2);
        ExpectWrittenFinite("character aim value (0x5EC)", Character(i).aimValue);
        ExpectWrittenFinite("vehicle part heading (0x580)", Vehicle(i).partHeading);
        ExpectWrittenFinite("vehicle part elevation (0x584)", Vehicle(i).partElevation);
    }
    ExpectWrittenFinite("crosshair x (0x19C)", HostCamera().crosshairX);
    ExpectWrittenFinite("crosshair y (0x1A0)", HostCamera().crosshairY);
}

// ---------------------------------------------------------------------------------------
// The host's routines
// ---------------------------------------------------------------------------------------

void Log(Entry entry, uint32_t site, bool nested) {
    // Counts every entry, even those beyond the 64 listed steps.
    ++tally.entries[entry];
    if (nested) ++tally.nested;
    Episode& e = *episode;
    // Every hook but the two that only jump checks the sites at its first entry.
    if (entry != TorsoEntry && entry != AimGuardEntry) e.entered = true;
    if (e.stepCount < int(std::size(e.steps))) e.steps[e.stepCount++] = {entry, site, nested};
}

// The flag is read before the entry, so the logged kind is the branch the dispatch takes.
void EnterOnFoot(bool nested) {
    Episode& e = *episode;
    const uint8_t flag = *e.aimingFlag;
    Log(flag == 0 ? FollowEntry : flag == 1 ? AimEntry : OtherFlagEntry, ks::OnFootCameraSite, nested);
    // The host may pass any of its cam records; the plug-in updates the first.
    const uint32_t hostCam = Addr(&HostCamera().cams[R().Below(HostCamRecordCount)]);
    const int before = e.nearClipCalls;
    // The stack arguments are the target point's address, the heading's bits and the two floats
    // from the site.
    const SiteResult result =
        EnterHostSite(ks::OnFootCameraSite, hostCam,
                      {TargetPointAt, Bits(e.targetHeading), Bits(e.answers.fromTheSite[0]),
                       Bits(e.answers.fromTheSite[1])});
    // Four stack arguments of 4 bytes each make the 16 bytes.
    ExpectSiteReturn("the on-foot dispatch", result, 16);
    // A near-clip call during the entry, or during entries nested in it, shows that a camera
    // update ran.
    if (e.nearClipCalls != before) e.cameraRan = true;
}

// Enters a random one of the vehicle camera sites with the same arguments as the on-foot dispatch.
void EnterVehicle(bool nested) {
    Episode& e = *episode;
    const uint32_t site = R().Pick(ks::VehicleCameraSites);
    Log(VehicleEntry, site, nested);
    const int before = e.nearClipCalls;
    const SiteResult result =
        EnterHostSite(site, Addr(&HostCamera().cams[R().Below(HostCamRecordCount)]),
                      {TargetPointAt, Bits(e.targetHeading), Bits(e.answers.fromTheSite[0]),
                       Bits(e.answers.fromTheSite[1])});
    ExpectSiteReturn("a vehicle camera entry", result, 16);
    // A vehicle entry counts both as a camera update and as a vehicle camera update.
    if (e.nearClipCalls != before) e.cameraRan = e.vehicleCameraRan = true;
}

// Both arguments are checked before the answer is drawn. In wild frames, one answer in ten is a
// wild float.
float AngleAnswer(float x, float y) {
    Handed("angle-of-vector argument", x);
    Handed("angle-of-vector argument", y);
    if (episode->wildFrame && R().Chance(0.1)) return WildFloat(R());
    // Computed in double as atan2(y, x).
    double angle = ArcTangent2(y, x);
    // Any range: the callers wrap it.
    if (R().Chance(0.1)) angle += 2.0 * M_PI * R().Between(-1000, 1000);
    return float(angle);
}

// Six answers in ten report no hit. A hit's point is drawn as described in the file's opening
// comment.
bool SightAnswer(const Vector3* start, const Vector3* end, HostColPoint* hit,
                 HostEntity** hitEntity) {
    Handed("line-of-sight start", *start);
    Handed("line-of-sight end", *end);
    if (R().Chance(0.6)) return false;
    const Vector3 a = *start, b = *end;
    // Interpolates in double so that points along the segment stay on it.
    auto along = [&](double t) {
        return Vector3{float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t),
                       float(a.z + (double(b.z) - a.z) * t)};
    };
    // The start, the end and a point off the segment each take one case in five; a point along the
    // segment takes two.
    switch (R().Below(5)) {
        case 0: hit->position = a; break;
        case 1: hit->position = b; break;
        case 2:
            hit->position = {a.x + CleanFloat(R(), 20.0f), a.y + CleanFloat(R(), 20.0f),
                             a.z + CleanFloat(R(), 20.0f)};
            break;  // off the segment
        default: hit->position = along(R().Unit()); break;
    }
    // In wild frames one hit in ten gets a wild y.
    if (episode->wildFrame && R().Chance(0.1)) hit->position.y = WildFloat(R());
    // Half the hits name an entity; otherwise *hitEntity keeps what the caller put there.
    if (R().Chance(0.5)) *hitEntity = Entity(R().Below(EntityCount));
    return true;
}

// Places every host double with its default answer, then overrides the answers this test drives.
void PlaceDoubles() {
    PlaceAllHostDoubles();
    GetPlayerCharacter::answer = [] { return &Player(); };
    GetPlayerVehicle::answer = []() -> HostVehicle* {
        const int v = episode->answers.playerVehicle;
        return v < 0 ? nullptr : &Vehicle(v);
    };
    GetPlayerHeading::answer = [] { return Gen(7.0f); };
    AngleOfVector::answer = AngleAnswer;
    // A zero-length vector is left unchanged, not divided by zero.
    NormaliseVector::answer = [](Vector3* v) {
        Handed("vector to normalise", *v);
        const double length =
            std::sqrt(double(v->x) * v->x + double(v->y) * v->y + double(v->z) * v->z);
        if (length == 0.0) return;
        *v = {float(v->x / length), float(v->y / length), float(v->z / length)};
    };
    // Applies the matrix as columns: right, forward and up scaled by the point's x, y and z, plus
    // the position.
    TransformPoint::answer = [](Vector3* out, const HostMatrix* m, const Vector3* p) {
        Handed("offset to transform", *p);
        *out = {m->right.x * p->x + m->forward.x * p->y + m->up.x * p->z + m->position.x,
                m->right.y * p->x + m->forward.y * p->y + m->up.y * p->z + m->position.y,
                m->right.z * p->x + m->forward.z * p->y + m->up.z * p->z + m->position.z};
        return out;
    };
    LineOfSight::answer = [](const Vector3* start, const Vector3* end, HostColPoint* hit,
                             HostEntity** hitEntity, bool, bool, bool, bool, bool, bool,
                             bool) { return SightAnswer(start, end, hit, hitEntity); };
    // Counting these calls is the test's signal that a camera update ran.
    SetNearClip::answer = [](void* camera, float distance) {
        ++episode->nearClipCalls;
        Handed("near clipping distance", distance);
        return camera;
    };
    CamPivotRoutine::answer = [](HostCamRecord*, const Vector3* pivot) { Handed("pivot", *pivot); };
    CameraAimValue::answer = [](HostCameraObject*) { return Gen(10.0f); };
    // The host's camera step runs the active camera's update: the cameras nested in it.
    CameraStep::answer = [](HostCameraObject*) {
        const Episode& e = *episode;
        if (e.onFoot && e.answers.nestOnFoot) EnterOnFoot(true);
        if (e.vehicle && e.answers.nestVehicle) EnterVehicle(true);
    };
    // The frame's first 0x40 bytes become the matrix. The attachment and owner fields are set
    // after the copy, so the copy cannot overwrite them.
    MatrixAttach::answer = [](HostMatrix* m, void* frame, int32_t owns) {
        std::memcpy(m, frame, 0x40);
        m->attachment = frame;
        m->ownsAttachment = uint32_t(owns);
    };
    MatrixSetRotateZ::answer = [](HostMatrix* m, float angle) {
        Handed("part rotation", angle);
        const SineCosine turn = SineAndCosine(angle);
        const float c = float(turn.cosine), s = float(turn.sine);
        m->right = {c, s, 0.0f};
        m->forward = {-s, c, 0.0f};
        m->up = {0.0f, 0.0f, 1.0f};
        m->position = {0.0f, 0.0f, 0.0f};
    };
    MatrixSetHeading::answer = [](HostMatrix* m, float angle) {
        Handed("character heading to set", angle);
        const SineCosine turn = SineAndCosine(angle);
        const float c = float(turn.cosine), s = float(turn.sine);
        m->right = {c, s, 0.0f};
        m->forward = {-s, c, 0.0f};
    };
    // Only a matrix attached to the part frame's matrix is copied back. The random odd attachments
    // from PutPlacement are never written through.
    MatrixUpdate::answer = [](HostMatrix* m) {
        if (m->attachment != nullptr && Addr(m->attachment) == PartFrameAt + HostFrameMatrixOffset)
            std::memcpy(m->attachment, m, 0x40);
    };
    CharacterPreTurn::answer = [](HostCharacter*, float heading) {
        Handed("heading before the turn", heading);
    };
    // Eight times in ten the release clears the lock.
    CharacterReleaseLock::answer = [](HostCharacter* c) {
        if (R().Chance(0.8)) c->targetLock = 0;
    };
    // Half the calls change nothing. The rest set lock 1 or 2 and usually a target, sometimes
    // null.
    CharacterAcquireLock::answer = [](HostCharacter* c) {
        if (R().Chance(0.5)) return;
        c->targetLock = R().Chance(0.8) ? 1 : 2;
        c->lockedTarget = R().Chance(0.2) ? nullptr : Entity(R().Below(EntityCount));
    };
    // One call in twenty changes the character's state word.
    CharacterUpdateStep::answer = [](HostCharacter* c) {
        if (R().Chance(0.05)) c->state = R().Between(0, 50);
    };
    // The pad queries answer with the frame's drawn values, whichever pad is passed.
    PadRightStickX::answer = [](HostPad*) { return episode->answers.stickX; };
    PadRightStickY::answer = [](HostPad*) { return episode->answers.stickY; };
    PadWalkAxisA::answer = [](HostPad*) { return episode->answers.walkA; };
    PadWalkAxisB::answer = [](HostPad*) { return episode->answers.walkB; };
    PadFireHeld::answer = [](HostPad*) { return episode->answers.fireHeld; };
    PadFirePressed::answer = [](HostPad*) { return episode->answers.firePressed; };
    PadAimBlockA::answer = [](HostPad*) { return episode->answers.aimBlockA; };
    PadAimHeld::answer = [](HostPad*) { return episode->answers.aimHeld; };
    PadAimBlockB::answer = [](HostPad*) { return episode->answers.aimBlockB; };
    PadLockRequestA::answer = [](HostPad*) { return episode->answers.lockRequestA; };
    PadLockRequestB::answer = [](HostPad*) { return episode->answers.lockRequestB; };
    // Any pad number gives pad 0.
    GetPad::answer = [](int32_t) { return &HostPad0(); };
    // Checks the four floats of the crosshair rectangle handed to the host.
    QuadSetupFromRect::answer = [](const float* rect, const HostRgba*, const HostRgba*,
                                   const HostRgba*, const HostRgba*, uint32_t) {
        for (int i = 0; i < 4; ++i) Handed("crosshair rectangle", rect[i]);
    };
}

// ---------------------------------------------------------------------------------------
// A frame
// ---------------------------------------------------------------------------------------

bool Installed(uint32_t site, uint8_t opcode = 0xE8) { return At<uint8_t>(site) == opcode; }

// After a pass of the hook with the on-foot camera installed, bAiming must be 0 or 1. The host's
// branch byte must be JNE exactly when it is 1.
void EnterAimingHook() {
    Episode& e = *episode;
    Log(AimingHookEntry, ks::CameraStepSite, false);
    ExpectSiteReturn("the aiming hook", EnterHostSite(ks::CameraStepSite, SiteObjectAt, {}), 0);
    // The aim flag as the host's branch shows it: also proves the link map names the flag.
    if (e.onFoot &&
        (*e.aimingFlag > 1 || (*e.aimingFlag == 1) != (At<uint8_t>(ks::AimingBranch) == at::JNE)))
        watch.Fail(
            "bAiming (%u, from the link map) and the host branch 0x4D73DC (0x%02X) "
            "disagree after a pass",
            unsigned(*e.aimingFlag), unsigned(At<uint8_t>(ks::AimingBranch)));
}

// Logs and enters one site picked from the list, with no stack arguments.
template <size_t N>
SiteResult EnterOneOf(Entry entry, const uint32_t (&sites)[N], uint32_t self) {
    const uint32_t site = R().Pick(sites);
    Log(entry, site, false);
    return EnterHostSite(site, self, {});
}

// The thirteen other entries run in a shuffled order, each with a 40% chance and only if the
// settings installed it. The pad and character passed are fixed for the whole frame.
void EnterOthers() {
    Episode& e = *episode;
    Entry order[] = {CrosshairEntry,  PlayerUpdateEntry, AimGuardEntry, TorsoEntry,
                     FireHeldEntry,   FirePressedEntry,  StickXEntry,   StickYEntry,
                     WalkAEntry,      WalkBEntry,        RotationEntry, AimPredicateEntry,
                     NoOperationEntry};
    for (int i = int(std::size(order)) - 1; i > 0; --i)
        std::swap(order[i], order[R().Below(i + 1)]);
    const uint32_t pad = R().Chance(0.8) ? Addr(&HostPad0()) : OtherPadAt;
    const uint32_t character = R().Chance(0.8) ? PlayerAt : SecondCharacterAt;
    for (Entry entry : order) {
        if (!R().Chance(0.4)) continue;
        switch (entry) {
            case CrosshairEntry:
                if (!e.crosshair) break;
                Log(entry, ks::CrosshairSite, false);
                ExpectSiteReturn("the crosshair",
                                 EnterHostSite(ks::CrosshairSite, SiteObjectAt, {}), 0);
                break;
            case PlayerUpdateEntry:
                if (!e.playerUpdate) break;
                Log(entry, ks::CharacterUpdateSite, false);
                ExpectSiteReturn("the player update hook",
                                 EnterHostSite(ks::CharacterUpdateSite, character, {}), 0);
                break;
            case AimGuardEntry:
                if (!e.aimGuard) break;
                Log(entry, ks::ReleaseLockSite, false);
                ExpectSiteReturn("the aim guard", EnterHostSite(ks::ReleaseLockSite, character, {}),
                                 0);
                break;
            case TorsoEntry: {
                if (!e.torso) break;
                Log(entry, ks::TorsoRoutine, false);
                // The torso stub is called as a routine with three random stack arguments, which
                // it must pop (12 bytes).
                const SiteResult result = CallHostRoutine(ks::TorsoRoutine, SiteObjectAt,
                                                          {R().Bits(), R().Bits(), R().Bits()});
                ExpectSiteReturn("the torso stub", result, 12);
                // The caller's EAX (the call's own site) comes back untouched.
                if (result.eax != ScratchCode)
                    watch.Fail("the torso stub changed EAX to 0x%08X", unsigned(result.eax));
                break;
            }
            case FireHeldEntry:
            case FirePressedEntry: {
                if (!e.fire) break;
                const SiteResult result = entry == FireHeldEntry
                                              ? EnterOneOf(entry, ks::FireHeldSites, pad)
                                              : EnterOneOf(entry, ks::FirePressedSites, pad);
                ExpectSiteReturn("a fire override", result, 0);
                // EAX is unsigned here, so a negative answer also exceeds 1 and fails.
                if (result.eax > 1) watch.Fail("a fire override answered %d", int32_t(result.eax));
                break;
            }
            case StickXEntry:
            case StickYEntry:
                if (!e.stick) break;
                ExpectSiteReturn("a right-stick override",
                                 entry == StickXEntry
                                     ? EnterOneOf(entry, ks::RightStickXSites, pad)
                                     : EnterOneOf(entry, ks::RightStickYSites, pad),
                                 0);
                break;
            case WalkAEntry:
            case WalkBEntry:
                if (!e.walk) break;
                ExpectSiteReturn("a walk override",
                                 entry == WalkAEntry ? EnterOneOf(entry, ks::WalkAxisASites, pad)
                                                     : EnterOneOf(entry, ks::WalkAxisBSites, pad),
                                 0);
                break;
            case RotationEntry:
            case AimPredicateEntry: {
                if (!e.predicates) break;
                // The rotation predicate is entered with 0 as `this`; the aim predicate gets the
                // chosen character.
                const SiteResult result = entry == RotationEntry
                                              ? EnterOneOf(entry, ks::RotationPredicateSites, 0)
                                              : EnterOneOf(entry, ks::AimPredicateSites, character);
                ExpectSiteReturn("a predicate", result, 0);
                // Only AL is checked, the byte a bool answer returns in.
                if ((result.eax & 0xFF) > 1)
                    watch.Fail("a predicate answered %u", unsigned(result.eax & 0xFF));
                break;
            }
            case NoOperationEntry:
                // The no-operation site is installed with the predicates, so the same flag gates
                // it.
                if (!e.predicates) break;
                Log(entry, ks::NoOperationSite, false);
                ExpectSiteReturn("the no-operation routine",
                                 EnterHostSite(ks::NoOperationSite, SiteObjectAt, {}), 0);
                break;
            default: break;
        }
    }
}

// Taken after PlayerTunes and before any entry, so the description shows the host state and
// settings the frame's entries started from.
void SnapshotFrame() {
    Episode& e = *episode;
    FrameStart& s = e.start;
    s.wild = e.wildFrame;
    s.clean = e.clean;
    s.fullyClean = e.fullyClean;
    s.camera = HostCamera();
    s.pad = HostPad0();
    s.characters[0] = Character(0);
    s.characters[1] = Character(1);
    s.vehicles[0] = Vehicle(0);
    s.vehicles[1] = Vehicle(1);
    for (int i = 0; i < EntityCount; ++i) s.boxes[i] = Box(i);
    s.records[0] = Record(0);
    s.records[1] = Record(1);
    s.focus = FocusIndex();
    s.mouseX = At<float>(HostMouseDeltaXAddress);
    s.mouseY = At<float>(HostMouseDeltaYAddress);
    s.hudScale = At<float>(HostHudScaleAddress);
    s.time = HostTimeMs();
    s.viewWidth = At<int32_t>(HostViewWidthAddress);
    s.viewHeight = At<int32_t>(HostViewHeightAddress);
    s.texture = At<uint32_t>(HostCrosshairTextureAddress);
    s.targetPoint = At<Vector3>(TargetPointAt);
    s.targetHeading = e.targetHeading;
    s.answers = e.answers;
    s.padActive = e.ginput != nullptr ? e.ginput->padActive : -1;
}

// One frame: draw the host state, decide whether it is clean, maybe save the settings, snapshot,
// run the entries, then check allocations and written fields.
void RunFrame(uint64_t frame) {
    Episode& e = *episode;
    GenerateFrame(frame == 0);
    // The frame is clean only when it is not wild, the settings are usable, and no noted wild
    // value remains.
    e.clean = !e.wildFrame && e.usableSettings && e.wild.AllGone();
    const HostCamRecord& cam = Cam();
    // Fully clean also needs the camera state carried from the last frame to be finite and within
    // Carried's 1e18.
    e.fullyClean = e.clean && Carried(cam.position) && Carried(cam.front) &&
                   std::isfinite(cam.pitch) && std::isfinite(cam.heading);
    e.stepCount = 0;
    e.cameraRan = e.vehicleCameraRan = false;
    PlayerTunes();
    SnapshotFrame();
    // The seam's logs are cleared, so reads, key queries and protection calls below are this
    // frame's alone.
    Seam().protectCalls.clear();
    Seam().keyStateQueries.clear();
    Seam().fileOpens.clear();
    const int allocations = Seam().allocations;
    // Read before any entry: the frame that first enters a checking hook is excused from the
    // allocation check.
    const bool firstEntries = !e.entered;

    // The hook is skipped in 15% of frames.
    if (R().Chance(0.85)) EnterAimingHook();
    // bAiming holds 0 or 1 after every pass; the dispatch does nothing for other values.
    if (e.onFoot && R().Chance(0.1)) {
        // The list includes the values outside 0 and 1 that the dispatch must ignore.
        static constexpr uint8_t Values[] = {0, 1, 2, 3, 0x7F, 0x80, 0xFF};
        *e.aimingFlag = R().Pick(Values);
    }
    if (e.onFoot && R().Chance(0.5)) EnterOnFoot(false);
    if (e.vehicle && R().Chance(0.3)) EnterVehicle(false);
    EnterOthers();

    // The first entry checks the sites and adds to the start-up report; a look at the
    // settings file that reads it, or adds to the report, may allocate.
    bool read = false;
    // A read is any successful open of a file with GENERIC_READ access during the frame.
    for (const FileOpen& open : Seam().fileOpens)
        read |= open.opened && (open.access & GENERIC_READ) != 0;
    TakeUpRead(read);
    // A frame that opened a file may allocate, and so may the first frame with entries.
    if (!firstEntries && Seam().fileOpens.empty() && Seam().allocations != allocations)
        watch.Fail("the plug-in allocated memory %d times in a frame",
                   Seam().allocations - allocations);
    ++tally.frames;
    if (e.wildFrame) ++tally.wild;
    // Clean frames are tallied, and then their writes are checked.
    if (e.clean) {
        ++tally.clean;
        if (e.fullyClean) ++tally.fullyClean;
        if (e.cameraRan) {
            ++tally.cleanCameraUpdates;
            if (e.cameraLeftNonFinite) ++tally.recoveries;
        }
        ExpectCleanFrameWroteFinite();
    }
    // Set only after the clean check, so it describes this frame's update for the next one.
    if (e.cameraRan) e.cameraLeftNonFinite = !CamFieldsFinite(cam);
}

// ---------------------------------------------------------------------------------------
// The frame's description
// ---------------------------------------------------------------------------------------

const char* EntityName(const void* p) {
    // Names follow EntityAt's order.
    static constexpr const char* Names[EntityCount] = {"player", "second character", "vehicle 0",
                                                       "vehicle 1", "other entity"};
    if (p == nullptr) return "null";
    for (int i = 0; i < EntityCount; ++i)
        if (Addr(p) == EntityAt[i]) return Names[i];
    // A pointer to none of the five entities prints as "?".
    return "?";
}

// Prints the snapshot, except the entry list and the settings text, which are read as they stand
// at the failure.
void DescribeFrame(char* out, size_t size) {
    TextWriter w{out, size};
    const Episode& e = *episode;
    const FrameStart& s = e.start;
    // A control word of 0 means the episode kept the tests' own setting.
    char x87[40] = "the tests' own";
    if (e.hostX87 != 0) std::snprintf(x87, sizeof x87, "0x%04X", unsigned(e.hostX87));
    w("%s frame%s%s; host x87 control word %s; GInput %s\n", s.wild ? "wild" : "clean",
      s.clean ? " (every input clean)" : "", s.fullyClean ? ", carried state in range" : "", x87,
      s.padActive < 0 ? "absent"
      : s.padActive   ? "active"
                      : "inactive");
    w("  entries:");
    for (int i = 0; i < e.stepCount; ++i)
        w(" %s%s at 0x%06X;", e.steps[i].nested ? "(in the camera step) " : "",
          EntryNames[e.steps[i].entry], unsigned(e.steps[i].site));
    // Only the first cam record is described.
    const HostCamRecord& cam = s.camera.cams[0];
    w("\n  cam: pitch %.9g heading %.9g position (%.9g, %.9g, %.9g) front (%.9g, %.9g, %.9g) "
      "height offset %.9g mode %d locks %u %u %u reset %u state word %d target %s stamp %d\n",
      double(cam.pitch), double(cam.heading), double(cam.position.x), double(cam.position.y),
      double(cam.position.z), double(cam.front.x), double(cam.front.y), double(cam.front.z),
      double(cam.heightOffset), cam.mode, cam.inputLock[0], cam.inputLock[1], cam.inputLock[2],
      cam.resetRequest, int(cam.stateWord), EntityName(cam.target), int(cam.handControlUntil));
    w("  camera: zoom %.9g extra radius %.9g vehicle distance %.9g mouse sensitivity %.9g %.9g "
      "requests 0x4E %u 0x4F %u 0x6A %u 0x55 %u active cam %d crosshair (%.9g, %.9g)\n",
      double(s.camera.zoomStep), double(s.camera.extraOrbitRadius),
      double(s.camera.vehicleDistance), double(s.camera.mouseSensitivityX),
      double(s.camera.mouseSensitivityY), s.camera.placeBehindRequest, s.camera.placeInFrontRequest,
      s.camera.adoptHeadingRequest, s.camera.resetStampFlag, s.camera.activeCam,
      double(s.camera.crosshairX), double(s.camera.crosshairY));
    w("  input: mouse (%.9g, %.9g) time %d control lock %u pad mode %d button 0x08 %d/%d "
      "analogue %d walk %d %d %d %d; host answers: stick %d %d walk %d %d fire %d %d "
      "aim block %d %d aim held %d lock requests %d %d player vehicle %d\n",
      double(s.mouseX), double(s.mouseY), int(s.time), s.pad.controlLock, s.pad.padMode,
      s.pad.button08, s.pad.previousButton08, s.pad.lockAnalogue, s.pad.walkAMinus, s.pad.walkAPlus,
      s.pad.walkBMinus, s.pad.walkBPlus, int(s.answers.stickX), int(s.answers.stickY),
      int(s.answers.walkA), int(s.answers.walkB), int(s.answers.fireHeld),
      int(s.answers.firePressed), int(s.answers.aimBlockA), int(s.answers.aimBlockB),
      int(s.answers.aimHeld), s.answers.lockRequestA, s.answers.lockRequestB,
      s.answers.playerVehicle);
    w("  target point (%.9g, %.9g, %.9g) heading %.9g; focus %u\n", double(s.targetPoint.x),
      double(s.targetPoint.y), double(s.targetPoint.z), double(s.targetHeading), s.focus);
    for (int i = 0; i < 2; ++i) {
        const HostCharacter& c = s.characters[i];
        const HostMatrix& m = c.entity.placement;
        w("  character %d: position (%.9g, %.9g, %.9g) forward (%.9g, %.9g) transform %s "
          "movement %.9g state %d second %d slot %u weapon %d/%d lock %u on %s heading %.9g "
          "model %d kind %u; controls %s\n",
          i, double(m.position.x), double(m.position.y), double(m.position.z), double(m.forward.x),
          double(m.forward.y), m.attachment ? "host" : "heading", double(c.entity.movement),
          int(c.state), int(c.secondState), c.currentWeaponSlot,
          int(c.weapons[c.currentWeaponSlot % HostWeaponSlotCount].type),
          int(c.weapons[c.currentWeaponSlot % HostWeaponSlotCount].state), c.targetLock,
          EntityName(c.lockedTarget), double(c.heading), c.entity.modelIndex,
          c.entity.typeAndStatus & 7u, EntityName(s.records[i].controlledVehicle));
    }
    for (int i = 0; i < 2; ++i) {
        const HostVehicle& v = s.vehicles[i];
        const HostColModel& b = s.boxes[2 + i];
        w("  vehicle %d: position (%.9g, %.9g, %.9g) movement %.9g model %d kind %u part frame %s "
          "box (%.9g, %.9g, %.9g)-(%.9g, %.9g, %.9g)\n",
          i, double(v.entity.placement.position.x), double(v.entity.placement.position.y),
          double(v.entity.placement.position.z), double(v.entity.movement), v.entity.modelIndex,
          v.entity.typeAndStatus & 7u, v.partFrame ? "yes" : "null", double(b.boxMin.x),
          double(b.boxMin.y), double(b.boxMin.z), double(b.boxMax.x), double(b.boxMax.y),
          double(b.boxMax.z));
    }
    w("  hud scale %.9g view %d x %d texture %s\n  settings:", double(s.hudScale), int(s.viewWidth),
      int(s.viewHeight), s.texture ? "yes" : "null");
    // Printed on one line, with each LF as " |" and CRs dropped. Output stops at the first zero
    // byte, so a UTF-16 file shows only its mark and first character.
    for (const char* c = e.settings.c_str(); *c != 0; ++c) {
        if (*c == '\n')
            w(" |");
        else if (*c != '\r')
            w("%c", *c);
    }
}

// ---------------------------------------------------------------------------------------
// Episodes
// ---------------------------------------------------------------------------------------

class RandomCameraHost : public RandomHostTest {
protected:
    // The plug-in is unloaded before the base class tears the host down.
    void TearDown() override {
        plugin.reset();
        RandomHostTest::TearDown();
    }

    // The plug-in's bAiming, from the build's link map.
    static uint32_t AimingFlagOffset() {
        // Scans the build's link map for lines of an address followed by a symbol name, keeping
        // the image base and bAiming.
        std::FILE* map = std::fopen(KELVORA_CAMERA_MAP, "r");
        if (map == nullptr) return 0;
        char line[512];
        unsigned long long base = 0, flag = 0;
        while (std::fgets(line, sizeof line, map)) {
            unsigned long long address;
            char name[256];
            // Lines without an address and a name are skipped.
            if (std::sscanf(line, " 0x%llx %255s", &address, name) != 2) continue;
            if (std::strcmp(name, "__image_base__") == 0) base = address;
            if (std::strcmp(name, "bAiming") == 0) flag = address;
        }
        std::fclose(map);
        // The flag's offset from the image base. It is 0 when either symbol is missing or the flag
        // does not lie above the base, and the test then fails its assertion.
        return base != 0 && flag > base ? uint32_t(flag - base) : 0;
    }

    // The episode's seed comes from the run's seed and the episode index, so a failing episode can
    // be rerun from the seed the watch names.
    void RunEpisode(int index, uint32_t flagOffset, int frames) {
        Episode e(EpisodeSeed(ThisRun().seed, 1, uint32_t(index)));
        episode = &e;
        e.index = index;
        ResetHostMemory();
        ResetSeam();
        PoseAsCameraBuild10();
        PlaceDoubles();
        // The models are drawn before the settings, because ModelText reads them.
        Recording = false;
        static constexpr int16_t Common[] = {Firetruck, Tank, 90, 105, 110, 116, 130, 150};
        for (int16_t& model : e.models)
            model = R().Chance(0.7) ? R().Pick(Common) : int16_t(R().Between(0, ModelNumbers - 1));
        e.settings = GenerateSettings(e.usableSettings);
        // The host's x87 control word is picked per episode and given to the simulated host.
        e.hostX87 = PickHostX87Control(R(), testX87);
        SimHostX87Control = e.hostX87;
        // Half the episodes load the fake GInput, active six times in ten.
        if (R().Chance(0.5)) {
            e.ginput = &LoadFakeGInput();
            e.ginput->padActive = R().Chance(0.6);
        }
        // The plug-in loads with the generated settings text. Its ini path and bAiming pointer are
        // taken from the loaded module.
        plugin = LoadCameraPlugin(e.settings);
        e.iniPath = plugin->directory() + "iii_kelvora.ini";
        e.aimingFlag = Ptr<uint8_t>(Addr(plugin->module()) + flagOffset);
        // A CALL byte (0xE8) at a site means the settings installed it. The torso routine is taken
        // over with a JMP (0xE9) instead.
        e.onFoot = Installed(ks::OnFootCameraSite);
        e.vehicle = Installed(ks::VehicleCameraSites[0]);
        e.crosshair = Installed(ks::CrosshairSite);
        e.playerUpdate = Installed(ks::CharacterUpdateSite);
        e.aimGuard = Installed(ks::ReleaseLockSite);
        e.torso = Installed(ks::TorsoRoutine, 0xE9);
        e.fire = Installed(ks::FireHeldSites[0]);
        e.stick = Installed(ks::RightStickXSites[0]);
        e.walk = Installed(ks::WalkAxisASites[0]);
        e.predicates = Installed(ks::RotationPredicateSites[0]);
        ++tally.episodes;
        // Without the camera step hook the plug-in installed nothing, so the episode runs no
        // frames.
        if (!Installed(ks::CameraStepSite)) {
            ++tally.uninstalled;  // bEnable off: nothing to enter
        } else {
            // Frames stop at the first failure, which the watch keeps for the report.
            for (int frame = 0; frame < frames && !watch.Failed(); ++frame) {
                watch.BeginFrame(index, uint64_t(frame));
                RunFrame(uint64_t(frame));
                watch.EndFrame();
            }
        }
        // Checked once per episode: the fake GInput counts calls made without its object in ECX.
        if (e.ginput != nullptr && e.ginput->wrongThisCalls != 0 && !watch.Failed())
            watch.Fail("GInput's slots were called %d times without their object in ECX",
                       e.ginput->wrongThisCalls);
        plugin.reset();
        // After the plug-in unloads, every reference to the fake GInput module is freed, so the
        // next episode starts without it.
        e.ginput = nullptr;
        while (HMODULE ginput = GetModuleHandleA("GInputIII.asi")) FreeLibrary(ginput);
    }

    std::unique_ptr<LoadedPlugin> plugin;
};

// Runs up to 600 episodes of 400 frames, at most 240,000 frames, then prints the tally and expects
// no failure.
TEST_F(RandomCameraHost, EveryEntryHoldsItsInvariantsUnderRandomHostStates) {
    const uint32_t flagOffset = AimingFlagOffset();
    // Without the flag's offset, the aim flag cannot be checked, so the test stops here.
    ASSERT_NE(flagOffset, 0u) << "no bAiming in the link map " << KELVORA_CAMERA_MAP;
    constexpr int DefaultEpisodes = 600, FramesPerEpisode = 400;
    // The tally is reset, so the counts printed are this run's.
    tally = Tally{};
    double seconds = 0;
    // `seconds` receives the time the episodes took; `failure` is the failure's text, or empty.
    const std::string failure = RunEpisodes(
        watch, DefaultEpisodes, [&](int index) { RunEpisode(index, flagOffset, FramesPerEpisode); },
        seconds);
    // Cleaned up here as well as in each episode, since a failure can leave the plug-in and GInput
    // loaded.
    plugin.reset();
    while (HMODULE ginput = GetModuleHandleA("GInputIII.asi")) FreeLibrary(ginput);
    // Cleared so no double or describer reads the episode after it is gone.
    episode = nullptr;

    // One count per entry kind, followed by the frame, cleanliness, settings and episode totals.
    std::vector<EntryCount> counts;
    for (int i = 0; i < EntryKinds; ++i) counts.push_back({EntryNames[i], tally.entries[i]});
    counts.push_back({"  of the camera entries, nested in the host's camera step", tally.nested});
    counts.push_back({"frames", tally.frames});
    counts.push_back({"wild frames (some input NaN, infinite or out of range)", tally.wild});
    counts.push_back({"clean frames (every input finite and in range)", tally.clean});
    counts.push_back({"  of them with the carried camera state in range too", tally.fullyClean});
    counts.push_back({"  camera updates in clean frames", tally.cleanCameraUpdates});
    counts.push_back(
        {"  of them right after an update that wrote NaN or infinity", tally.recoveries});
    counts.push_back({"settings files saved while the game ran", tally.saves});
    counts.push_back({"  frames in which the plug-in read one", tally.reads});
    counts.push_back({"episodes (the plug-in loaded with generated settings)", tally.episodes});
    counts.push_back({"  of them with bEnable off (nothing installed)", tally.uninstalled});
    char title[160];
    std::snprintf(title, sizeof title,
                  "camera plug-in, seed 0x%llX: frames per entry point (%.1f s)",
                  (unsigned long long)ThisRun().seed, seconds);
    PrintCounts(title, counts);
    // The counts are printed before this check, so they appear even when an episode failed.
    EXPECT_EQ(failure, "");
}

}  // namespace
