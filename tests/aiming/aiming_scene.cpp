/*
 * Builds the controls page bytes the host's menu should end up with, and implements the aiming
 * fixture's helpers. SetUp clears the GInput pointer and the saved protection calls. UseBridge may
 * then load a fake GInput, and Load builds the ini, loads the plug-in and keeps the protection
 * calls the installers made. Pass enters the camera hook. Aiming reads the branch byte that pass
 * left, and FacesCamera asks every rotation predicate site and expects them to agree.
 */
#include "tests/aiming/aiming_scene.h"

#include <algorithm>
#include <cstring>

namespace aiming_test {

std::vector<uint8_t> ExpectedControlsPage() {
    std::vector<uint8_t> page;
    // Appends the value as four bytes, low byte first, so 41 becomes 41, 0, 0, 0.
    auto word = [&](int32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            page.push_back(uint8_t(uint32_t(value) >> shift));
    };
    // Pads or cuts the key to exactly 8 bytes: "FET_CTL" has 7 characters and gets one zero.
    auto textKey = [&](const char* key) {
        const size_t length = std::strlen(key);
        for (size_t i = 0; i < 8; ++i) page.push_back(i < length ? uint8_t(key[i]) : 0);
    };
    textKey("FET_CTL");
    for (int32_t header : {41, 41, 41, 0, 0}) word(header);
    struct Entry {
        int32_t action;
        const char* text;
        int32_t target;
    };
    // Each entry is 20 bytes (action, 8-byte key, zero word, target), so entry 0 starts at 8 + 5 ×
    // 4 = 28.
    for (const Entry& entry : {Entry{72, "FET_RDK", 55}, Entry{2, "FET_AMS", 56},
                               Entry{98, "FET_DEF", 35}, Entry{2, "FEDS_TB", 0}}) {
        word(entry.action);
        textKey(entry.text);
        word(0);
        word(entry.target);
    }
    page.resize(ControlsPageSize, 0);  // entries 4 to 17 empty
    return page;
}

void AimingTest::SetUp() {
    KelvoraTest::SetUp();
    ginput = nullptr;
    installProtects.clear();
}

void AimingTest::UseBridge(Bridge bridge) {
    if (bridge == Bridge::None) return;
    ginput = &LoadFakeGInput();
    ginput->padActive = bridge == Bridge::Active;
}

void AimingTest::Load(const std::vector<const char*>& settings) {
    std::string ini = "bEnable=1\n";
    for (const char* line : settings) ini.append(line).append("\n");
    ResetSeam();
    LoadPlugin(ini);
    // Copied before the second ResetSeam, which starts the test with an empty seam.
    installProtects = Seam().protectCalls;
    ResetSeam();
}

void AimingTest::ReadyToAim() {
    Player().currentWeaponSlot = 3;
    Player().weapons[3].type = Gun;
    Cam().mode = 4;
    PadAimHeld::answer = [](HostPad*) { return 1; };
}

SiteResult AimingTest::Pass() { return EnterHostSite(CameraStepSite, SiteCameraAddress, {}); }

std::vector<uint32_t> AimingTest::SitesWritten(const std::vector<uint32_t>& sites) const {
    std::vector<uint32_t> written;
    for (const ProtectCall& call : installProtects) {
        const bool isSite = std::find(sites.begin(), sites.end(), call.address) != sites.end();
        // Each write changes the protection and puts it back: count the site once.
        if (isSite && call.size == 1 && (written.empty() || written.back() != call.address))
            written.push_back(call.address);
    }
    return written;
}

// Only JNE reads as aiming; JE or any other byte reads as not aiming.
bool AimingTest::Aiming() const { return At<uint8_t>(AimingBranch) == JNE; }

bool AimingTest::FacesCamera() {
    std::vector<uint8_t> answers;
    for (uint32_t site : RotationPredicateSites)
        answers.push_back(uint8_t(EnterHostSite(site, 0, {}).eax));
    // If the sites disagree the expectation fails, but the first site's answer is still returned.
    const auto agreeing = std::count(answers.begin(), answers.end(), answers[0]);
    EXPECT_EQ(size_t(agreeing), answers.size()) << "the rotation predicate sites disagree";
    return answers[0] != 0;
}

}  // namespace aiming_test
