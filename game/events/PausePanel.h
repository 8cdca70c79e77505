#pragma once
// The pause panel: continue, restart and the main menu, and the button that leaves the event while
// one is running.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class UIGrid;
}

class PausePanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> EventButton;
    engine::Ref<engine::GameObject> pausePanelObject;
    engine::Ref<engine::UIGrid> uiGrid;
    // An event is running.
    bool isEvent = false;

    void OnEnable() override;

  private:
    void Open();
};
