#pragma once
// The chase view: a pivot that follows the car at a height, turned with the car and swung into the
// bend by the steering, with the camera behind it looking at the car. A ray below the camera keeps it
// off the ground.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

enum class CameraMod { Racing = 0, Drift = 1 };

class RacingCam : public engine::Component {
  public:
    CameraMod cameramod = CameraMod::Racing;
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> center;
    engine::Ref<engine::Transform> camera;
    engine::Ref<engine::Transform> rotControl;
    // Shares of the way per physics step (the rotation's is taken a tenth of).
    float smoothMoveIntensity = 0.01f;
    float smoothRotationIntensity = 0.01f;
    float smoothHeight = 0.05f;
    float followDistance = 6;
    float followHeight = 2;
    // Largest yaw offset, degrees.
    float maxAngleX = 10;
    float raycastDistance = 2;
    // The car's origin is on the ground: the camera looks this far above it.
    float lookHeight = 1;
    engine::Vector3 currentPosition;
    engine::Quaternion currentRotation = engine::Quaternion::identity();
    float currentRotY = 0;
    float currentDistance = 0;
    bool Active = false;
    bool firstActive = false;

    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Follow(float dt);
};
