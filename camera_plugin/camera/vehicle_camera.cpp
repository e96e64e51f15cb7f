// The vehicle camera: an orbit around a pivot above the followed vehicle, sized by the
// vehicle's model box, that swings behind the moving vehicle on its own, and that can aim
// the movable part of the firetruck and the tank.
#include <cmath>

#include "camera_plugin/aiming/aim_state.h"
#include "camera_plugin/camera/camera_math.h"
#include "camera_plugin/camera/cameras.h"
#include "camera_plugin/host/pad_bridge.h"
#include "camera_plugin/settings/settings_record.h"

namespace {

// An offset in the vehicle's own frame, where x is right, so this pivot sits 0.32 to the vehicle's
// left; it is used only with bIVVehicleCamera on and a player vehicle present.
constexpr Vector3 LeftOfVehicle{-0.32f, 0.0f, 0.0f};
// Trailing needs movement strictly above this value.
constexpr float MovingVehicle = 0.1f;
constexpr float LowestPitch = -0.34906584f;  // -20 degrees
constexpr float HighestPitch = 1.3962634f;   // 80 degrees
constexpr SightFlags PassFlags{{true, false, false, true, true, true, true}};
constexpr int16_t FiretruckModel = 97;
constexpr int16_t TankModel = 122;

// The followed vehicle's collision model, or null when the target is no vehicle or its
// model has no collision box (then there is nothing to size the orbit by).
const HostColModel* FollowedVehicleBox(const HostEntity* target) {
    // Only an entity whose kind bits mark a vehicle has a model box to size the orbit by.
    if (target == nullptr || (target->typeAndStatus & HostEntityKindMask) != HostEntityKindVehicle)
        return nullptr;
    // A negative model index is not looked up at all.
    if (target->modelIndex < 0) return nullptr;
    const HostModelInfo* model = HostModelInfoFor(target->modelIndex);
    return model != nullptr ? model->colModel : nullptr;
}

// The stick is refused for any vehicle whose model index is listed in Settings.ModelID; with no
// vehicle it stays allowed.
bool StickAllowedFor(const HostVehicle* vehicle) {
    if (vehicle == nullptr) return true;
    for (int32_t model : Settings.ModelID)
        if (vehicle->entity.modelIndex == model) return false;
    return true;
}

// Turns the part frame's matrix about z to minus the part heading, keeping its position.
void TurnPartFrame(HostVehicle& vehicle) {
    HostMatrix matrix{};
    HostMatrixAttach(&matrix, vehicle.partFrame + HostFrameMatrixOffset, 0);
    // The position is read before the rotation is set and added back afterwards.
    const Vector3 position = matrix.position;
    HostMatrixSetRotateZ(&matrix, -vehicle.partHeading);
    matrix.position = matrix.position + position;
    HostMatrixUpdate(&matrix);
    HostMatrixRelease(&matrix);
}

void AimVehiclePart(HostVehicle& vehicle, float pitch, float offsetX, float offsetY) {
    // The x offset comes first, so the angle is measured from +y: offsetX 1 and offsetY 0 give
    // pi/2. The tank takes the negated sum, and both models take sin(pitch) as elevation, so a
    // pitch of 0.5 gives about 0.479.
    const float direction = FloatAtan2(offsetX, offsetY);
    if (vehicle.entity.modelIndex == FiretruckModel) {
        vehicle.partHeading = HostGetPlayerHeading() + direction;
        vehicle.partElevation = FloatSin(pitch);
        if (vehicle.partFrame != nullptr) TurnPartFrame(vehicle);
    }
    if (vehicle.entity.modelIndex == TankModel) {
        vehicle.partHeading = -(HostGetPlayerHeading() + direction);
        vehicle.partElevation = FloatSin(pitch);
    }
}

}  // namespace

void VehicleCamera(HostCamRecord& cam, const Vector3& targetPoint, float targetHeading) {
    ClearUpdateBytes(cam);
    const HostColModel* box = FollowedVehicleBox(cam.target);
    // Without a box nothing but the cleared bytes changes this frame, not even the near clip.
    if (box == nullptr) return;
    SetCameraNearClip();
    HostCameraObject& camera = HostCamera();

    HostVehicle* vehicle = PlayerVehicle();
    Vector3 pivot = Settings.bIVVehicleCamera && vehicle != nullptr
                        ? TransformOffset(vehicle->entity, LeftOfVehicle)
                        : targetPoint;

    float width = box->boxMax.x - box->boxMin.x;
    float length = box->boxMax.y - box->boxMin.y;
    float height = box->boxMax.z - box->boxMin.z;
    // Lift uses the unpadded box: length 5 and height 1.5 give 0.1 * sqrt(7.5) + 0.4, about 0.674.
    const float lift = 0.1f * FloatSqrt(length * height) + 0.4f;
    if (HostFocusedPlayer().controlledVehicle != nullptr) {
        height = height + 0.7f;
        width = width + 0.7f;
        length = length + 4.6f;
    }
    const float diagonal = FloatSqrt(length * length + width * width + height * height);
    // The pivot is raised by the padded height less 1.
    pivot.z = pivot.z - 1.0f + height;

    const Vector3& previous = cam.position;
    // Unlike the follow camera, x and y run from the camera to the pivot, so a trailing heading
    // points at the pivot and the camera sits behind it.
    const Vector3 offset{pivot.x - previous.x, pivot.y - previous.y,
                         previous.z - pivot.z - lift};

    cam.fov = Settings.bDynamicFOV ? DynamicFieldOfView(Settings.fFOV, FloatSin(-cam.pitch))
                                   : Settings.fFOV;

    // A reset stops the pitch rate. The stamp is taken only when the camera object's flag asks for
    // it.
    if (cam.resetRequest != 0) {
        cam.pitchRate = 0.0f;
        if (camera.resetStampFlag != 0) camera.resetStamp = HostTimeMs();
    }

    // With a base distance of 5 and a diagonal of 6 this gives 10.9 and an orbit of 11.15. The
    // near distance is 0.6 * 6 = 3.6, capped to 3.5.
    cam.vehicleDistance = camera.vehicleDistance + diagonal - 0.1f;
    const float nearDistance = 0.6f * diagonal;
    cam.vehicleNearDistance = nearDistance < 3.5f ? nearDistance : 3.5f;
    const float orbit = cam.vehicleDistance + 0.25f;

    // Trailing: with a pad, whenever the vehicle moves; without one, once the hand-control
    // time stamp has passed.
    if (!Settings.bNoAutoFoc) {
        const bool moving = vehicle != nullptr && vehicle->entity.movement > MovingVehicle;
        const bool trailing =
            (IsPadActive() && moving) ||
            (HostTimeMs() > HostCam().handControlUntil && moving &&
             camera.placeBehindRequest == 0 && camera.placeInFrontRequest == 0 &&
             cam.inputLock[0] == 0);
        if (trailing) {
            cam.heading = HostAngleOfVector(offset.x, offset.y);
            cam.pitch = HostAngleOfVector(HorizontalLength(offset.x, offset.y) + lift, offset.z);
        }
    }
    cam.pitch = WrapAngleWithinPi(cam.pitch);
    cam.heading = WrapAngleWithinPi(cam.heading);

    const bool stickAllowed = StickAllowedFor(vehicle);
    const float fovScale = TurnScale(cam.fov);
    if (CameraInputOpen(cam)) {
        ApplyMouseInput(cam, fovScale);
        if (IsPadActive() && stickAllowed) ApplyStickInput(cam, FollowStickScale(fovScale));
    }
    ClampPitch(cam, LowestPitch, HighestPitch);

    const float cp = FloatCos(cam.pitch), sp = FloatSin(cam.pitch);
    const float ch = FloatCos(cam.heading), sh = FloatSin(cam.heading);
    // The camera is placed at the pivot minus the horizontal parts, and the look point mirrors its
    // rise below the pivot.
    const float alongX = orbit * cp * ch, alongY = orbit * cp * sh, rise = orbit * sp;
    cam.position = {pivot.x - alongX, pivot.y - alongY, pivot.z + rise + lift};
    cam.lookPoint = {cam.position.x, cam.position.y, pivot.z - rise - lift};
    cam.pivot = pivot;
    cam.orbitDistance = Length(cam.position - pivot);
    // These offsets are taken before the wall pull-in and FinishCameraUpdate, so the part aims
    // along the unpulled orbit and the front of the previous update.
    const float partOffsetX = alongX + cam.front.x, partOffsetY = alongY + cam.front.y;

    // The target stays ignored through the pivot routine and the pull-in, then the ignored entity
    // is cleared.
    HostIgnoredEntity() = cam.target;
    HostCamPivotRoutine(&cam, &pivot);
    PullCameraInFrontOfWalls(pivot, cam.position, PassFlags, 0.4f, false);
    HostIgnoredEntity() = nullptr;

    // Until the host's state word reads 3 the orbit is held behind the vehicle.
    if (cam.stateWord != 3) camera.placeBehindRequest = 1;
    // The headings are the reverse of the follow camera's, because here the heading points from
    // the camera to the pivot.
    HonourPlacementRequests(cam, true, targetHeading, float(targetHeading + Pi));
    FinishCameraUpdate(cam, pivot, false);

    // Part aiming runs last, using the clamped pitch, and any one of the three input locks stops
    // it.
    if (vehicle != nullptr && cam.inputLock[0] == 0 && cam.inputLock[1] == 0 &&
        cam.inputLock[2] == 0 && Settings.bControlVehParts)
        AimVehiclePart(*vehicle, cam.pitch, partOffsetX, partOffsetY);
}
