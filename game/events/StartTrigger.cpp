/*
 * Starts the event clock at the first car entry and then ignores further entries until a restart
 * or exit sets the start flag again.
 */
#include "game/events/StartTrigger.h"

#include "engine/physics/Collider.h"
#include "game/events/EventTypes.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"

void StartTrigger::OnEnable() {
    start = true;
    Listen(GameEventManager::onRestart, [this] { start = true; });
    Listen(GameEventManager::onExit, [this] { start = true; });
}

void StartTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Car") || !start) return;
    start = false;
    EventTypes* event = EventTypes::Of(gameObject());
    // The rock climb's finish waits for its last checkpoint.
    if (event && event->gameMode != Vardo::GameMode::ROCKCLIMBING)
        if (OnFinishTrigger* finish = event->finishTrigger()) finish->finishBool = true;
    if (GameEventManager::Instance) GameEventManager::Instance->StartTime();
}
