#pragma once
// A tab of a page: a click announces (group, tab); every enabled tab of that group shows its own
// panel when it is the one clicked and hides it otherwise, tinting its widget to match. A group's
// default tab clicks itself a moment after it first shows.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"

namespace engine {
class UIWidget;
}

class GUITab : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kDefaultDelay = 0.75f;
    static inline engine::Event<void(int groupID, int buttonID)> OnClickTab;

    engine::Ref<engine::GameObject> TabPanel;
    engine::Ref<engine::UIWidget> ColorWidget;
    engine::Color32 ActiveColor{255, 170, 40, 255};
    engine::Color32 PassiveColor{255, 255, 255, 255};
    int GroupID = 0, ButtonID = 0;
    bool IsDefault = false;

    void OnEnable() override;
    void OnDisable() override { StopListening(); }
    void Start() override;
    void OnClick() override;

  private:
    void Show(int group, int button);
};
