#pragma once
// The dashboard's differential lock light: lit while the scene's drive settings (CarHelper) lock the
// car's differentials, dim while they are open; a tap locks or opens them.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UILabel;
}

class DifferentialIndicator : public engine::Component {
  public:
    engine::Ref<engine::UILabel> label;
    engine::Color32 ActiveColor{255, 200, 0, 255};
    engine::Color32 PassiveColor{128, 128, 128, 255};

    void OnEnable() override;
    // Locks open differentials and opens locked ones, on the current car at once.
    void Toggle();

  private:
    void Show();
};
