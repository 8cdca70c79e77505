#pragma once
// The orbit view: a rig that follows the car and turns with it, a pivot the player turns (drag) and a
// camera at the zoom distance behind the pivot (pinch or wheel), looking at the car. Touches on the
// interface, and all touches while the slide throttle is held, leave the orbit alone. The zoom is
// kept under "FreeCamZoom".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

class FreeCam : public engine::Component {
  public:
    static inline const std::string kZoomKey = "FreeCamZoom";
    static constexpr float kPitchLimit = 40;

    struct Touchs {
        bool UI = false;
        engine::Touch touch;
    };

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> origin;
    engine::Ref<engine::GameObject> cam;
    float xRotate = 0;
    float xSpeed = 1, ySpeed = 1;
    float zoomSpeed = 1;
    // Zoom per unit of the "Mouse ScrollWheel" axis (a notch of the wheel is 0.1).
    float wheelSpeed = 1;
    float minYAngle = -10, maxYAngle = kPitchLimit;
    float yRotate = 0;
    float currentYRotate = 0;
    float minZoom = 3, maxZoom = 10;
    float currentZoom = 5;
    // Share of the way to the car per physics step.
    float followSmooth = 0.2f;
    float rotationSmooth = 0;
    // The car's origin is on the ground: the camera looks this far above it.
    float lookHeight = 1;
    engine::Ref<engine::Camera> guiCam;
    int layer_mask = 0;
    bool start = false;
    float lastZoom = 0;
    float diff = 0;
    bool zoombool = false;
    std::vector<Touchs> touches;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

  private:
    void TouchInput(float dt);
    void MouseInput();
    bool OverUI(engine::Vector2 screen) const;
    bool mouseOnUI_ = false;
};

// Keeps the orbit camera above the ground: the nearer the ground below it, the higher it is lifted,
// the more so the farther it is zoomed out.
class CamSetHeight : public engine::Component {
  public:
    engine::Ref<FreeCam> freeCam;
    float targetDistance = 5;
    // Share of the way to the wanted height per second.
    float ysmooth = 2;
    float distance = 0;
    int mask = ~0;

    void FixedUpdate() override;
};
