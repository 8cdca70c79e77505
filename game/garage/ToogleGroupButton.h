#pragma once
// A radio button of a group: a click announces (group, button) and every enabled button of that group
// tints itself, the clicked one in activeColor, the others back in their own colour. A button may be
// its group's default, clicked on its first frame. Decal category buttons also announce their category.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Vardo.h"

namespace engine {
class UIWidget;
}

class ToogleGroupButton : public engine::Component, public engine::UIEventHandler {
  public:
    static inline engine::Event<void(int groupID, int buttonID)> ClickTogle;
    static inline engine::Event<void(Vardo::DecalButtonType)> ClickDecal;

    int groupID = 0;
    int buttonID = 0;
    engine::Ref<engine::UIWidget> widget;
    engine::Color32 activeColor{255, 170, 40, 255};
    Vardo::DecalButtonType DecalButtonType = Vardo::DecalButtonType::BASIC;
    bool defaultButton = false;
    engine::Color32 normColor{255, 255, 255, 255};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnClick() override;

    // Tints this button's group as a click on it would, without announcing anything.
    void MarkSelected();

  private:
    void Tint(int group, int button);
    engine::ScopedConnection listen_;
};
