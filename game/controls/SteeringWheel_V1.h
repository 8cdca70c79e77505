#pragma once
// The touch steering wheel: one finger turns it, and it springs back to centre when let go. The wheel's
// turn is measured from an invisible handle that is pointed at the finger every move event; the visible
// image turns by the same amount, within a full turn either way.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

namespace engine {
class Camera;
class GameObject;
class UILabel;
}  // namespace engine

class SteeringWheel_V1 : public engine::Component {
  public:
    static inline engine::Ref<SteeringWheel_V1> instance;

    engine::Ref<engine::Camera> UiCamera;
    engine::Ref<engine::GameObject> direksiyon;
    engine::Ref<engine::GameObject> direksiyonTexture;
    // The wheel's turn, -1..1: negative steers left.
    float difAngle = 0;
    engine::Ref<engine::UILabel> debugAngle;
    int TouchID = -1;
    float firstAng = 0;
    float sensitive = 1;
    // Accumulated turn in degrees, -360..360.
    float tAngle = 0;
    bool touchOut = false;
    float backStep = 25;
    float sensWheel = 360;
    float g_steering = 400;

    void Awake() override { instance = this; }
    void Start() override;
    void Update() override;
    void OnDisable() override { difAngle = 0; }

    void InvokeCheckCamera();

  private:
    void TouchTest();
    void BackToCentre();
    void ResetWheel();
    // Points the handle at the finger and returns the angle change it measures (degrees x sensitive).
    float MeasureTurn(engine::Vector2 screen);
    bool OnWheel(engine::Vector2 screen) const;
};
