#pragma once
// The event clock on the HUD: the seconds left, written at every tick. It hides at every
// interruption (start, finish, pause, settings, restart, exit) and at 0, and comes back with the
// next tick.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class UILabel;
}

class TimeView : public engine::Component {
  public:
    engine::Ref<engine::UILabel> timeViewLb;
    static inline engine::Ref<TimeView> Instance;
    engine::Ref<engine::GameObject> icon;

    void Awake() override;
    void OnEnable() override;

    void WriteTime(int time);
    void Hide();
};
