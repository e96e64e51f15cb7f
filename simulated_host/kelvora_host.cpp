/*
 * Sets up the camera fixture. SetUp resets the host through the base fixture, writes the build 1.0
 * signature, places every double and only then builds the world. The world must come last because
 * Place clears each double's answer, and BuildHostWorld sets GetPlayerCharacter's answer. TearDown
 * drops the plug-in before the base checks run.
 */
#include "simulated_host/kelvora_host.h"

#include <cmath>
#include <utility>

namespace sim::kelvora {

void PlaceAllHostDoubles() {
    ForEachHostDouble([]<class... Fakes>() { PlaceAll<Fakes...>(); });
}

void ClearHostDoubleCalls() {
    // The call log is shared with doubles outside this list, so it is cleared here separately from
    // the per-double vectors.
    ForEachHostDouble([]<class... Fakes>() { (Fakes::calls.clear(), ...); });
    CallLog().clear();
}

HostWorld BuildHostWorld() {
    HostWorld world{};
    // Each object gets a fixed offset inside the 0x4000 scratch bytes zeroed below, so the objects
    // never overlap.
    world.character = Ptr<HostCharacter>(ScratchData);
    world.vehicle = Ptr<HostVehicle>(ScratchData + 0x1000);
    world.other = Ptr<HostEntity>(ScratchData + 0x2000);
    world.vehicleModel = Ptr<HostModelInfo>(ScratchData + 0x3000);
    world.vehicleCol = Ptr<HostColModel>(ScratchData + 0x3100);
    // The zeroing comes after the pointers are taken and before any field is set, so the links
    // written below survive.
    std::memset(Ptr<void>(ScratchData), 0, 0x4000);
    world.vehicleModel->colModel = world.vehicleCol;
    HostPlayerRecord0().character = world.character;
    HostCharacter* character = world.character;
    // The pointer is captured by value, so the answer stays valid after this function returns.
    GetPlayerCharacter::answer = [character] { return character; };
    return world;
}

void ExpectWrittenFieldsFinite(const HostCamRecord& cam) {
    const std::pair<const char*, float> scalars[] = {
        {"pitch", cam.pitch},           {"heading", cam.heading},
        {"fov", cam.fov},               {"orbit distance", cam.orbitDistance},
        {"distance A", cam.distanceA},  {"distance B", cam.distanceB}};
    for (const auto& [name, value] : scalars) EXPECT_TRUE(std::isfinite(value)) << name << " " << value;
    const std::pair<const char*, Vector3> vectors[] = {{"pivot", cam.pivot},
                                                       {"front", cam.front},
                                                       {"position", cam.position},
                                                       {"look point", cam.lookPoint},
                                                       {"up", cam.up}};
    for (const auto& [name, v] : vectors)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            << name << " " << v.x << " " << v.y << " " << v.z;
}

void KelvoraTest::SetUp() {
    SimHostTest::SetUp();
    PoseAsCameraBuild10();
    PlaceAllHostDoubles();
    world = BuildHostWorld();
}

void KelvoraTest::TearDown() {
    // Unloading first means the base's end-of-test checks see the host without the plug-in.
    plugin.reset();
    SimHostTest::TearDown();
}

void KelvoraTest::LoadPlugin(const std::string& ini) {
    // Resetting before loading keeps two copies of the plug-in from ever being loaded at once.
    plugin.reset();
    plugin = LoadCameraPlugin(ini);
}

std::string KelvoraTest::Ini(std::initializer_list<const char*> lines) {
    std::string text;
    // Each line ends with a newline: Ini({"a=1", "b=2"}) gives "a=1\nb=2\n", and an empty list
    // gives an empty string.
    for (const char* line : lines) text.append(line).append("\n");
    return text;
}

}  // namespace sim::kelvora
