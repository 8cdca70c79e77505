#pragma once
// The in-drive button bar: pause, settings, camera (also the key C) and respawn. The bar hides while
// the game is over, paused, in the settings or at a finish, and comes back on continue.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class Buttons : public engine::Component {
  public:
    engine::Ref<engine::GameObject> buttonsObject;

    void OnEnable() override;
    void Update() override;

    void PauseButton();
    void SettingButton();
    void CamButton();
    void ReSpawnButton();

  private:
    void Show(bool shown);
};
