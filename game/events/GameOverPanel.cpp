/*
 * Opens and closes the time-out panel in answer to the event manager's static events: game over
 * opens it, and restart or exit closes it. With no panel set, both do nothing.
 */
#include "game/events/GameOverPanel.h"

#include "engine/ui/Tweens.h"
#include "game/data/Sfx.h"
#include "game/events/GameEventManager.h"

using namespace engine;

void GameOverPanel::OnEnable() {
    Listen(GameEventManager::onGameOver, [this] { Open(); });
    Listen(GameEventManager::onRestart, [this] { Close(); });
    Listen(GameEventManager::onExit, [this] { Close(); });
}

void GameOverPanel::Open() {
    if (!gameoverPanel) return;
    if (auto* fade = gameoverPanel->GetComponent<UITweener>()) {
        // Rewound first, so the fade runs from its start at each time-out, not just the first.
        fade->ResetToBeginning();
        fade->PlayForward();
    }
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::TIME_OUT);
    gameoverPanel->SetActive(true);
}

void GameOverPanel::Close() {
    if (gameoverPanel) gameoverPanel->SetActive(false);
}
