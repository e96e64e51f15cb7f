// The rules of the cameras that the settings reader and the settings warnings speak of: the
// field of view each camera takes from fFOV and bDynamicFOV, and how far the mouse and the
// right stick turn the camera in one frame. Free of Windows and of the host, so that the
// inspector's words come from the code that turns the camera. Every expression keeps the
// cameras' own operation order: the results are compared bit for bit.
#pragma once

#include <cstdint>

// The game's own field of view, in degrees: what fFOV gives when it cannot be used.
constexpr float GameFieldOfView = 70.0f;
// With bDynamicFOV on, the follow and vehicle cameras widen the view by this many degrees
// as the camera looks straight up, never beyond the cap.
constexpr float DynamicWidening = 50.0f;
constexpr float DynamicFieldOfViewCap = 100.0f;

// The mouse and the stick turn the cameras by an amount proportional to the field of view.
constexpr float TurnPerDegreeOfView = 0.0125f;
// The follow and vehicle cameras take this share of the stick's turn.
constexpr float FollowStickShare = 0.5f;
// A stick reading times the sensitivity over this is the aiming camera's turn in radians.
constexpr float StickDivisor = 1280.0f;
// The right stick held fully over reads this much.
constexpr float FullStickReading = 128.0f;

// With bFpsIndependentStick on the stick turns the cameras per second: each frame turns by
// the turn of a 30 fps frame, scaled by the game time the frame took over a 30 fps frame.
// A frame longer than three of those (a pause, a load) counts as three; one of no time (the
// clock standing still) or less (the clock gone back: a new game) turns nothing.
constexpr int StickReferenceFramesPerSecond = 30;
constexpr float StickReferenceFrameMs = 1000.0f / StickReferenceFramesPerSecond;
constexpr int32_t LongestStickFrameMs = 100;
inline float StickTimeScale(int32_t elapsedMs) {
    if (elapsedMs < 0) elapsedMs = 0;
    if (elapsedMs > LongestStickFrameMs) elapsedMs = LongestStickFrameMs;
    return float(elapsedMs) / StickReferenceFrameMs;
}

// True for a field of view a camera can use as it is: above 0 and below 180 degrees.
inline bool UsableFieldOfView(float degrees) { return degrees > 0.0f && degrees < 180.0f; }

// True for an fFOV the cameras' rules can use: above 0, and below 180 unless bDynamicFOV is
// on, whose rule makes the cap of every fFOV from the cap up (the aiming camera, which takes
// fFOV as it is, then uses the game's 70).
inline bool UsableFieldOfViewSetting(float degrees, bool dynamicFieldOfView) {
    return degrees > 0.0f && (degrees < 180.0f || dynamicFieldOfView);
}

// The field of view of the follow and vehicle cameras with bDynamicFOV on, lookUp being
// sin(-pitch).
inline float DynamicFieldOfView(float fieldOfViewSetting, float lookUp) {
    float fov = fieldOfViewSetting + DynamicWidening * lookUp;
    if (fieldOfViewSetting >= fov) fov = fieldOfViewSetting;
    if (fov >= DynamicFieldOfViewCap) fov = DynamicFieldOfViewCap;
    return fov;
}

// The widest field of view the follow and vehicle cameras use with these settings.
inline float WidestFollowFieldOfView(float fieldOfViewSetting, bool dynamicFieldOfView) {
    if (!dynamicFieldOfView) return fieldOfViewSetting;
    return fieldOfViewSetting < DynamicFieldOfViewCap ? fieldOfViewSetting : DynamicFieldOfViewCap;
}

// The aiming camera's field of view: fFOV as it is, or the game's for one it cannot use
// (kept with bDynamicFOV on, which this camera does not follow).
inline float AimingFieldOfView(float fieldOfViewSetting) {
    return UsableFieldOfView(fieldOfViewSetting) ? fieldOfViewSetting : GameFieldOfView;
}

// The factor of the mouse's and the stick's turn at a field of view.
inline float TurnScale(float fieldOfView) { return fieldOfView * TurnPerDegreeOfView; }

// One frame's turn of the follow and vehicle cameras, in radians, by a stick reading along an
// axis of the given sensitivity.
inline float FollowStickScale(float turnScale) { return FollowStickShare * turnScale; }
inline float FollowStickTurn(float reading, float stickScale, float sensitivity) {
    return reading * stickScale * (sensitivity / StickDivisor);
}
// The aiming camera's: the reading times the sensitivity, then divided (which rounds
// differently from the step above for some readings).
inline float AimingStickTurn(float reading, float sensitivity) {
    return reading * sensitivity / StickDivisor;
}
