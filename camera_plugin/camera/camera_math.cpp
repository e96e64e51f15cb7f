#include "camera_plugin/camera/camera_math.h"

#include <cstring>

#include "camera_plugin/host/pad_bridge.h"
#include "camera_plugin/settings/settings_record.h"

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

namespace {

// One step of the wrap: 2 pi off in double precision, stored as a float.
float StepDownByTwoPi(float angle) { return float(double(angle) - 2.0 * Pi); }

// The lowest float of the angle's binade [2^k, 2^(k+1)); angle positive and normal.
float BinadeFoot(float angle) {
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    bits &= 0xFF800000u;
    float foot;
    std::memcpy(&foot, &bits, sizeof foot);
    return foot;
}

// Steps a positive angle down by 2 pi while it lies above pi (no float equals pi, so
// "at least pi" and "above pi" are the same test) and gives exactly the float the
// step-by-step loop ends with. Within a binade every float is a multiple of u = 2^(k-23),
// and every step whose exact result stays in the binade moves the angle by the same number
// of units, so those steps are counted with a division and taken at once; the last ones,
// whose results near the binade's foot round on the finer grid below it, are taken one by
// one. About three rounds per binade instead of up to 21 million steps. False where the
// loop never ends: from above 2^27 on a step of 2 pi no longer changes the float.
bool StepDownWhileAbovePi(float& angle) {
    while (angle > Pi) {
        const float stepped = StepDownByTwoPi(angle);
        if (stepped == angle) return false;
        const float foot = BinadeFoot(angle);
        const float step = angle - stepped;  // exact: both lie within a factor of two
        if (foot > Pi && stepped - foot > step) {
            // Leaves the angle one or two steps above the foot; the quotient of two
            // multiples of u below 2^24 u truncates exactly.
            const int32_t more = int32_t(double(stepped - foot) / double(step)) - 1;
            angle = float(double(stepped) - double(more) * double(step));
        } else {
            angle = stepped;
        }
    }
    return true;
}

// Both loops of the wrap: down while above pi, then up while below -pi. The steps up mirror
// the steps down, as rounding to nearest is symmetric. False where a loop never ends.
bool WrapBySteps(float& angle) {
    if (!StepDownWhileAbovePi(angle)) return false;
    float mirrored = -angle;
    if (!StepDownWhileAbovePi(mirrored)) return false;
    angle = -mirrored;
    return true;
}

// Where the loop never ends the angle is first reduced in double in one go, the remainder
// by 2 pi. Infinity and NaN have no direction left to keep and become 0.
float WrapAngle(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    float wrapped = angle;
    if (WrapBySteps(wrapped)) return wrapped;
    wrapped = float(Remainder(double(angle), 2.0 * Pi));
    WrapBySteps(wrapped);  // a step at most from the remainder's [-pi, pi]
    return wrapped;
}

}  // namespace

void WrapAngleInPlace(float& angle) { angle = WrapAngle(angle); }

void CameraBasis(HostCamRecord& cam) {
    cam.up = {0.0f, 0.0f, 1.0f};
    HostNormaliseVector(&cam.front);
    Vector3& front = cam.front;
    if (front.x == 0.0f && front.y == 0.0f) {
        // Looking straight up or down: nudge so that the cross product is defined.
        front.x = 0.0001f;
        front.y = 0.0001f;
    }
    // right = front x (0, 0, 1)
    Vector3 right{front.y, -front.x, 0.0f};
    HostNormaliseVector(&right);
    cam.up = {right.y * front.z - right.z * front.y, right.z * front.x - right.x * front.z,
              right.x * front.y - right.y * front.x};
}

Vector3 TransformOffset(const HostEntity& entity, const Vector3& offset) {
    Vector3 out;
    if (entity.placement.attachment != nullptr) {
        HostTransformPoint(&out, &entity.placement, &offset);
        return out;
    }
    const Vector3& forward = entity.placement.forward;
    const Vector3& position = entity.placement.position;
    const double a = WrapAngleBelowPi(FloatAtan2(-forward.x, forward.y));
    const SineCosine turn = SineAndCosine(a);
    const double c = turn.cosine, s = turn.sine;
    out.x = float(offset.x * c - offset.y * s + position.x);
    out.y = float(offset.y * c + offset.x * s + position.y);
    out.z = float(double(position.z) + offset.z);
    return out;
}

bool CameraInputOpen(const HostCamRecord& cam) {
    const HostCameraObject& camera = HostCamera();
    return HostControlLock() == 0 && camera.placeBehindRequest == 0 &&
           camera.placeInFrontRequest == 0 && cam.inputLock[0] == 0 && cam.inputLock[1] == 0 &&
           cam.inputLock[2] == 0;
}

void ApplyMouseInput(HostCamRecord& cam, float fovScale) {
    const float dx = HostMouseDeltaX(), dy = HostMouseDeltaY();
    if (dx == 0.0f && dy == 0.0f) return;
    cam.headingRate = 0.0f;
    cam.pitchRate = 0.0f;
    const HostCameraObject& camera = HostCamera();
    cam.pitch = float(cam.pitch - dy * 4.0 * fovScale * camera.mouseSensitivityY);
    cam.heading = float(cam.heading - dx * 2.5 * fovScale * camera.mouseSensitivityX);
}

namespace {

// The host clock at the previous camera update, and this update's share of a 30 fps frame.
struct StickClock {
    int32_t previousUpdateMs;
    bool running;  // an update has been made
    float timeScale;
};
StickClock stickClock{0, false, 1.0f};

// A stick turn as this update makes it: per frame, or per second.
float Timed(float turn) {
    return Settings.bFpsIndependentStick ? turn * stickClock.timeScale : turn;
}

}  // namespace

void TakeStickFrameTime() {
    const int32_t now = HostTimeMs();
    // The first update is one 30 fps frame. The clock wraps like the host's own: the
    // difference of the two readings, taken as signed, is the time between them.
    stickClock.timeScale =
        stickClock.running
            ? StickTimeScale(int32_t(uint32_t(now) - uint32_t(stickClock.previousUpdateMs)))
            : 1.0f;
    stickClock.previousUpdateMs = now;
    stickClock.running = true;
}

void ApplyStickInput(HostCamRecord& cam, float stickScale) {
    const float stickY = float(HostPadRightStickY());
    cam.pitch -= Timed(FollowStickTurn(stickY, stickScale, Settings.fRightStickVerticalSensitivity));
    const float stickX = float(HostPadRightStickX());
    cam.heading -=
        Timed(FollowStickTurn(stickX, stickScale, Settings.fRightStickHorizontalSensitivity));
}

void ApplyAimStickInput(HostCamRecord& cam) {
    const float stickY = float(HostPadRightStickY());
    cam.pitch -= Timed(AimingStickTurn(stickY, Settings.fRightStickVerticalSensitivity));
    const float stickX = float(HostPadRightStickX());
    cam.heading -= Timed(AimingStickTurn(stickX, Settings.fRightStickHorizontalSensitivity));
}

void ClampPitch(HostCamRecord& cam, float lowest, float highest) {
    if (cam.pitch < lowest) cam.pitch = lowest;
    if (cam.pitch > highest) cam.pitch = highest;
    // A NaN pitch (a NaN mouse reading) restarts level, as the wrap restarts a NaN angle:
    // the next update reads the pitch before its wrap, for the field of view and the
    // aiming camera's pivot, and would carry the NaN on.
    if (std::isnan(cam.pitch)) cam.pitch = 0.0f;
}

bool LineOfSightHit(const Vector3& from, const Vector3& to, const SightFlags& flags,
                    Vector3& hitPosition) {
    HostColPoint hit{};
    HostEntity* hitEntity = nullptr;
    const bool* f = flags.flag;
    if (!HostLineOfSight(&from, &to, &hit, &hitEntity, f[0], f[1], f[2], f[3], f[4], f[5], f[6]))
        return false;
    hitPosition = hit.position;
    return true;
}

void PullCameraInFrontOfWalls(const Vector3& pivot, Vector3& camera, const SightFlags& flags,
                              float pullInAbove, bool nearClipWhenClose) {
    if (!LineOfSightHit(pivot, camera, flags, camera)) return;
    const Vector3 v = camera - pivot;
    const float length = Length(v);
    if (length > pullInAbove) {
        const float keep = length - 0.3f;
        camera = {pivot.x + v.x * keep / length, pivot.y + v.y * keep / length,
                  pivot.z + v.z * keep / length};
    }
    if (nearClipWhenClose && HorizontalLength(camera.x - pivot.x, camera.y - pivot.y) < 2.0f)
        SetCameraNearClip();
}

void SetCameraNearClip() { HostSetNearClip(HostRenderCamera(), 0.05f); }

void HonourPlacementRequests(HostCamRecord& cam, bool adoptHeading, float behindHeading,
                             float inFrontHeading) {
    const HostCameraObject& camera = HostCamera();
    if (adoptHeading && camera.adoptHeadingRequest != 0) cam.heading = cam.requestedHeading;
    if (camera.placeBehindRequest != 0) {
        cam.resetRaised = 1;
        cam.pitch = 0.0f;
        cam.heading = behindHeading;
    }
    if (camera.placeInFrontRequest != 0) {
        cam.heading = inFrontHeading;
        cam.pitch = 0.0f;
    }
}

void FinishCameraUpdate(HostCamRecord& cam, const Vector3& pivot, bool horizontalDistance) {
    const Vector3 previousFront = cam.front;
    cam.front = pivot - cam.position;
    const float distance = horizontalDistance ? HorizontalLength(cam.front.x, cam.front.y)
                                              : Length(cam.front);
    cam.distanceA = distance;
    cam.distanceB = distance;
    // A camera position that is not finite gives no direction: the front stays as it was,
    // so that the aiming hook turns no character to a NaN heading and the next frame's
    // look point, which adds this front, is finite again. When the host left a front that
    // is not finite either, the camera looks along +x for that frame.
    if (!IsFinite(cam.front))
        cam.front = IsFinite(previousFront) ? previousFront : Vector3{1.0f, 0.0f, 0.0f};
    HostNormaliseVector(&cam.front);
    CameraBasis(cam);
    const uint16_t cleared = 0;
    std::memcpy(&HostCamera().placeBehindRequest, &cleared, sizeof cleared);  // 0x4E and 0x4F
    cam.resetRequest = 0;
}

void ClearUpdateBytes(HostCamRecord& cam) {
    const uint16_t cleared = 0;
    std::memcpy(&cam.clearedA, &cleared, sizeof cleared);  // 0x00 and 0x01
    cam.clearedC = 0;
}
