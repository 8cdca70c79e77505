#pragma once
// Ties the car to the game flow: keeps its respawn point ("Car") and the start point of the current
// event ("Start_Car"), puts it back at either on request, and freezes it (kinematic body, throttle off,
// fuel paused, trailer released) while the game is paused, the settings are open, an event is over or
// a question is asked.
#include <atomic>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/core/Vector3.h"
#include "game/data/Vardo.h"

class FuelSystem;
class AttachmentV2;
namespace engine {
class Rigidbody;
}

class CarPlayer : public engine::Component {
  public:
    static constexpr int kSaveTickMs = 10000;
    static constexpr float kReleaseDelay = 0.4f;
    static constexpr float kStartPointLift = 0.5f;
    static inline const std::string kRespawnKey = "Car";
    static inline const std::string kStartKey = "Start_Car";

    using RespawnEvent = void();
    using SetPosEvent = void();
    // After the car was put back at a stored point.
    static inline engine::Event<RespawnEvent> OnRespawn;
    // After a respawn or start point was stored.
    static inline engine::Event<SetPosEvent> OnSetPos;

    engine::Ref<FuelSystem> fuelSystem;
    bool isitTrailer = false;
    engine::Ref<AttachmentV2> attachment;
    engine::Vector3 respawnPos, respawnRot;
    engine::PeriodicTimer timer;
    // Set by the timer's pool thread, read and cleared by the frame.
    std::atomic<bool> timerbool{false};
    bool isGarage = true;
    float saveVelocity = 1.75f;
    // Lower than this under the terrain's surface is through the ground, metres.
    float belowGround = 2.0f;
    Vardo::GAME_TYPE GAME_TYPE = Vardo::GAME_TYPE::MAP;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void SetTransform(const engine::Vector3& position, const engine::Vector3& rotation,
                      const std::string& key);
    Vardo::Position GetTransform(const std::string& key) const;
    void SetRespawnPosition();
    void SetRespawnPosition(const engine::Vector3& position, const engine::Vector3& rotation);
    void Respawn();
    void Respawn_StartPoint();
    void Set_StartPoint();
    void SetCarRigi(bool isPause);
    // Whether the car stands where a respawn may return it: wheels on the ground, upright, dry.
    bool SafeToStore() const;
    // Whether the car has left the map's terrain or dropped through it (false where there is none).
    bool OffTheMap() const;
    // The body moves again.
    void iskinematic();

  private:
    engine::Rigidbody* Body() const;
    void RespawnAt(const std::string& key, float lift);
    void SetKinematic(bool kinematic);
};
