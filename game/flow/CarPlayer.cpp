/*
 * Game events freeze and release the car, and two stored positions bring it back. Storing goes
 * through SetTransform into DB; returning goes through RespawnAt, which freezes the body, moves it
 * and releases it later by a delayed call. The periodic timer only raises timerbool, and Update
 * decides on the frame whether the present spot is worth storing. OnEnable has to read the game
 * type before subscribing, because arcade scenes listen to a different manager.
 */
#include "game/flow/CarPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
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
    // Respawn_StartPoint freezes the car again for 0.4 s. The respawn point is stored at 0.5 s,
    // after that release, so it then holds the event's start and not the place where the event was
    // left.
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
    // Gives the respawn key a value from this scene before the first Update can ask for a respawn.
    SetRespawnPosition();
}

// The off-map test skips a kinematic body; otherwise the car could be respawned again on each
// frame of the 0.4 s before its release, or while the game is paused.
void CarPlayer::Update() {
    if (isGarage) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) Respawn();
    // Put back at once: off the map there is nothing to drive back on.
    if (engine::Rigidbody* b = Body(); b && !b->isKinematic() && OffTheMap()) Respawn();
    bool freeDriving = GAME_TYPE == Vardo::GAME_TYPE::MAP || GAME_TYPE == Vardo::GAME_TYPE::DEFORM_MAP;
    bool eventRunning = GameEventManager::Instance && GameEventManager::Instance->eventisActive;
    // A tick during an event stays pending until the event ends.
    if (!freeDriving || !timerbool || eventRunning) return;
    engine::Rigidbody* body = Body();
    if (body && body->velocity().magnitude() > saveVelocity && SafeToStore()) SetRespawnPosition();
    // The tick is used up even when the car was too slow or badly placed, so the next attempt
    // waits for the next tick, up to 10 s.
    timerbool = false;
}

void CarPlayer::OnDisable() {
    if (auto* input = GetComponent<CustomInput>()) isGarage = input->isGarage;
    StopListening();
    // The timer's callback captures this, so it must not outlive the enabled component; OnEnable
    // makes a new one.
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

// The lift is added to the stored height: a start stored at y = 12 puts the car back at y = 12.5.
void CarPlayer::Respawn_StartPoint() {
    RespawnAt(kStartKey, kStartPointLift);
}

// The body is frozen before the move and stays so for kReleaseDelay. OnRespawn is therefore raised
// while the car is already in place but still kinematic.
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

// In both directions the trailer is handled before the car's body changes state. The throttle is
// zeroed on pause only, and the fuel system follows isPause either way.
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

bool CarPlayer::SafeToStore() const {
    constexpr float kUprightUp = 0.7f;  // about 45 degrees of tilt
    // The y of the up vector is the cosine of the tilt: 1 when upright, 0 on its side. A tilt of
    // 53 degrees gives 0.6 and is refused.
    if (transform()->up().y < kUprightUp) return false;
    // One wheel in the air is enough to refuse the spot; a car without a vehicle controller skips
    // this test.
    if (auto* vehicle = GetComponent<engine::VehicleController>())
        for (const engine::WheelController* w : vehicle->wheels())
            if (!w->isGrounded()) return false;
    if (OffTheMap()) return false;
    // The river's volume is a trigger tagged "Water".
    engine::Vector3 centre = transform()->position() + transform()->up() * 0.5f;
    // The sphere reaches from the transform's position to 1 m above it along the car's own up
    // axis.
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, 0.5f, engine::Physics::kAllLayers,
                                                               engine::QueryTriggerInteraction::Collide))
        if (c->gameObject()->CompareTag("Water")) return false;
    return true;
}

// The first tile whose x and z range holds the car decides. With a tile at height 10 and a sampled
// height of 20, the limit is 28: y = 27 is off the map, y = 29 is not. Tiles without data are
// passed over, and a car inside no tile counts as off.
bool CarPlayer::OffTheMap() const {
    const auto& tiles = engine::Terrain::activeTerrains();
    if (tiles.empty()) return false;
    engine::Vector3 p = transform()->position();
    for (const engine::Terrain* t : tiles) {
        if (!t->terrainData()) continue;
        engine::Vector3 n = t->NormalizedPosition(p);
        if (n.x < 0 || n.x > 1 || n.z < 0 || n.z > 1) continue;
        return p.y < t->GetPosition().y + t->SampleHeight(p) - belowGround;
    }
    return true;
}

engine::Rigidbody* CarPlayer::Body() const {
    return GetComponent<engine::Rigidbody>();
}

void CarPlayer::SetKinematic(bool kinematic) {
    if (engine::Rigidbody* body = Body()) body->SetIsKinematic(kinematic);
}
