/*
 * Passes tyre and rim choices from the garage page to the displayed car's WheelSetSystem. OnEnable
 * must pick up the loaded car first; OnDisable then saves whatever that car shows.
 */
#include "game/vehicle/WheelSelectPanel.h"

#include "engine/core/GameObject.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/WheelSetSystem.h"

using namespace engine;

namespace {
void Play(Vardo::Sfx sound) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(sound);
}
}  // namespace

WheelSetSystem* WheelSelectPanel::Wheels() const {
    // Looked up afresh on each call; null without a car, and callers then skip the change.
    return ActiveCar ? ActiveCar->GetComponentInChildren<WheelSetSystem>(true) : nullptr;
}

void WheelSelectPanel::OnEnable() {
    ActiveCar = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
}

void WheelSelectPanel::OnDisable() {
    if (WheelSetSystem* w = Wheels()) w->SaveData();
}

void WheelSelectPanel::OnSelectTire(int tireIndex) {
    Play(Vardo::Sfx::CHANGE_WHEEL);
    if (WheelSetSystem* w = Wheels()) w->SetWheelIndex(tireIndex);
}

void WheelSelectPanel::OnSelectRim(int rimIndex) {
    Play(Vardo::Sfx::CHANGE_RIM);
    if (WheelSetSystem* w = Wheels()) w->SetRimIndex(rimIndex);
}

void WheelSelectPanel::SetDefault() {
    // Goes through the tap handlers, so both sounds play.
    OnSelectRim(0);
    OnSelectTire(0);
}
