#pragma once
// The parent of a map's terrain tiles: once the car is known, a tile is active only while its centre
// is closer to the car than dinstanceLimit.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class TerrainDistance : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> Terrains;
    engine::Ref<engine::Transform> carTransform;
    float dinstanceLimit = 150;
    // From a tile's corner to its centre along x and z, metres.
    float center = 32;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};
