#pragma once
// The garage camera: a drag swings it around the car with inertia, a pinch (or the wheel) zooms, and
// it never dips below the floor. Pages can ease it to look at a point of the car from a given place.
// Under a rig (the menu's camera points) the orbit is laid out in the rig's frame: moving the rig
// shifts the view.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

// Two fingers apart or together, off the interface: how much closer they came this frame.
class PinchZoom : public engine::Component {
  public:
    engine::Ref<engine::Camera> guiCam;
    // Positive when the fingers close; in screen heights, so a pinch means the same on every screen.
    float touchWhell = 0;

    void Start() override;
    void Update() override;
};

class GarageOrbit : public engine::Component {
  public:
    engine::Ref<engine::Camera> guiCam;
    engine::Ref<engine::Transform> target;
    float distance = 0;
    float xSpeed = 120, ySpeed = 120;
    float yMinLimit = -20, yMaxLimit = 80;
    float distanceMin = 0.5f, distanceMax = 15;
    float smoothTime = 2;
    float rotationYAxis = 0, rotationXAxis = 0;
    float velocityX = 0, velocityY = 0;
    float tDistance = 7;
    bool isStartDelay = false;
    engine::Ref<PinchZoom> touchZoom;
    int layer_mask = 0;
    // The car's origin is on the ground: the orbit turns about this point above it.
    float focusHeight = 0.8f;

    // Eases the camera to look at `focus` (a world point on or near the car) from the side and at the
    // distance of `eye` (a world point), within the pitch and zoom limits. The orbit then turns about
    // that point of the car until LookAtCar or the next car.
    void LookAt(const engine::Vector3& focus, const engine::Vector3& eye);
    // Back to turning about the car itself.
    void LookAtCar();

    static float ClampAngle(float angle, float min, float max);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void ReadInput();
    bool pageFocus_ = false;            // a page's point rather than the car's middle
    engine::Vector3 pageFocusLocal_;    // that point in the car's frame
    engine::Vector3 focusShown_;        // the point looked at now (car's frame), easing to the wanted one
    bool focusKnown_ = false;
    bool easing_ = false;               // turning towards a page's view
    float easeYaw_ = 0, easePitch_ = 0;
    bool mouseOnUI_ = false;
};
