#pragma once
// A camera that turns (one finger), zooms and pans (two fingers) freely about a target, for screens
// that let the player look around. It listens only to drags that begin on the menu object "MainGUI".
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class MobilemaxCamera : public engine::Component {
  public:
    static inline const std::string kMenuObject = "MainGUI";

    engine::Ref<engine::Transform> target;
    engine::Vector3 targetOffset;
    float distance = 5;
    float maxDistance = 20, minDistance = 0.6f;
    float xSpeed = 5, ySpeed = 5;
    int yMinLimit = -80, yMaxLimit = 80;
    float zoomRate = 10;
    float panSpeed = 0.3f;
    float zoomDampening = 5;
    float xDeg = 0, yDeg = 0;
    float currentDistance = 0, desiredDistance = 0;
    engine::Quaternion currentRotation = engine::Quaternion::identity();
    engine::Quaternion desiredRotation = engine::Quaternion::identity();
    engine::Quaternion rotation = engine::Quaternion::identity();
    engine::Vector3 position;
    engine::Vector3 FirstPosition, SecondPosition, delta;
    engine::Vector3 lastOffset;
    engine::Vector3 lastOffsettemp, firstMousePoint;
    bool en = false;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override { drag_.Disconnect(); }
    void LateUpdate() override;

    // Takes distance, rotation and angles from where the camera is now.
    void Init();

  private:
    engine::ScopedConnection drag_;
    bool started_ = false;
};
