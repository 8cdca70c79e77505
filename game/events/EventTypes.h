#pragma once
// One timed event on a map: its kind and its parts, found among its children in this order:
//   0 start        the start marker; its child 0 is where the car is put when the event starts
//   1 finish       its child 0 carries the finish trigger
//   2 prob         the props of the course
//   3 timeStart    the gate that starts the clock
//   4 checkPoints  (only with exactly five children) the ordered checkpoints
// At rest only the start marker shows. Starting shows the course and puts the car at the start with
// the clock loaded but stopped; restart puts it back; exit returns to rest.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/data/Vardo.h"

class EventMode;
class CheckPoints;
class OnFinishTrigger;

class EventTypes : public engine::Component {
  public:
    Vardo::GameMode gameMode = Vardo::GameMode::ROCKCLIMBING;
    engine::Ref<engine::GameObject> finish, start, checkPoints, timeStart;
    engine::Ref<engine::Transform> startPosition;
    engine::Ref<engine::GameObject> prob;
    // The event's place in the order of its kind.
    int EventIndex = 0;
    // Subscribed to the game events of a running event.
    bool SecureEvent = false;

    void Awake() override;
    void OnDisable() override;

    void EventStart();
    void EventRestart();
    void EventExit();
    // Back to the look at rest: the start marker shown, the rest hidden.
    void EventOk();
    void GameOver();
    // Loads the kind's time limit into the clock.
    void SetTime();
    void SetCheckPointsStart(bool status);

    // The component of the event's kind (HillClimbing, Race or RockClimbing), or null.
    EventMode* Mode() const;
    CheckPoints* checkPointList() const;
    OnFinishTrigger* finishTrigger() const;
    // The nearest EventTypes at or above the object.
    static EventTypes* Of(const engine::GameObject* g);

  private:
    void FindParts();
    void PutCarAtStart();
    void Show(const engine::Ref<engine::GameObject>& part, bool shown);
};
