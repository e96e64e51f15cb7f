// What the three cameras share: single-precision maths computed in double, vector helpers,
// the front/up rebuild, entity-frame offsets, and the steps every camera update makes the
// same way (mouse input, orbit length, collision pull-in, the host's request bytes).
//
// The routines that give a float are defined here, inline: the 32-bit calling convention
// would hand a float result from one source file to another on the x87 stack, and the
// per-frame code keeps to SSE.
#pragma once

#include <cmath>

#include "camera_plugin/camera/camera_rules.h"
#include "camera_plugin/host/host_interface.h"
#include "camera_plugin/settings/settings_record.h"
#include "common/float_math.h"

// Float in, computed in double, float out. (The plug-ins are built without errno for maths,
// so the square root is the SSE instruction alone.)
inline float FloatSin(float angle) { return float(Sine(angle)); }
inline float FloatCos(float angle) { return float(Cosine(angle)); }
inline float FloatSqrt(float value) { return float(std::sqrt(double(value))); }
inline float FloatAtan2(float y, float x) { return float(ArcTangent2(y, x)); }

constexpr double Pi = 3.141592653589793;

inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float Length(const Vector3& v) { return FloatSqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool IsFinite(const Vector3& v);
inline float HorizontalLength(float x, float y) { return FloatSqrt(x * x + y * y); }

// The wrap below, in place (the routine behind both wrap names; its result stays in memory).
void WrapAngleInPlace(float& angle);

// On-foot cameras: into [-pi, pi), each step of 2 pi in double and stored as a float;
// the float that step-by-step loop ends with, found without stepping one by one. Where
// that loop never ends (beyond 2^27 a step no longer changes the float) the angle is
// reduced by a remainder in double; an infinite or NaN angle becomes 0.
inline float WrapAngleBelowPi(float angle) {
    WrapAngleInPlace(angle);
    return angle;
}
// Vehicle camera: into [-pi, pi], stepping only while above pi or below -pi; on floats
// the same steps as above (no float equals pi), with the same answers where they never end.
inline float WrapAngleWithinPi(float angle) {
    WrapAngleInPlace(angle);
    return angle;
}

// Rebuilds the cam record's front (normalised) and up from its front.
void CameraBasis(HostCamRecord& cam);

// The world point of an offset in the entity's own frame (x right, y forward, z up).
Vector3 TransformOffset(const HostEntity& entity, const Vector3& offset);

// The orbit length of an on-foot zoom step (1.0 to 4.0, compared exactly); 0 for others.
inline float OrbitLengthForZoom(float zoomStep) {
    if (zoomStep == 1.0f) return 2.0905559f;
    if (zoomStep == 2.0f) return 3.34973f;
    if (zoomStep == 3.0f) return 4.7049141f;
    if (zoomStep == 4.0f) return 2.0905559f;
    return 0.0f;
}

// True when neither the host's control lock, a placement request nor the cam's input
// locks hold the camera still.
bool CameraInputOpen(const HostCamRecord& cam);

// The on-foot orbit from the offset to last frame's camera position: honours the cam's
// reset request, rescales the offset to the zoom step's orbit length (or to (1, 1, 0) when
// it is 0 long or its length is not finite) and gives the orbit radius.
inline float OnFootOrbit(HostCamRecord& cam, const Vector3& offset, float offsetLength,
                         Vector3& scaledOffset) {
    if (cam.resetRequest != 0) {
        cam.resetCleared = 0;
        cam.resetRaised = 1;
    }
    const float orbitLength = OrbitLengthForZoom(HostCamera().zoomStep);
    // A distance that is not finite (a NaN or infinity from the host in an earlier frame
    // left in the camera position) restarts the orbit as a zero distance does; else the
    // camera would keep it for good.
    if (std::isfinite(offsetLength) && offsetLength != 0.0f)
        scaledOffset = {offset.x * orbitLength / offsetLength,
                        offset.y * orbitLength / offsetLength,
                        offset.z * orbitLength / offsetLength};
    else
        scaledOffset = {1.0f, 1.0f, 0.0f};
    return 0.5f * Length(scaledOffset) + 0.25f + HostCamera().extraOrbitRadius;
}

// Mouse step: turns pitch and heading by this frame's mouse movement (in double).
void ApplyMouseInput(HostCamRecord& cam, float fovScale);

// Takes the game time since the previous camera update (bFpsIndependentStick's frame time):
// every camera update makes it first, whether or not the stick turns the camera.
void TakeStickFrameTime();

// Right-stick step of the follow and vehicle cameras (FollowStickTurn) at this stick scale,
// and of the aiming camera (AimingStickTurn); with bFpsIndependentStick on, each turn is
// scaled by this update's StickTimeScale.
void ApplyStickInput(HostCamRecord& cam, float stickScale);
void ApplyAimStickInput(HostCamRecord& cam);

// Clamps the cam's pitch and stores it; a NaN pitch becomes 0.
void ClampPitch(HostCamRecord& cam, float lowest, float highest);

// The seven flag arguments of the host's line-of-sight test.
struct SightFlags {
    bool flag[7];
};

// The host's line-of-sight test; on a hit, hitPosition is where.
bool LineOfSightHit(const Vector3& from, const Vector3& to, const SightFlags& flags,
                    Vector3& hitPosition);

// Line of sight from the pivot to the camera; on a hit the camera moves to the hit and,
// when it is further than pullInAbove from the pivot, 0.3 back towards the pivot. With
// nearClipWhenClose, a hit that leaves the camera less than 2.0 from the pivot
// horizontally sets the near clipping distance again.
void PullCameraInFrontOfWalls(const Vector3& pivot, Vector3& camera, const SightFlags& flags,
                              float pullInAbove, bool nearClipWhenClose);

// The near clipping distance every camera sets.
void SetCameraNearClip();

// Honours the host's requests: adopt a heading (when asked to look at byte 0x6A), place
// behind (0x4E, which also raises cam byte 0x03) and place in front (0x4F). Pitch is 0
// after either placement.
void HonourPlacementRequests(HostCamRecord& cam, bool adoptHeading, float behindHeading,
                             float inFrontHeading);

// Front = pivot - camera position; the record's two distance fields get its horizontal
// length (or its full length); a front that is not finite keeps the previous one (or, when
// that is not finite either, looks along +x). Then the basis, and the host's placement
// requests and the cam's reset request are consumed.
void FinishCameraUpdate(HostCamRecord& cam, const Vector3& pivot, bool horizontalDistance);

// The bytes every update clears first (0x00 and 0x01 in one store, then 0x04).
void ClearUpdateBytes(HostCamRecord& cam);
