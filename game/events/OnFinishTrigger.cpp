/*
 * Turns a car's entry into the finish announcement for the event that owns the gate, provided
 * something else has set finishBool first.
 */
#include "game/events/OnFinishTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/events/EventTypes.h"
#include "game/events/GameEventManager.h"
#include "game/garage/LevelSystem.h"

void OnFinishTrigger::OnEnable() {
    Listen(GameEventManager::onRestart, [this] {
        finishBool = false;
        restart = true;
    });
}

void OnFinishTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Car") || !finishTrigger || !finishBool) return;
    // Cleared before the raise, so a second entry in the same run can't announce or reward the
    // finish again.
    finishBool = false;
    EventTypes* event = EventTypes::Of(gameObject());
    if (!event) return;
    finishTrigger.Raise(event->gameMode);
    if (auto* award = GetComponent<LevelUP>()) award->OnLevelUP();
}
