/*
 * Shows cars on a timer's beat: the timer callback only raises a shared flag, and Update takes it
 * on the game's frame and loads the next name of CarList. LoadCarPreview builds the car switched
 * off, puts it in place of the one before and schedules ShowCar to switch it on. OnDisable
 * disposes of the timer.
 */
#include "game/cameras/GarageDemoCam.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "game/controls/CustomInput.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void GarageDemoCam::Start() {
    GetCarList();
    Invoke("StartTimer", kStartDelay, &GarageDemoCam::StartTimer);
}

void GarageDemoCam::StartTimer() {
    // The callback holds its own share of the flag and not the component, so a late tick still
    // writes to live memory.
    auto flag = next;
    tmr = PeriodicTimer([flag] { flag->store(true); }, kTickMs, kTickMs);
}

void GarageDemoCam::GetCarList() {
    CarList.clear();
    if (!CarListParent) return;
    Transform* parent = CarListParent->transform();
    for (std::size_t i = 0; i < parent->childCount(); ++i) CarList.push_back(parent->GetChild(i)->gameObject()->name);
}

void GarageDemoCam::Update() {
    // Reads and clears in one step: ticks that pile up between two frames load one car.
    if (!next->exchange(false)) return;
    if (nextCount < int(CarList.size())) LoadCarPreview(CarList[std::size_t(nextCount)]);
    // Counts on after a missing template too, so a bad name costs one tick.
    nextCount += 1;
}

void GarageDemoCam::LoadCarPreview(const std::string& CarName) {
    const Template* t = Resources::Load(SceneCarLoader::kTemplatePrefix + CarName);
    if (!t) {
        Debug::LogError("No car template " + SceneCarLoader::kTemplatePrefix + CarName);
        return;
    }
    Transform* at = MasterCar_CreatePoint ? MasterCar_CreatePoint.get() : transform();
    Engine& e = Engine::Current();
    e.BeginConstruction();
    GameObject* car = Instantiate(*t, at->position(), Quaternion::identity());
    if (car) {
        car->SetActive(false);
        car->name = CarName;
        if (auto* input = car->GetComponent<CustomInput>()) input->isGarage = true;
    }
    e.EndConstruction();
    if (!car) return;
    if (SceneCarLoader* loader = SceneCarLoader::Instance) {
        if (loader->LOADED_CAR) Destroy(loader->LOADED_CAR.get());
        loader->LOADED_CAR = car;
    } else if (shown_) {
        Destroy(shown_.get());
    }
    shown_ = car;
    Invoke("ShowCar", kShowDelay, &GarageDemoCam::ShowCar);
}

void GarageDemoCam::ShowCar() {
    if (shown_) shown_->SetActive(true);
}

void GarageDemoCam::OnDisable() {
    tmr.Dispose();
}
