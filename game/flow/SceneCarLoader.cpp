/*
 * Takes the scene's car from its template to its announcement. Start waits, then SceneLoadWait
 * hands the stored selection to LoadCar, which replaces the current car with an inactive new one;
 * a second timer runs InvokeCarOpen, which switches it on and raises Event_OnReadyCar. LOADED_CAR
 * ties these steps together and is null between the removal of one car and the creation of the
 * next.
 */
#include "game/flow/SceneCarLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/GUiLoading.h"

std::string SceneCarLoader::GetCarKey() {
    if (!Instance || !Instance->LOADED_CAR) return "";
    auto* key = Instance->LOADED_CAR->GetComponent<ItemKey>();
    return key ? key->Key : "";
}

engine::Component* SceneCarLoader::_PartSystem() {
    return Instance ? Instance->PartSystem.get() : nullptr;
}

void SceneCarLoader::Set_PartSystem(engine::Component* partSystem) {
    if (Instance) Instance->PartSystem = partSystem;
}

void SceneCarLoader::Start() {
    Invoke("SceneLoadWait", kFirstLoadDelay, &SceneCarLoader::SceneLoadWait);
}

void SceneCarLoader::SceneLoadWait() {
    LoadCar(DB::GetSelectedCar(defaultCarName));
}

void SceneCarLoader::LoadCar(const std::string& CarName) {
    currentSelect = CarName;
    if (GUiLoading::Instance) GUiLoading::Instance->OpenLoading();
    if (LOADED_CAR) engine::Destroy(LOADED_CAR.get());
    // Cleared before the template lookup, so after an unknown name the loader holds no car instead
    // of a destroyed one.
    LOADED_CAR = nullptr;

    const engine::Template* t = engine::Resources::Load(kTemplatePrefix + CarName);
    if (!t) {
        engine::Debug::LogError("No car template " + kTemplatePrefix + CarName);
        return;
    }
    engine::Transform* at = MasterCar_CreatePoint ? MasterCar_CreatePoint.get() : transform();
    // Built switched off: its components start when InvokeCarOpen switches it on.
    engine::Engine& e = engine::Engine::Current();
    e.BeginConstruction();
    engine::GameObject* car = engine::Instantiate(*t, at->position(), at->rotation());
    if (car) {
        car->SetActive(false);
        car->name = CarName;
        // Both scene settings are written while the car is still inactive, ahead of the activation
        // in InvokeCarOpen.
        if (auto* input = car->GetComponent<CustomInput>()) input->isGarage = isGarage;
        if (auto* player = car->GetComponent<CarPlayer>()) player->GAME_TYPE = GAME_TYPE;
    }
    e.EndConstruction();
    LOADED_CAR = car;
    Invoke("InvokeCarOpen", kAnnounceDelay, &SceneCarLoader::InvokeCarOpen);
}

void SceneCarLoader::InvokeCarOpen() {
    // No car (an unknown name): nothing to announce.
    if (!LOADED_CAR) return;
    LOADED_CAR->SetActive(true);
    engine::Debug::Log("Ready car " + LOADED_CAR->name);
    if (Event_OnReadyCar) Event_OnReadyCar.Raise(LOADED_CAR.get());
}

void SceneCarLoader::EscCarPreview() {
    if (LOADED_CAR) engine::Destroy(LOADED_CAR.get());
    LoadCar(DB::GetSelectedCar(defaultCarName));
}

void SceneCarLoader::SaveSelectionCar() {
    // Stores the name last passed to LoadCar, so browsing alone leaves the stored selection as it
    // was.
    DB::SetSelectedCar(currentSelect);
}

void SceneCarLoader::FakeReadyEvent() {
    // Announces at once, without the delay or the activation; listeners get null when no car is
    // loaded.
    if (Event_OnReadyCar) Event_OnReadyCar.Raise(LOADED_CAR.get());
}

void SceneCarLoader::ArcadeRestartPosition() {
    if (!LOADED_CAR) return;
    engine::Transform* at = MasterCar_CreatePoint ? MasterCar_CreatePoint.get() : transform();
    LOADED_CAR->transform()->SetPositionAndRotation(at->position(), at->rotation());
    if (auto* body = LOADED_CAR->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
}

void SceneCarLoader::SetTransform() {
    if (DB::IsFirstOpen()) return;
    // Where MasterCar_CreatePoint is unset, LoadCar and ArcadeRestartPosition place the car at
    // this pose.
    Vardo::Position p = DB::GetPosition("CarStartPoint");
    transform()->SetPosition(p.pos);
    transform()->SetEulerAngles(p.rot);
}

std::string SceneCarLoader::GetCarTextureName() const {
    return LOADED_CAR ? LOADED_CAR->name + ".png" : std::string();
}
