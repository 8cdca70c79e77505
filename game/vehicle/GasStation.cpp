/*
 * Offers fuel to the loaded car through a dialog and fills the tank when the answer comes back.
 * Entering the trigger opens the question, and the answer arrives later as an event matched by
 * key. Two flags carry the state: trigger blocks repeats within a visit, and activeMessageBox
 * marks a question that is still pending. Leaving schedules the reset of trigger.
 */
#include "game/vehicle/GasStation.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/Dialog.h"
#include "game/vehicle/FuelSystem.h"

using namespace engine;

namespace {
constexpr const char* kQuestionKey = "FUEL_TANK";
constexpr const char* kFullKey = "TANK_FULL";
}  // namespace

void GasStation::OnEnable() {
    auto take = [this](GameObject* car) {
        fuelSystem = car ? car->GetComponent<FuelSystem>() : nullptr;
        vc = car ? car->GetComponent<VehicleController>() : nullptr;
    };
    Listen(SceneCarLoader::Event_OnReadyCar, take);
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR) take(SceneCarLoader::Instance->LOADED_CAR.get());
    Listen(MessageYesNo::yesNoResult, [this](Vardo::PopupResult r, const std::string& key) { Answer(r, key); });
}

void GasStation::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("WaterCollider") || trigger) return;
    FuelSystem* fuel = fuelSystem.get();
    if (!fuel) return;
    // For a 60 litre tank the limit is 57. Exactly at the limit neither dialog opens, but the
    // visit is still used up.
    const float full = kFullShare * fuel->maxFuel;
    Dialog* dialog = Dialog::Instance.get();
    if (!activeMessageBox && fuel->fuelAmount < full) {
        activeMessageBox = true;
        dialogObject = dialog ? dialog->YesNoOpen(kQuestionKey, kQuestionKey, kAnswerKey) : nullptr;
    } else if (fuel->fuelAmount > full) {
        if (dialog) dialog->PozitiveOpen(kFullKey, kFullKey);
    }
    trigger = true;
}

void GasStation::Answer(Vardo::PopupResult r, const std::string& key) {
    // The result event carries a key because other questions can share it; only this station's
    // question is handled.
    if (key != kAnswerKey) return;
    result = r;
    if (r == Vardo::PopupResult::YES) {
        result1 = true;
        if (Dialog::Instance) Dialog::Instance->PozitiveOpen(kFullKey, kFullKey);
        // Writes the amount directly; FuelSystem's own Update then drops its empty flag once it
        // sees more than one litre.
        if (FuelSystem* fuel = fuelSystem.get()) fuel->fuelAmount = fuel->maxFuel;
    } else if (r != Vardo::PopupResult::NO) {
        // Any answer other than yes or no leaves the question marked as pending.
        return;
    }
    activeMessageBox = false;
}

void GasStation::OnTriggerExit(Collider& other) {
    if (other.CompareTag("WaterCollider")) Invoke("TriggerFalse", kRearmSeconds, &GasStation::TriggerFalse);
}

void GasStation::TriggerFalse() {
    // Each exit schedules its own call, so a later one may find the station already re-armed.
    if (!trigger) return;
    trigger = false;
    if (GameObject* d = dialogObject.get()) {
        Destroy(d);
        dialogObject = nullptr;
        // Without this, a question removed unanswered would block the next offer.
        activeMessageBox = false;
    }
}
