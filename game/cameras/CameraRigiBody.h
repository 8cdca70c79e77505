#pragma once
// The first-person view from the cab, and the anchor points each car carries for it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

// On each car: where the driver's eyes are and the point ahead in the cab they look at.
class CameraPoints : public engine::Component {
  public:
    engine::Ref<engine::Transform> lookAtForward;
    engine::Ref<engine::Transform> centerOfCamera;
};

// On each car's root: its anchor points.
class CarCameraPointer : public engine::Component {
  public:
    engine::Ref<CameraPoints> cameraPoints;
};

// The first-person camera. It sits at the car's eye point every frame, also while another view is
// shown; while its view is on it turns towards the look point and carries half the cab's roll.
// Switching the view on or off is announced on OnCamera.
class CameraRigiBody : public engine::Component {
  public:
    using OnFpsCamera = void(bool active);
    static inline engine::Event<OnFpsCamera> OnCamera;

    // Enabled exactly while the first-person view is on.
    engine::Ref<engine::Component> cameraobje;
    float MoveMultipler = 0;
    float moveSmooth = 0;
    // Share of the way to the look rotation per physics step.
    float lookAtSmooth = 0.2f;
    engine::Ref<CameraPoints> cameraPoints;
    engine::Vector3 relativePos;
    engine::Quaternion toRotation = engine::Quaternion::identity();
    bool active = false;
    bool carReady = false;
    engine::Ref<engine::Rigidbody> CarRigibody;

    void Start() override;
    void OnDestroy() override { ready_.Disconnect(); }
    void LateUpdate() override;

    void CameraSetActive(bool on);
    // The roll the camera takes for a cab rolled by `cabRoll` degrees (0 .. 360).
    static float TargetRoll(float cabRoll);

  private:
    void OnReadyCar(engine::GameObject* car);
    engine::ScopedConnection ready_;
};
