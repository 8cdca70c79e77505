#pragma once
// The car's side of the tyre tracks: after every frame each wheel on the ground (or any wheel while the
// car moves) lays a section of its track into the map's Skidmarks, in the colour of the surface under it.
// In the garage nothing is drawn.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
class WheelController;
}  // namespace engine

class SkidmarksManager : public engine::Component {
  public:
    engine::Ref<engine::Rigidbody> CarBody;
    std::vector<engine::Ref<engine::WheelController>> Wheels;
    static constexpr float SKID_FX_SPEED = 0;
    static constexpr float MAX_SKID_INTENSITY = 5;
    static constexpr float WHEEL_SLIP_MULTIPLIER = 100;
    // Per wheel, the slot of its track's last section, -1 when it has none.
    std::vector<int> lastSkid;
    float lastFixedUpdateTime = 0;
    bool enskidmark = false;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
};
