#pragma once
// The map's timed events: which event of each kind is offered (the player works through a kind in a
// fixed order, stored per map), narrowing the map to the event the player starts, the one-second event
// clock, the damage and cone penalties booked against the running event, and the seven game events
// the car, the panels, the HUD and the event parts react to. Free driving goes on around it;
// eventisActive tells the rest of the game whether an event is running.
//
// The clock ticks on a pool thread and only counts down and sets flags; the frame shows the time and
// raises the game over. A map may hold no event of a kind: that kind then has nothing to offer.
#include <atomic>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "game/data/Vardo.h"

class EventTypes;
class EventMode;

class GameEventManager : public engine::Component {
  public:
    using GameEvents_Event = engine::Event<void()>;
    static constexpr int kTickMs = 1000;
    static inline const std::string kHillKey = "Hill", kRockKey = "Rock", kRacingKey = "Racing";

    static inline engine::Ref<GameEventManager> Instance;
    static inline GameEvents_Event onGameOver;
    static inline GameEvents_Event onExit;
    static inline GameEvents_Event onPause;
    static inline GameEvents_Event onContinue;
    static inline GameEvents_Event onSetting;
    static inline GameEvents_Event onRestart;
    static inline GameEvents_Event onNextLevel;

    int mapId = 0;
    engine::PeriodicTimer timer;
    // Seconds left in the running event; the clock's thread counts it down.
    std::atomic<int> currentTime{0};
    // A tick happened and the time display is due.
    std::atomic<bool> time{false};
    // The time ran out and onGameOver is due.
    std::atomic<bool> gameOver{false};
    // An event has been started and not yet ended.
    bool eventisActive = false;
    bool TimerisActive = false;
    // The clock was stopped by a pause or the settings and resumes on continue.
    bool TimerisStopped = false;
    std::vector<engine::Ref<engine::GameObject>> hillClimbingsList, rockClimbingsList, racingList;
    Vardo::GameMode gameMode = Vardo::GameMode::ROCKCLIMBING;
    int currentHillClimbing = 0, currentRockClimbing = 0, currentRacing = 0;

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void On_GameOver();
    void On_Exit();
    void On_Pause();
    void On_Continue();
    void On_Setting();
    void On_Restart();
    void On_NextLevel();

    void StartTime();
    void StopTime();
    void SetTimer(int timeLimit) { currentTime = timeLimit; }
    // Takes seconds off the clock, never below 0.
    void SetPenalty(int amount);
    void FuelisEmpty() { StopTime(); }
    void FuelisFull() { StartTime(); }

    // The offered event of a kind; null when the map has none of that kind.
    engine::GameObject* GetEventTransform(Vardo::GameMode gamemode) const;
    // Its EventTypes and its mode component (HillClimbing, Race or RockClimbing); null as above.
    EventTypes* GetEvent(Vardo::GameMode gamemode) const;
    EventMode* GetEventMode(Vardo::GameMode gamemode) const;
    // "<offered + 1>/<count>", as the result panel and the event popup show it.
    std::string GetHillClimbingIndex() const;
    std::string GetRacingIndex() const;
    std::string GetRockIndex() const;
    std::string GetIndex(Vardo::GameMode gamemode) const;

    void CheckEvents();
    void LoadCurrentEvent();
    void SetCurrentEvents(Vardo::GameMode gamemode);
    void AddDamage(float damage, const std::string& resultkey);

    // Seconds taken off by penalties since the running event started or restarted.
    int penaltySeconds() const { return penalty_; }

  private:
    void BuildLists();
    void OnStartTrigger_startTrigger(Vardo::GameMode gameModelocal);
    void OnTick();
    void ShowOffered(bool hill, bool rock, bool racing);

    int penalty_ = 0;
    bool built_ = false;
};
