#pragma once
// On each wheel of the car: on a deformable map, every physics step in which the wheel rolls on a
// terrain with a deformer at a moderate speed (more than 3 and less than 200 rpm) it digs the wheel's
// footprint. The player's switch ("GRNDDFRMv2" = 1 turns digging off) is read once, at the start.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/vehicle/WheelController.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
}  // namespace engine

class DeformHitDetect : public engine::Component {
  public:
    static inline const char* kPrefKey = "GRNDDFRMv2";
    static constexpr float kMinRpm = 3, kMaxRpm = 200;
    // Added to the tyre width for the footprint's diameter, metres.
    static constexpr float kFootprintMargin = 0.4f;

    engine::Ref<engine::WheelController> wheelController;
    engine::WheelHit hit;
    bool canUpdate = false;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::MeshRenderer> WheelMesh;
    bool deformEn = false;

    void Start() override;
    void FixedUpdate() override;
};
