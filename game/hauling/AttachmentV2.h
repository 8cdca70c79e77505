#pragma once
// The station-variant trailer hitch on a car: a trigger behind the rear bumper. Backing it into a
// trailer's coupling (a collider tagged "Trailer") asks the vehicle to couple the trailer, shows the
// detach button and starts a watchdog: every 2.5 s, on the timer's thread, it checks that the vehicle
// still holds the trailer, and if not, the next frame releases it ("Timer Detach"). The trailer is
// released by the detach button, the watchdog, the start of an event and a delivery; after a release the
// hitch ignores trailers for 2 s. A trailer the vehicle coupled on its own (the T key) is taken on as if
// backed into.
#include <atomic>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/physics/BoxCollider.h"
#include "game/hauling/TrailerV2.h"

namespace engine {
class VehicleController;
}

class AttachmentV2 : public engine::Component {
  public:
    static constexpr int kWatchdogMs = 2500;
    static constexpr float kColliderBack = 2;

    engine::Ref<engine::VehicleController> VC;
    engine::Ref<engine::BoxCollider> boxCollider;
    // A trailer is coupled.
    bool TrailerStatus = false;
    // Release requested by the watchdog thread.
    std::atomic<bool> Detach{false};
    engine::Ref<TrailerV2> CurrentTrailer;
    engine::PeriodicTimer DetachTimer;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void DetachTrailer();
    void ActiveCollider();

  private:
    void Couple(TrailerV2& trailer, bool askVehicle);
    // Read by the watchdog's thread.
    std::atomic<bool> coupled_{false}, vehicleHolds_{false};
};
