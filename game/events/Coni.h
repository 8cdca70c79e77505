#pragma once
// A rock-climbing cone: the first time the car knocks it, the event loses the cone's seconds and a
// "Penalty" notice shows. A restart or exit stands it back in its place, ready to count again.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class RockClimbing;

class Coni : public engine::Component {
  public:
    static inline const std::string kPenaltyKey = "Penalty";

    // The event's rock climb: the cone's fourth ancestor.
    engine::Ref<RockClimbing> rock;
    engine::Ref<engine::GameObject> gm;
    // Already hit.
    bool collion = false;

    void OnEnable() override;
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Back in its place, upright and still.
    void Stand();
};
