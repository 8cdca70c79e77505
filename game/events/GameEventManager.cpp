#include "game/events/GameEventManager.h"

void GameEventManager::On_GameOver() {
    onGameOver.Raise();
    eventisActive = false;
}

void GameEventManager::On_Exit() {
    onExit.Raise();
    eventisActive = false;
}

void GameEventManager::On_NextLevel() {
    onNextLevel.Raise();
    eventisActive = false;
}
