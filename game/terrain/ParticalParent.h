#pragma once
// The root of a per-wheel surface effect: scales its particle systems (the children's systems, each from
// its authored start size) and, when it follows a wheel, turns the effect to the wheel's rolling
// direction and keeps it at the wheel.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class WheelController;
}  // namespace engine

class ParticalParent : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ParticleSystem>> particals;
    std::vector<float> startSize;
    engine::Ref<engine::WheelController> wc;

    void Start() override;

    // Start sizes = min(intensity, 1) x the authored ones.
    void SetPartical(float intensity);
    // As above times maxSize, or 0 below minSize.
    void SetPartical(float intensity, float minSize, float maxSize);

  private:
    void Follow();
};
