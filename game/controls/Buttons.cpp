/*
 * Answers taps on the in-drive bar: each handler plays the click sound, then calls whichever
 * manager the scene has. The pause and settings handlers do not hide the bar themselves; that is
 * left to the game event listeners set up in OnEnable, which all go through Show.
 */
#include "game/controls/Buttons.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/cameras/Cameras.h"
#include "game/data/Sfx.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {
void Click() {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON3);
}
}  // namespace

void Buttons::OnEnable() {
    Listen(GameEventManager::onGameOver, [this] { Show(false); });
    // The finished event's mode is ignored: the bar hides for every kind of event.
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { Show(false); });
    Listen(GameEventManager::onContinue, [this] { Show(true); });
    Listen(GameEventManager::onPause, [this] { Show(false); });
    Listen(GameEventManager::onSetting, [this] { Show(false); });
}

void Buttons::Update() {
    // On a keyboard C does what the camera button does, while the bar is shown.
    if (engine::Input::GetKeyDown(engine::KeyCode::C) && buttonsObject && buttonsObject->activeInHierarchy())
        CamButton();
}

void Buttons::Show(bool shown) {
    if (buttonsObject) buttonsObject->SetActive(shown);
}

void Buttons::PauseButton() {
    Click();
    if (GameEventManager::Instance) GameEventManager::Instance->On_Pause();
}

void Buttons::SettingButton() {
    Click();
    if (GameEventManager::Instance) GameEventManager::Instance->On_Setting();
}

void Buttons::CamButton() {
    Click();
    if (Cameras::Instance) Cameras::Instance->NextCam();
}

void Buttons::ReSpawnButton() {
    Click();
    // The car is looked up at each tap, so a car loaded later is respawned without being
    // registered here; with no loader, car or CarPlayer the tap only clicks.
    if (!SceneCarLoader::Instance) return;
    if (GameObject* car = SceneCarLoader::Instance->LOADED_CAR)
        if (auto* player = car->GetComponent<CarPlayer>()) player->Respawn();
}
