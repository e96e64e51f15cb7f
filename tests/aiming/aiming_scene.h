// The camera plug-in loaded into the simulated host for the aiming and controls tests, with
// helpers that set up the player on foot and enter the plug-in through its patched sites.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "simulated_host/kelvora_host.h"

namespace aiming_test {

using namespace sim;
using namespace sim::kelvora;

constexpr uint8_t JE = 0x74;
constexpr uint8_t JNE = 0x75;

inline std::vector<uint32_t> JoinSites(std::initializer_list<std::vector<uint32_t>> groups) {
    std::vector<uint32_t> sites;
    for (const auto& group : groups) sites.insert(sites.end(), group.begin(), group.end());
    return sites;
}

// Scratch objects of these tests (BuildHostWorld owns 0x9F1000-0x9F5000).
constexpr uint32_t OtherPadAddress = 0x9F6000;
constexpr uint32_t TextureAddress = 0x9F7000;
constexpr uint32_t SecondCharacterAddress = 0x9F8000;
constexpr uint32_t ThirdCharacterAddress = 0x9F9000;
// The object the host's call at 0x46D500 hands in as `this`: not the host camera, which
// the hook must step whatever it is given.
constexpr uint32_t SiteCameraAddress = 0x9FA000;

// The controls page record as the host's menu reads it, spelled out byte by byte.
std::vector<uint8_t> ExpectedControlsPage();

enum class Bridge { None, Inactive, Active };

// The weapon type every aiming scene holds: it aims and shows the crosshair.
constexpr int32_t Gun = 4;

class AimingTest : public KelvoraTest {
protected:
    void SetUp() override;
    // Loads the stand-in GInput, its pad in use or not, unless the bridge is None.
    void UseBridge(Bridge bridge);
    // Loads the plug-in with bEnable=1 and these lines; keeps the installers' protection
    // changes in installProtects and clears the seam.
    void Load(const std::vector<const char*>& settings);
    void Start(const std::vector<const char*>& settings, Bridge bridge = Bridge::None) {
        UseBridge(bridge);
        Load(settings);
    }

    // The player on foot, holding a gun (weapon type 4) in its current slot, with the aim input held
    // and the follow cam mode 4: every aim condition holds.
    void ReadyToAim();

    // One pass of the aiming hook, entered through the host's call at 0x46D500 with
    // SiteCameraAddress as `this`.
    SiteResult Pass();
    // What the last pass decided, read from the host branch it bends.
    bool Aiming() const;
    // What the rotation predicate answers (the same at each of its sites): whether the
    // last pass left the character facing the camera.
    bool FacesCamera();

    // Whether the address lies in the loaded plug-in's image (a routine of the plug-in).
    bool InsidePlugin(uint32_t address) const { return plugin->Contains(address); }
    // The sites among these whose opcode byte the installers wrote, in the order written.
    std::vector<uint32_t> SitesWritten(const std::vector<uint32_t>& sites) const;

    HostCamRecord& Cam() { return HostCam(); }
    HostPad& Pad() { return HostPad0(); }
    HostCharacter& Player() { return *world.character; }

    FakeGInputControl* ginput = nullptr;
    // The protection changes the installers made in the latest Load.
    std::vector<ProtectCall> installProtects;
};

}  // namespace aiming_test
