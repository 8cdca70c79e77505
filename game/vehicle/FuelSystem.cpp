/*
 * Burns the loaded car's fuel frame by frame and reacts once when the tank runs dry; the menu
 * class refills it. The car-ready event supplies the controller, and until then Update does
 * nothing. The fuelisEmpty flag links the two halves: Update sets it while stopping the engine,
 * and a refill clears it. Purchases go through the money manager first, then FuelFixed on the
 * loaded car, then the panels.
 */
#include "game/vehicle/FuelSystem.h"

#include "engine/core/Time.h"
#include "engine/services/Ads.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/Sfx.h"
#include "game/events/GameEventManager.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/MoneyManager.h"
#include "game/garage/Panels.h"

using namespace engine;

namespace {

bool EventRunning() {
    return GameEventManager::Instance && GameEventManager::Instance->eventisActive;
}

void PlaySfx(Vardo::Sfx s) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(s);
}

}  // namespace

// ---- FuelSystem

void FuelSystem::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        vc = car ? car->GetComponent<VehicleController>() : nullptr;
    });
}

// Multiplies the rev share, the mean power coefficient of the first two axles and the consumption
// figure by the frame time. At 3000 of 6000 rpm with both coefficients 1 and consumption 8, that
// is 4 per second, which Update's divisor turns into about 0.056 litres a second. A missing axle
// counts as 0.
float FuelSystem::FuelComsumption() const {
    const VehicleController* v = vc.get();
    if (!v || v->engine.maxRPM <= 0) return 0;
    const float m = v->trailerAttached() ? trailerMultiple : 1.0f;
    const float p0 = v->axles.size() > 0 ? v->axles[0].powerCoefficient : 0.0f;
    const float p1 = v->axles.size() > 1 ? v->axles[1].powerCoefficient : 0.0f;
    return m * (v->engine.rpm() / v->engine.maxRPM) * (0.5f * p0 + 0.5f * p1) * comsumptionkmh100 *
           Time::deltaTime();
}

void FuelSystem::Update() {
    VehicleController* v = vc.get();
    if (!v || pause) return;
    if (fuelAmount < kEmpty) {
        // The flag makes the shutdown run once per dry spell instead of every frame.
        if (!fuelisEmpty) {
            fuelisEmpty = true;
            if (Panels::Instance) Panels::Instance->FuelEmpty();
            v->engine.Stop();
            if (EventRunning()) GameEventManager::Instance->FuelisEmpty();
        }
    } else if (!fuelisEmpty) {
        fuelAmount -= FuelComsumption() / kBurnDivisor;
    }
    // Catches fuel written straight into fuelAmount. The gap between the two thresholds keeps the
    // flag from flickering: a dry tank set to 0.5 litres stays flagged and burns nothing.
    if (fuelAmount > kRefilled && fuelisEmpty) fuelisEmpty = false;
}

void FuelSystem::FuelFixed(float fuelLt) {
    fuelAmount = fuelLt;
    // Cleared here directly, so a refill too small to pass kRefilled also ends the dry state.
    fuelisEmpty = false;
    if (VehicleController* v = vc.get()) v->engine.Start();
    if (EventRunning()) GameEventManager::Instance->FuelisFull();
}

void FuelSystem::FuelFixedArcade(float fuelLt) {
    fuelAmount = fuelLt;
    fuelisEmpty = false;
}

// ---- FuelGui

FuelSystem* FuelGui::LoadedFuel() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    return car ? car->GetComponent<FuelSystem>() : nullptr;
}

void FuelGui::Refill(float litres) {
    if (FuelSystem* fuel = LoadedFuel()) fuel->FuelFixed(litres);
    // The panels are told even when no loaded tank was found.
    if (Panels::Instance) Panels::Instance->FuelFixed();
}

void FuelGui::Buy(int price, float litres) {
    PlaySfx(Vardo::Sfx::BUTTON3);
    MoneyManager* money = MoneyManager::Instance.get();
    if (!money) return;
    // The store never reads below zero, so a purchase it cannot pay for would be fuel for nothing.
    if (!money->IsPurchase(price)) {
        // A refused purchase ends here, with neither money nor fuel changed.
        PlaySfx(Vardo::Sfx::ERROR);
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    money->SpendMoney(price);
    Refill(litres);
    PlaySfx(Vardo::Sfx::COIN);
}

void FuelGui::Video10LT() {
    PlaySfx(Vardo::Sfx::BUTTON3);
    AdsService::Current().Show();
    Refill(10);
}
