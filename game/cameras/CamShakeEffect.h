#pragma once
// A hard knock shakes the view for a quarter of a second, the harder the knock the wider; not in the
// first-person view, and not while a shake is running.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"

namespace engine {
class Transform;
}

class CamShakeEffect : public engine::Component {
  public:
    static constexpr float kSeconds = 0.25f;
    static constexpr float kMetresPerDamage = 0.005f;

    bool isBusy = false;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override { damage_.Disconnect(); }

    void OnDamage(float amount, const std::string& resultKey);

  private:
    engine::Routine Shake(engine::Transform* camera, float magnitude);
    void Settle();
    engine::ScopedConnection damage_;
    engine::Ref<engine::Transform> shaken_;
    engine::Vector3 rest_;
};
