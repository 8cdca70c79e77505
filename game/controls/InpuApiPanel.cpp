/*
 * Turns game events into showing or hiding one child object; the handlers keep no state of their
 * own, so the latest event decides.
 */
#include "game/controls/InpuApiPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"

void InpuApiPanel::OnEnable() {
    Listen(GameEventManager::onGameOver, [this] { ShowControls(false); });
    Listen(GameEventManager::onPause, [this] { ShowControls(false); });
    Listen(GameEventManager::onSetting, [this] { ShowControls(false); });
    Listen(GameEventManager::onContinue, [this] { ShowControls(true); });
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { ShowControls(false); });
    Listen(OnStartTrigger::On_EventPanelActive, [this](bool active) { ShowControls(active); });
}

void InpuApiPanel::ShowControls(bool shown) {
    // Only the first child is switched: the panel's own object is left alone, so it can still
    // receive the event that shows the controls again. Without children nothing happens.
    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(shown);
}
