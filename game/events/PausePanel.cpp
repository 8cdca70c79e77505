/*
 * Follows the event through the static events of the start marker, the finish gate and the
 * manager, and keeps the result in isEvent. Opening the panel uses that flag to decide whether the
 * leave button shows.
 */
#include "game/events/PausePanel.h"

#include "engine/ui/Widgets.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"

using namespace engine;

void PausePanel::OnEnable() {
    Listen(OnStartTrigger::startTrigger, [this](Vardo::GameMode) { isEvent = true; });
    // The finish has cleared the flag, so a restart from there must set it again.
    Listen(GameEventManager::onRestart, [this] { isEvent = true; });
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { isEvent = false; });
    Listen(GameEventManager::onExit, [this] { isEvent = false; });
    Listen(GameEventManager::onPause, [this] { Open(); });
    Listen(GameEventManager::onContinue, [this] {
        if (pausePanelObject) pausePanelObject->SetActive(false);
    });
}

void PausePanel::Open() {
    // Set before the grid is switched, so that the layout counts the right buttons.
    if (EventButton) EventButton->SetActive(isEvent);
    // Switched off and on, the grid lays out the buttons that are shown now.
    if (uiGrid) {
        uiGrid->SetEnabled(false);
        uiGrid->SetEnabled(true);
    }
    if (pausePanelObject) pausePanelObject->SetActive(true);
}
