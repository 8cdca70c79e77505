#pragma once
// The time-out panel: it fades in with the time-out sound when the clock runs out, and goes on
// restart or exit.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class GameOverPanel : public engine::Component {
  public:
    // The panel; a fade tween on it plays when it opens.
    engine::Ref<engine::GameObject> gameoverPanel;

    void OnEnable() override;

  private:
    void Open();
    void Close();
};
