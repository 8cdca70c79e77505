#pragma once
// A plain view from behind the car for the maps until the driving cameras have their rigs: the camera
// it sits on follows the ready car at a distance and height, turning with it smoothly.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace content {

class ChaseView : public engine::Component {
public:
    float distance = 7;
    float height = 2.6f;
    float lookHeight = 1.0f;
    float followSpeed = 4;  // fraction of the way per second

    engine::GameObject* target() const { return car_.get(); }
    void Follow(engine::GameObject* car);

    void OnEnable() override;
    void OnDisable() override { ready_.Disconnect(); }
    void LateUpdate() override;

private:
    void Place(float t);
    engine::Ref<engine::GameObject> car_;
    engine::ScopedConnection ready_;
};

}  // namespace content
