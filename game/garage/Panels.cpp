/*
 * Turns button presses on a map's panels into calls on the game event manager or the scene loader,
 * and hides panels when finish, exit or restart events arrive. Buttons that end or restart an
 * event raise that first and continue second. Leaving for the main scene stores the car's place
 * beforehand.
 */
#include "game/garage/Panels.h"

#include "engine/core/Transform.h"
#include "game/data/DB.h"
#include "game/events/EventUI.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/SceneCarLoader.h"
#include "game/flow/SceneLoader.h"
#include "game/garage/LevelSystem.h"

using namespace engine;
using eventui::Show;

namespace {

void ShowLevelView() {
    if (LevelUPGui::Instance) LevelUPGui::Instance->ShowLevelView();
}

}  // namespace

void Panels::OnEnable() {
    // A finish leaves successPanel as it is; only exit and restart hide that one.
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) {
        Show(gameoverPanel, false);
        Show(pausePanel, false);
    });
    Listen(GameEventManager::onExit, [this] {
        Show(successPanel, false);
        Show(gameoverPanel, false);
        Show(pausePanel, false);
    });
    Listen(GameEventManager::onRestart, [this] { Show(successPanel, false); });
}

void Panels::FuelEmpty() {
    Show(InputPanel, false);
    Show(ButtonsPanel, false);
    Show(FuelMenu, true);
}

void Panels::FuelFixed() {
    Show(InputPanel, true);
    Show(ButtonsPanel, true);
    Show(FuelMenu, false);
}

void Panels::EventExit() {
    eventui::ButtonSound();
    if (!GameEventManager::Instance) return;
    GameEventManager::Instance->On_Exit();
    GameEventManager::Instance->On_Continue();
}

void Panels::NextLevelButton() {
    eventui::ButtonSound();
    if (GameEventManager::Instance) {
        GameEventManager::Instance->On_NextLevel();
        GameEventManager::Instance->On_Continue();
    }
    // Hidden here directly, so the panel goes down even when there is no event manager.
    Show(successPanel, false);
    ShowLevelView();
}

void Panels::Restart() {
    GameEventManager* manager = GameEventManager::Instance.get();
    // An active event restarts in place through the manager's events. Without one, even if a
    // manager exists, the whole scene is loaded again.
    if (manager && manager->eventisActive) {
        manager->On_Restart();
        manager->On_Continue();
    } else if (SceneLoader::Instance) {
        SceneLoader::Instance->ReloadScene();
    }
}

void Panels::SuccessRestart() {
    eventui::ButtonSound();
    Restart();
    ShowLevelView();
}

void Panels::RestartButton() {
    eventui::ButtonSound();
    Restart();
}

void Panels::ContinueButton() {
    eventui::ButtonSound();
    if (GameEventManager::Instance) GameEventManager::Instance->On_Continue();
}

void Panels::MainButton() {
    eventui::ButtonSound();
    // The position is read from the loaded car, so it has to be taken before the scene change.
    SavePosition();
    if (SceneLoader::Instance) SceneLoader::Instance->GoMain();
}

void Panels::SavePosition() {
    if (!SceneCarLoader::Instance || !SceneCarLoader::Instance->LOADED_CAR) return;
    Transform* car = SceneCarLoader::Instance->LOADED_CAR->transform();
    // Only the yaw is shifted: a car at 120 is stored at 30. The scale is stored as one whatever
    // the car's own is.
    DB::SetPosition(
        Vardo::Position{car->position(), car->eulerAngles() + Vector3{0, kStartPointYaw, 0}, Vector3::one()},
        kCarStartPointKey);
}
