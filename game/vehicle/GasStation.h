#pragma once
// A fuel station: when the car's water probe drives into its trigger, a tank below 95 % is offered a
// free fill-up (a yes/no question), a fuller one is told the tank is full. The station fires once per
// visit and re-arms a minute after the car has left; a question still open by then is taken away.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class VehicleController;
}
class FuelSystem;

class GasStation : public engine::Component {
  public:
    static inline const std::string kAnswerKey = "Fuel";
    static constexpr float kFullShare = 0.95f;
    static constexpr float kRearmSeconds = 60;

    bool activeMessageBox = false;
    bool result1 = false;
    Vardo::PopupResult result = Vardo::PopupResult::CANCEL;
    engine::Ref<FuelSystem> fuelSystem;
    engine::Ref<engine::VehicleController> vc;
    bool trigger = false;
    engine::Ref<engine::GameObject> dialogObject;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void TriggerFalse();

  private:
    void Answer(Vardo::PopupResult r, const std::string& key);
};
