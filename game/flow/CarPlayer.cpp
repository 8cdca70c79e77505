#include "game/flow/CarPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/events/ArcadeGameManager.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/Atachment.h"
#include "game/hauling/AttachmentV2.h"
#include "game/vehicle/FuelSystem.h"

void CarPlayer::OnEnable() {
    if (SceneCarLoader::Instance) GAME_TYPE = SceneCarLoader::Instance->GAME_TYPE;
    timer = engine::PeriodicTimer([this] { timerbool = true; }, kSaveTickMs, kSaveTickMs);

    if (GAME_TYPE == Vardo::GAME_TYPE::ARCADE) {
        Listen(ArcadeGameManager::OnArcade_Pause, [this] { SetCarRigi(true); });
        Listen(ArcadeGameManager::OnArcade_Continue, [this] { SetCarRigi(false); });
        return;
    }
    Listen(GameEventManager::onGameOver, [this] { SetCarRigi(true); });
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { SetKinematic(true); });
    Listen(OnStartTrigger::startTrigger, [this](Vardo::GameMode) { Set_StartPoint(); });
    Listen(GameEventManager::onPause, [this] { SetCarRigi(true); });
    Listen(GameEventManager::onNextLevel, [this] { Respawn_StartPoint(); });
    Listen(GameEventManager::onSetting, [this] { SetCarRigi(true); });
    Listen(GameEventManager::onContinue, [this] { SetCarRigi(false); });
    Listen(GameEventManager::onExit, [this] {
        SetCarRigi(false);
        Respawn_StartPoint();
        Invoke("SaveAfterExit", 0.5f, [this] { SetRespawnPosition(); });
    });
    Listen(Atachment::trailerActtachDetach, [this](bool attachDetach) {
        isitTrailer = attachDetach;
        SetRespawnPosition();
    });
}

void CarPlayer::Start() {
    if (SceneCarLoader::Instance) isGarage = SceneCarLoader::Instance->isGarage;
    fuelSystem = GetComponent<FuelSystem>();
    SetRespawnPosition();
}

void CarPlayer::Update() {
    if (isGarage) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) Respawn();
    bool freeDriving = GAME_TYPE == Vardo::GAME_TYPE::MAP || GAME_TYPE == Vardo::GAME_TYPE::DEFORM_MAP;
    bool eventRunning = GameEventManager::Instance && GameEventManager::Instance->eventisActive;
    // A tick during an event stays pending until the event ends.
    if (!freeDriving || !timerbool || eventRunning) return;
    engine::Rigidbody* body = Body();
    if (body && body->velocity().magnitude() > saveVelocity) SetRespawnPosition();
    timerbool = false;
}

void CarPlayer::OnDisable() {
    if (auto* input = GetComponent<CustomInput>()) isGarage = input->isGarage;
    StopListening();
    timer.Dispose();
}

void CarPlayer::SetTransform(const engine::Vector3& position, const engine::Vector3& rotation,
                             const std::string& key) {
    DB::SetPosition(Vardo::Position{position, rotation, engine::Vector3::one()}, key);
    OnSetPos.Raise();
}

Vardo::Position CarPlayer::GetTransform(const std::string& key) const {
    return DB::GetPosition(key);
}

void CarPlayer::SetRespawnPosition() {
    SetTransform(transform()->position(), transform()->eulerAngles(), kRespawnKey);
}

void CarPlayer::SetRespawnPosition(const engine::Vector3& position, const engine::Vector3& rotation) {
    SetTransform(position, rotation, kRespawnKey);
}

void CarPlayer::Set_StartPoint() {
    SetTransform(transform()->position(), transform()->eulerAngles(), kStartKey);
}

void CarPlayer::Respawn() {
    RespawnAt(kRespawnKey, 0);
}

void CarPlayer::Respawn_StartPoint() {
    RespawnAt(kStartKey, kStartPointLift);
}

void CarPlayer::RespawnAt(const std::string& key, float lift) {
    SetKinematic(true);
    Vardo::Position p = GetTransform(key);
    transform()->SetPositionAndRotation(p.pos + engine::Vector3{0, lift, 0},
                                        engine::Quaternion::Euler(p.rot));
    Invoke("iskinematic", kReleaseDelay, &CarPlayer::iskinematic);
    OnRespawn.Raise();
}

void CarPlayer::iskinematic() {
    SetKinematic(false);
}

void CarPlayer::SetCarRigi(bool isPause) {
    TrailerV2* trailer = attachment && attachment->TrailerStatus ? attachment->CurrentTrailer.get() : nullptr;
    if (isPause) {
        if (trailer) trailer->DetachTrailer();
        SetKinematic(true);
        if (auto* vehicle = GetComponent<engine::VehicleController>()) vehicle->input.vertical = 0;
    } else {
        if (trailer) trailer->OnAttach();
        SetKinematic(false);
    }
    if (fuelSystem) fuelSystem->pause = isPause;
}

engine::Rigidbody* CarPlayer::Body() const {
    return GetComponent<engine::Rigidbody>();
}

void CarPlayer::SetKinematic(bool kinematic) {
    if (engine::Rigidbody* body = Body()) body->SetIsKinematic(kinematic);
}
