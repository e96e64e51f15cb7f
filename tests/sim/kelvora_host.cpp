/*
 * Builds the camera plug-in's test fixture on top of the shared host fixture: the host doubles are
 * placed, a zeroed world is laid out in scratch memory, and the plug-in is loaded from ini text.
 */
#include "tests/sim/kelvora_host.h"

namespace sim::kelvora {

void PlaceAllHostDoubles() {
    ForEachHostDouble([]<class... Fakes>() { PlaceAll<Fakes...>(); });
}

void ClearHostDoubleCalls() {
    ForEachHostDouble([]<class... Fakes>() { (Fakes::calls.clear(), ...); });
    CallLog().clear();
}

HostWorld BuildHostWorld() {
    HostWorld world{};
    world.character = Ptr<HostCharacter>(ScratchData);
    world.vehicle = Ptr<HostVehicle>(ScratchData + 0x1000);
    world.other = Ptr<HostEntity>(ScratchData + 0x2000);
    world.vehicleModel = Ptr<HostModelInfo>(ScratchData + 0x3000);
    world.vehicleCol = Ptr<HostColModel>(ScratchData + 0x3100);
    // Zeroing the 0x4000 bytes that hold all five objects must come before any field is written,
    // or the collision link below would be wiped.
    std::memset(Ptr<void>(ScratchData), 0, 0x4000);
    world.vehicleModel->colModel = world.vehicleCol;
    HostPlayerRecord0().character = world.character;
    HostCharacter* character = world.character;
    GetPlayerCharacter::answer = [character] { return character; };
    return world;
}

void KelvoraTest::SetUp() {
    SimHostTest::SetUp();
    PoseAsCameraBuild10();
    PlaceAllHostDoubles();
    world = BuildHostWorld();
}

void KelvoraTest::TearDown() {
    // Released before the base TearDown, which checks and unloads GInput.
    plugin.reset();
    SimHostTest::TearDown();
}

void KelvoraTest::LoadPlugin(const std::string& ini) {
    // The old plug-in is released before the new one loads.
    plugin.reset();
    plugin = LoadCameraPlugin(ini);
}

std::string KelvoraTest::Ini(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text.append(line).append("\n");
    return text;
}

}  // namespace sim::kelvora
