#pragma once
// Small parts of event and arcade courses: a turning marker, an arcade gate that swings open when the
// car drives through, and the two points of the online lobby.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace engine {
class AudioSource;
class TweenRotation;
}  // namespace engine

// Turns its object about the vertical axis.
class CheckPointRotate : public engine::Component {
  public:
    // Degrees per second.
    float speed = 90;

    void LateUpdate() override;
};

// Swings open (both wings' tweens forward, with its sound) the first time the car passes; the arcade
// restart closes it again.
class GateTrigger : public engine::Component {
  public:
    engine::Ref<engine::TweenRotation> Tleft, Tright;
    bool GateStatus = false;
    engine::Ref<engine::AudioSource> Sfx;
    bool isEn = true;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

class NetworkCPoints : public engine::Component {
  public:
    engine::Ref<engine::Transform> MasterPoint, ClientPoint;
    static inline engine::Ref<NetworkCPoints> Instance;

    void Awake() override { Instance = this; }

    engine::Vector3 MasterPos() const {
        return MasterPoint ? MasterPoint->position() : engine::Vector3::zero();
    }
    engine::Quaternion MasterRot() const {
        return MasterPoint ? MasterPoint->rotation() : engine::Quaternion::identity();
    }
    engine::Vector3 ClientPos() const {
        return ClientPoint ? ClientPoint->position() : engine::Vector3::zero();
    }
    engine::Quaternion ClientRot() const {
        return ClientPoint ? ClientPoint->rotation() : engine::Quaternion::identity();
    }
};
