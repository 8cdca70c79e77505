/*
 * Shows the loaded car's fuel in two independent readouts, both fed by the car-ready event and by
 * a car already loaded when they begin. The gauge redraws only when its timer has raised the
 * refresh flag, and it keeps the last fill in tempFuel. BlinkON and BlinkOFF schedule each other
 * from that fill until it rises above the low mark. The second readout smooths the burn in
 * LateUpdate.
 */
#include "game/vehicle/FuelView.h"

#include <cmath>

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/FuelSystem.h"

using namespace engine;

namespace {

FuelSystem* FuelOf(GameObject* car) {
    return car ? car->GetComponent<FuelSystem>() : nullptr;
}

GameObject* LoadedCar() {
    return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
}

}  // namespace

// ---- FuelView

void FuelView::Start() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) { TakeCar(car); });
    if (GameObject* car = LoadedCar()) TakeCar(car);
    RefreshTimer = PeriodicTimer([this] { refresh = true; }, kRefreshMs, kRefreshMs);
    // Taken before any blink can start, since BlinkOFF restores this colour.
    if (FullSlide) normColor = FullSlide->color;
}

void FuelView::TakeCar(GameObject* car) {
    fuelSystem = FuelOf(car);
    // Stores the reciprocal so the gauge only multiplies: a 60 litre tank holding 30 gives 0.5. A
    // tank size of zero or less leaves the previous factor in place.
    if (fuelSystem && fuelSystem->maxFuel > 0) difSlideVal = 1 / fuelSystem->maxFuel;
}

void FuelView::Update() {
    // Reads and clears the flag in one atomic step, so a tick arriving between the two cannot be
    // lost.
    if (!refresh.exchange(false)) return;
    FuelSystem* fuel = fuelSystem.get();
    if (!fuel) return;
    tempFuel = fuel->fuelAmount * difSlideVal;
    if (FullSlide) FullSlide->SetFillAmount(tempFuel);
    if (InfoLB)
        InfoLB->SetText(NumberFormat::Format(fuel->fuelAmount, "00.0") + "/" + NumberFormat::General(fuel->maxFuel) +
                        "Lt   " + NumberFormat::Format(fuel->FuelComsumption() * 100, "00.0") + "Lt");
    // The blink flag allows a single chain of calls; without it each refresh at low fuel would
    // start another. For 60 litres the mark is 15.
    if (!blink && tempFuel <= kLowFill) {
        blink = true;
        Invoke("BlinkON", kBlinkSeconds, &FuelView::BlinkON);
    }
}

void FuelView::BlinkON() {
    if (FullSlide) FullSlide->color = Color(1, 0, 0, 1);
    if (WarningMessage) WarningMessage->SetActive(true);
    Invoke("BlinkOFF", kBlinkSeconds, &FuelView::BlinkOFF);
}

void FuelView::BlinkOFF() {
    if (FullSlide) FullSlide->color = Color(normColor);
    if (WarningMessage) WarningMessage->SetActive(false);
    // The chain ends only here, after the normal colour is back and the warning hidden, so a
    // refill never leaves the gauge red.
    if (tempFuel <= kLowFill)
        Invoke("BlinkON", kBlinkSeconds, &FuelView::BlinkON);
    else
        blink = false;
}

void FuelView::OnDestroy() {
    StopListening();
    // The timer's callback captures this, so it must not outlive the component.
    RefreshTimer.Dispose();
}

// ---- FuelStats

void FuelStats::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        fuelSystem = FuelOf(car);
        vc = car ? car->GetComponent<VehicleController>() : nullptr;
    });
    if (GameObject* car = LoadedCar()) {
        fuelSystem = FuelOf(car);
        vc = car->GetComponent<VehicleController>();
    }
}

void FuelStats::LateUpdate() {
    FuelSystem* fuel = fuelSystem.get();
    if (!fuel) return;
    // Moves a fifth of the way to the new reading each frame: from 0 towards a steady 10 it gives
    // 2, then 3.6.
    const float smoothed = temp + kSmoothing * (fuel->FuelComsumption() * 100 - temp);
    temp = smoothed;
    if (amount) amount->SetText(std::to_string(int(smoothed)) + "lt /100 Kmh");
    if (Consumption) {
        const float tank = vc ? vc->engine.fuelTankCapacity : fuel->maxFuel;
        // Rounded up, so 0.3 litres left still shows as 1.
        Consumption->SetText(std::to_string(int(std::ceil(fuel->fuelAmount))) + " /" + NumberFormat::General(tank));
    }
    FullState = fuel->fuelAmount;
}
