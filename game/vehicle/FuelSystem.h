#pragma once
// A car's fuel tank. The engine burns fuel with its revs and the axles' share of the drive, twice as
// fast with a trailer coupled; a dry tank stops the engine, hands the driving controls over to the fuel
// menu and stops a running event's clock. The player car pauses the burn while it is frozen.
//
// FuelGui is the fuel menu's three refills: 25 or 50 litres for coins, or 10 for watching an advert.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class VehicleController;
}

class FuelSystem : public engine::Component {
  public:
    // Below this the tank counts as dry.
    static constexpr float kEmpty = 0.1f;
    // Above this a dry tank counts as filled again.
    static constexpr float kRefilled = 1;
    // The burn of a frame comes off the tank divided by this.
    static constexpr float kBurnDivisor = 72;

    // Tank size, litres.
    float maxFuel = 60;
    // Litres in the tank; the car's own value is what every map starts with.
    float fuelAmount = 60;
    float comsumptionkmh100 = 8;
    // Burn multiplier while a trailer is coupled.
    float trailerMultiple = 2.0f;
    engine::Ref<engine::VehicleController> vc;
    // Found empty and not refilled since.
    bool fuelisEmpty = false;
    // Burn suspended.
    bool pause = false;

    void OnEnable() override;
    void Update() override;

    // The burn of the current frame.
    float FuelComsumption() const;
    // The tank holds fuelLt from now (it replaces, it does not add); the engine starts and a running
    // event's clock goes on.
    void FuelFixed(float fuelLt);
    // The arcade's refill: the amount only.
    void FuelFixedArcade(float fuelLt);
};

class FuelGui : public engine::Component {
  public:
    static constexpr int kPrice25 = 2500, kPrice50 = 4000;

    void Click25LT() { Buy(kPrice25, 25); }
    void Click50LT() { Buy(kPrice50, 50); }
    void Video10LT();

  private:
    void Buy(int price, float litres);
    static FuelSystem* LoadedFuel();
    static void Refill(float litres);
};
