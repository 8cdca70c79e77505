#pragma once
// A mud mesh with a track texture: every wheel of the scene's car that rolls on it stamps its print
// into the texture, turned to the wheel's heading.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/RenderTexture.h"

namespace engine {
class VehicleController;
class WheelController;
struct WheelHit;
}  // namespace engine

class MudCollisionDetected : public engine::Component {
  public:
    std::shared_ptr<engine::UpdatableTexture> texture;
    // Side of a print, in texture coordinates.
    float brushSize = 0.02f;
    engine::Ref<engine::VehicleController> vc;
    std::vector<engine::Ref<engine::WheelController>> wheels;
    std::vector<engine::UpdateZone> zone;

    void Update() override;

    // The print of one wheel at its contact: rot > 0 (rolling forward) turns it by half a turn.
    engine::UpdateZone UpdateZones(const engine::WheelHit& hit, int index, float rot,
                                   const engine::WheelController& wheel);
};
