#pragma once
// An entry of the wheels page's lists: a tap tints it red, and a quarter of a second later it turns
// white again and carries its choice to the page through its callbacks.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"

namespace engine {
class UIWidget;
}

class WheelItem : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kDelay = 0.25f;

    int ItemIndex = 0;
    engine::Ref<engine::UIWidget> rect;
    engine::UICallbackList onClick;

    void OnClick() override;
};
