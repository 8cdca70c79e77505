/*
 * Takes one event through rest, start, restart and exit by showing and hiding its parts and
 * loading the shared clock. EventStart subscribes to the manager's restart, exit and game-over
 * events, and from then on those drive the event until it exits or is disabled. SecureEvent
 * mirrors that subscription and has to change together with it. The clock is only loaded or
 * stopped here; setting it going is left to the manager's StartTime.
 */
#include "game/events/EventTypes.h"

#include "game/events/CheckPoints.h"
#include "game/events/EventModes.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {

CarPlayer* CurrentCar() {
    if (!SceneCarLoader::Instance) return nullptr;
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR.get();
    return car ? car->GetComponent<CarPlayer>() : nullptr;
}

}  // namespace

// Climbs from the object itself towards the root and takes the first match, so any part of a
// course can find its event. Null comes back for a null object or when no ancestor has the
// component.
EventTypes* EventTypes::Of(const GameObject* g) {
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        if (auto* e = t->gameObject()->GetComponent<EventTypes>()) return e;
    return nullptr;
}

void EventTypes::FindParts() {
    Transform* t = transform();
    auto child = [t](std::size_t i) -> GameObject* {
        // A missing child gives null instead of an index out of range; Show and the accessors
        // below then pass over that part.
        return i < t->childCount() ? t->GetChild(i)->gameObject() : nullptr;
    };
    start = child(0);
    finish = child(1);
    prob = child(2);
    timeStart = child(3);
    checkPoints = t->childCount() == 5 ? child(4) : nullptr;
    startPosition = start && start->transform()->childCount() > 0 ? start->transform()->GetChild(0) : nullptr;
}

void EventTypes::Awake() {
    FindParts();
    // Needs the parts found just before, as it hides and shows them.
    EventOk();
}

void EventTypes::Show(const Ref<GameObject>& part, bool shown) {
    if (part) part->SetActive(shown);
}

void EventTypes::EventOk() {
    Show(checkPoints, false);
    Show(finish, false);
    Show(prob, false);
    Show(timeStart, false);
    Show(start, true);
}

// The lookup follows gameMode, so the component on the object has to be of the matching kind;
// otherwise the result is null and callers skip the rating and the time limit.
EventMode* EventTypes::Mode() const {
    switch (gameMode) {
        case Vardo::GameMode::ROCKCLIMBING:
            return GetComponent<RockClimbing>();
        case Vardo::GameMode::RACING:
            return GetComponent<Race>();
        case Vardo::GameMode::HILLCLIMBING:
            return GetComponent<HillClimbing>();
    }
    return nullptr;
}

CheckPoints* EventTypes::checkPointList() const {
    return checkPoints ? checkPoints->GetComponent<CheckPoints>() : nullptr;
}

OnFinishTrigger* EventTypes::finishTrigger() const {
    if (!finish || finish->transform()->childCount() == 0) return nullptr;
    return finish->transform()->GetChild(0)->gameObject()->GetComponent<OnFinishTrigger>();
}

void EventTypes::EventStart() {
    // The course shows first: its parts subscribe to the game events before the event does, so on a
    // restart the finish is disarmed before the checkpoints may arm it again.
    Show(start, false);
    Show(checkPoints, true);
    Show(finish, true);
    Show(prob, true);
    Show(timeStart, true);
    // Starting again without an exit keeps the existing subscriptions; a second set would run each
    // handler twice.
    if (!SecureEvent) {
        SecureEvent = true;
        Listen(GameEventManager::onRestart, [this] { EventRestart(); });
        Listen(GameEventManager::onExit, [this] { EventExit(); });
        Listen(GameEventManager::onGameOver, [this] { GameOver(); });
    }
    // Every run is rated from scratch, also when a next level came round to this event again.
    if (EventMode* mode = Mode()) mode->ResetRun();
    PutCarAtStart();
    SetTime();
}

void EventTypes::PutCarAtStart() {
    CarPlayer* car = CurrentCar();
    if (!car || !startPosition) return;
    // The place has to be set before Respawn, which puts the car there.
    car->SetRespawnPosition(startPosition->position(), startPosition->eulerAngles());
    car->Respawn();
}

// The subscriptions and the visible course stay as they are; only the car, the checkpoints and the
// clock go back. The mode clears its own damage and stars through its onRestart listener.
void EventTypes::EventRestart() {
    PutCarAtStart();
    if (CheckPoints* list = checkPointList()) list->CheckPointTrigger(-1);
    SetTime();
}

void EventTypes::EventExit() {
    Show(start, true);
    Show(finish, false);
    Show(checkPoints, false);
    Show(prob, false);
    Show(timeStart, false);
    if (GameEventManager::Instance) GameEventManager::Instance->StopTime();
    StopListening();
    // Dropped along with the listeners, so that the next EventStart subscribes again.
    SecureEvent = false;
}

void EventTypes::GameOver() {
    if (GameEventManager::Instance) GameEventManager::Instance->StopTime();
}

// Also reached when the manager hides this event to offer another. If the flag stayed set, a later
// EventStart would run without hearing restart, exit or game over.
void EventTypes::OnDisable() {
    StopListening();
    SecureEvent = false;
}

// Without a mode component of the event's kind, the clock keeps the value it had.
void EventTypes::SetTime() {
    EventMode* mode = Mode();
    if (mode && GameEventManager::Instance) GameEventManager::Instance->SetTimer(mode->timeLimit);
}

void EventTypes::SetCheckPointsStart(bool status) {
    if (CheckPoints* list = checkPointList()) list->SetStart(status);
}
