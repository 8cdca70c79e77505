#pragma once
// The driver of a car: 0.25 s after the car is enabled it seats the figure the player chose
// ("activeCharcter", else DefaultChacterName) from the template "Character/<name>" on the seat point,
// and every frame outside the garage it moves the right hand's target (to the wheel, or to the gear
// lever while the gearbox shifts), turns the figure with the steering and lifts the elbows' hints.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class VehicleController;
}  // namespace engine
class WheelIk;
class DiverNode;

class CarDriverIkManager : public engine::Component {
  public:
    static inline const std::string kCharacterKey = "activeCharcter";
    static inline const std::string kTemplatePrefix = "Character/";

    engine::Ref<WheelIk> wheelIk;
    engine::Ref<DiverNode> diverNode;
    std::string DefaultChacterName;
    float armHeight = 0;
    float bodyAngle = 0;
    // Look-at weights.
    float weight = 1, bodyWeight = 1, headWeight = 1, eyesWeight = 1, clampWeight = 1;
    engine::Ref<engine::VehicleController> vc;
    // Share of the way the right-hand target moves each frame.
    float gearTime = 0.2f;
    engine::Ref<engine::GameObject> charcter;

    void OnEnable() override;
    void Update() override;

    std::string GetCharacterName() const;
    // Moves the right-hand target towards the gear lever (shifting) or its rest on the wheel.
    void Gear(bool shifting);
    // The figure's yaw: bodyAngle times the steering.
    void CharacterRotation(float value);
    // The elbows' hints: the left one up and the right one down by armHeight times the steering.
    void ArmPosition(float value);
    void CharcterSpawn();

  private:
    bool IsGarageCar() const;
};
