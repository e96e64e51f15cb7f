/*
 * Implements the camera test fixture. SetUp clears the queued walls and hits and the recorded
 * sight calls, sets the camera object's zoom, orbit and mouse defaults, stores the render camera
 * handle in the host, and installs host doubles that compute angles, normalisation, transforms and
 * line-of-sight hits. Tests load the plug-in or the probe with an ini that always ends with the
 * enable switches, run updates through EnterCameraSite, and check the cam record with the Expect
 * helpers. ReturnsWithin runs a body on a worker thread, so an update that never returns fails its
 * test instead of blocking it.
 */
#include "tests/camera/camera_test_support.h"

#include <cmath>
#include <string>

#include "simulated_host/worker_thread.h"

namespace camtest {

namespace {

// The first line of a key counts: the given lines override the cameras' switches after them.
std::string IniWithCameras(std::initializer_list<const char*> lines) {
    std::string text;
    // Each given line gets its own newline; an empty list yields only the three appended switches.
    for (const char* line : lines) text.append(line).append("\n");
    return text + "bEnable=1\nbProcess_FollowPed=1\nbProcess_FollowVeh=1\n";
}

}  // namespace

void CameraTest::SetUp() {
    KelvoraTest::SetUp();
    wallsAlong.clear();
    hitsFromStart.clear();
    sightCalls.clear();
    camera.zoomStep = 2.0f;
    camera.extraOrbitRadius = 0.1f;
    camera.mouseSensitivityX = 0.0025f;
    camera.mouseSensitivityY = 0.0025f;
    At<uint32_t>(HostRenderCameraAddress) = RenderCameraHandle;
    // The host passes (x, y) but atan2 takes (y, x): (0, 1) gives pi / 2. The angle is computed in
    // double and narrowed to float.
    AngleOfVector::answer = [](float x, float y) { return float(std::atan2(double(y), double(x))); };
    NormaliseVector::answer = [](Vector3* v) {
        const double length = std::sqrt(double(v->x) * v->x + double(v->y) * v->y +
                                        double(v->z) * v->z);
        // A zero vector is left as it is rather than divided by a zero length.
        if (length == 0.0) return;
        *v = {float(v->x / length), float(v->y / length), float(v->z / length)};
    };
    // The matrix's right, forward and up act as the axes for p's x, y and z, offset by its
    // position: p = (1, 0, 0) maps to position + right.
    TransformPoint::answer = [](Vector3* out, const HostMatrix* m, const Vector3* p) {
        *out = {m->right.x * p->x + m->forward.x * p->y + m->up.x * p->z + m->position.x,
                m->right.y * p->x + m->forward.y * p->y + m->up.y * p->z + m->position.y,
                m->right.z * p->x + m->forward.z * p->y + m->up.z * p->z + m->position.z};
        // Returns out, as the host's routine does.
        return out;
    };
    LineOfSight::answer = [this](const Vector3* start, const Vector3* end, HostColPoint* hit,
                                 HostEntity** hitEntity, bool f1, bool f2, bool f3, bool f4,
                                 bool f5, bool f6, bool f7) {
        // Each call is recorded before any hit is decided. *hitEntity is read here, so the caller
        // must pass a non-null pointer.
        sightCalls.push_back({*start, *end, {f1, f2, f3, f4, f5, f6, f7}, *hitEntity,
                              HostIgnoredEntity()});
        // While hitsFromStart has entries, wallsAlong is not touched. Each call takes one entry,
        // even an empty one, which means a clear line.
        if (!hitsFromStart.empty()) {
            const std::optional<Vector3> offset = hitsFromStart.front();
            hitsFromStart.pop_front();
            if (!offset) return false;
            hit->position = {start->x + offset->x, start->y + offset->y, start->z + offset->z};
            return true;
        }
        if (wallsAlong.empty()) return false;
        const std::optional<float> wall = wallsAlong.front();
        wallsAlong.pop_front();
        if (!wall) return false;
        const double dx = end->x - start->x, dy = end->y - start->y, dz = end->z - start->z;
        // Converts the wall distance into a fraction of the segment: for a segment 2.0 long and a
        // wall at 0.5, along = 0.25, so the hit lies a quarter of the way to the end.
        const double along = *wall / std::sqrt(dx * dx + dy * dy + dz * dz);
        hit->position = {float(start->x + dx * along), float(start->y + dy * along),
                         float(start->z + dz * along)};
        return true;
    };
}

void CameraTest::TearDown() {
    // The probe is released before the base fixture tears down the host.
    probe.reset();
    KelvoraTest::TearDown();
}

void CameraTest::LoadCameraPlugin(std::initializer_list<const char*> lines) {
    LoadPlugin(IniWithCameras(lines));
}

void CameraTest::LoadProbe(std::initializer_list<const char*> lines) {
    // Any earlier probe is released before the new one is loaded.
    probe.reset();
    probe = std::make_unique<LoadedPlugin>(SimulatedHostPath("camera_probe.dll"),
                                           IniWithCameras(lines));
    // SetAimFlags and ShoulderBlocked call through probe, so LoadProbe must run before either of
    // them.
    probe->Export<void (*)()>("CameraProbeAttach")();
}

void CameraTest::SetAimFlags(uint8_t aiming, uint8_t playerFacesCamera) {
    probe->Export<void (*)(uint8_t, uint8_t)>("CameraProbeSetAimFlags")(aiming,
                                                                       playerFacesCamera);
}

uint8_t CameraTest::ShoulderBlocked() {
    return probe->Export<uint8_t (*)()>("CameraProbeShoulderBlocked")();
}

void CameraTest::Mouse(float dx, float dy) {
    // The deltas stay in host memory until changed, so every later frame reads them.
    At<float>(HostMouseDeltaXAddress) = dx;
    At<float>(HostMouseDeltaYAddress) = dy;
}

void CameraTest::UsePadStick(int32_t x, int32_t y) {
    // The stick answers capture x and y by value; they hold until a test replaces them.
    LoadFakeGInput().padActive = 1;
    PadRightStickX::answer = [x](HostPad*) { return x; };
    PadRightStickY::answer = [y](HostPad*) { return y; };
}

std::vector<uint8_t> CameraTest::MarkUpdateBytes() {
    // Bytes 0, 1 and clearedC are set to 0xAA so that an update which clears them shows up in the
    // snapshot.
    PokeBytes(Addr(&cam), {0xAA, 0xAA});
    cam.clearedC = 0xAA;
    return ReadBytes(Addr(&cam), sizeof(HostCamRecord));
}

void CameraTest::ExpectRecordKeptApartFromUpdateBytes(const std::vector<uint8_t>& before) {
    std::vector<uint8_t> expected = before;
    // Only bytes 0, 1 and 4 may differ from the snapshot, and only as zeros; every other byte must
    // be unchanged.
    expected[0] = expected[1] = expected[4] = 0;
    EXPECT_EQ(ReadBytes(Addr(&cam), sizeof(HostCamRecord)), expected);
}

void CameraTest::ExpectPitchLimits(std::initializer_list<PitchLimit> limits,
                                   const std::function<void()>& poseAndUpdate) {
    for (const PitchLimit& limit : limits) {
        Mouse(0.0f, limit.mouseDy);
        poseAndUpdate();
        // The clamped pitch must be exact, while the position is allowed 3e-5.
        EXPECT_EQ(cam.pitch, limit.pitch);
        ExpectNear(cam.position, limit.position, 3e-5, "position");
    }
}

void CameraTest::ExpectAnglesWrapped(std::initializer_list<WrapCase> cases,
                                     const std::function<void()>& pose,
                                     const std::function<void()>& update) {
    for (const WrapCase& c : cases) {
        pose();
        cam.heading = c.heading;
        cam.pitch = c.pitch;
        // An ASSERT is used, so a hang ends the loop; the message names the input angles.
        ASSERT_TRUE(ReturnsWithin(5, update)) << "hangs at " << c.heading << " " << c.pitch;
        if (c.tolerance == 0) {
            EXPECT_EQ(cam.heading, c.wrappedHeading) << c.heading;
            EXPECT_EQ(cam.pitch, c.wrappedPitch) << c.pitch;
        } else {
            EXPECT_NEAR(cam.heading, c.wrappedHeading, c.tolerance) << c.heading;
            EXPECT_NEAR(cam.pitch, c.wrappedPitch, c.tolerance) << c.pitch;
        }
    }
}

void CameraTest::ExpectPlacementRequests(std::initializer_list<PlacementCase> cases,
                                         uint32_t site, uint32_t hostCam,
                                         const std::function<void()>& pose,
                                         const Vector3& position, double tolerance) {
    for (const PlacementCase& c : cases) {
        const auto row = BeginRow(testing::Message()
                                  << "state word " << c.stateWord << ", adopt " << int(c.adopt)
                                  << ", behind " << int(c.behind) << ", in front "
                                  << int(c.inFront) << ", target heading " << c.targetHeading);
        pose();
        // The default stateWord of -1 keeps whatever state word the pose set.
        if (c.stateWord >= 0) cam.stateWord = c.stateWord;
        cam.resetRaised = 0;
        // Setting -2 makes an adopted request visible: case {1, 0, 0, …} expects a heading of -2.
        cam.requestedHeading = -2.0f;
        camera.adoptHeadingRequest = c.adopt;
        camera.placeBehindRequest = c.behind;
        camera.placeInFrontRequest = c.inFront;
        // Every case passes HostTarget as the target point; only the heading varies between cases.
        EnterCameraSite(site, HostTarget, c.targetHeading, hostCam);
        EXPECT_EQ(cam.heading, c.heading);
        EXPECT_EQ(cam.pitch, c.pitch);
        EXPECT_EQ(cam.resetRaised, c.resetRaised);
        EXPECT_EQ(camera.placeBehindRequest, 0);
        EXPECT_EQ(camera.placeInFrontRequest, 0);
        EXPECT_EQ(camera.adoptHeadingRequest, c.adopt);  // the host's to clear
        ExpectNear(cam.position, position, tolerance, "position");
    }
}

void CameraTest::ExpectRecoveryFromANaNFrame(const std::function<void()>& update) {
    // The NaN frame must itself produce a NaN position before the finite frame is checked.
    Mouse(NAN, NAN);
    update();
    EXPECT_TRUE(std::isnan(cam.position.x));
    Mouse(1.0f, 0.0f);
    update();
    ExpectWrittenFieldsFinite(cam);
}

SiteResult CameraTest::EnterCameraSite(uint32_t site, const Vector3& targetPoint,
                                       float targetHeading, uint32_t hostCam) {
    At<Vector3>(TargetPointAddress) = targetPoint;
    const SiteResult result = EnterHostSite(
        site, hostCam != 0 ? hostCam : Addr(&cam),
        {TargetPointAddress, Bits(targetHeading), Bits(12.5f), Bits(-7.25f)});
    EXPECT_EQ(result.removedBytes(), 16u) << std::hex << site;
    // Zero means the x87 register stack is left balanced by the call.
    EXPECT_EQ(result.fpuDepthChange(), 0) << std::hex << site;
    return result;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance,
                const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << ".y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << ".z";
}

bool CameraTest::ReturnsWithin(DWORD seconds, const std::function<void()>& body) {
    HANDLE worker = sim::StartWorkerThread(body);
    if (worker == nullptr) {
        ADD_FAILURE() << "no worker thread";
        return false;
    }
    // The seconds are converted to milliseconds: 5 becomes 5000.
    const bool returned = WaitForSingleObject(worker, seconds * 1000) == WAIT_OBJECT_0;
    if (!returned) {
        // After terminating the worker, the code waits for it to finish before its handle is
        // closed.
        TerminateThread(worker, 1);
        WaitForSingleObject(worker, INFINITE);
    }
    CloseHandle(worker);
    return returned;
}

void ExpectFrame(const HostCamRecord& cam, const ExpectedFrame& frame) {
    EXPECT_NEAR(cam.pitch, frame.pitch, 1e-6);
    EXPECT_NEAR(cam.heading, frame.heading, 1e-6);
    ExpectNear(cam.pivot, frame.pivot, 2e-6, "pivot");
    ExpectNear(cam.position, frame.position, 3e-5, "position");
    ExpectNear(cam.lookPoint, frame.lookPoint, 3e-5, "look point");
    EXPECT_NEAR(cam.orbitDistance, frame.orbitDistance, 3e-5);
    // distanceA and distanceB are both checked against the single frame.distance.
    EXPECT_NEAR(cam.distanceA, frame.distance, 3e-5);
    EXPECT_NEAR(cam.distanceB, frame.distance, 3e-5);
    ExpectNear(cam.front, frame.front, 2e-6, "front");
    ExpectNear(cam.up, frame.up, 2e-6, "up");
}

float Distance(const Vector3& a, const Vector3& b) {
    // The differences are taken in float and widened to double; the squares and the root are
    // computed in double, then the result is narrowed to float.
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace camtest
