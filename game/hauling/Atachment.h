#pragma once
// The plain trailer coupling. Trailer, on a trailer, hears the car's connector (a collider tagged
// "TrailerConnetter") touch its trigger and asks the vehicle to couple it; Atachment, on the car,
// watches the vehicle's coupling state and announces each change on trailerActtachDetach, which the
// trailer (dynamic while coupled, frozen otherwise) and the player car follow. After a release the car
// couples nothing until the trailer's coupling has left its trigger or the car respawns; an event start
// releases the trailer.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class BoxCollider;
class Rigidbody;
class VehicleController;
}  // namespace engine

class Atachment : public engine::Component {
  public:
    static inline engine::Event<void(bool attached)> trailerActtachDetach;
    static inline engine::Ref<Atachment> Instance;

    engine::Ref<engine::VehicleController> vehicleController;
    engine::Ref<engine::BoxCollider> boxCollider;
    // The coupling state last seen.
    bool attachDetach = false;
    // Coupling suppressed until the trailer's coupling has left the trigger or the car respawns.
    bool attachDeActive = false;
    engine::Ref<engine::GameObject> trailerObject;

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerExit(engine::Collider& other) override;

    void AtachmentDeActive();

  private:
    void SetTrigger(bool on);
};

class Trailer : public engine::Component {
  public:
    struct CargoType {
        engine::Ref<engine::GameObject> CargoObject;
        int mass = 0;
        float drag = 0;
    };

    engine::Ref<engine::VehicleController> vc;
    engine::Ref<engine::Rigidbody> rigi;
    std::vector<CargoType> cargos;
    int objectIndex = 0;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool Coupled() const;
};
