#pragma once
// The HUD's high/low range selector. Every map starts in low range, where the car's input driver cuts
// the throttle above 25 km/h.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
}

class HILOSystem : public engine::Component {
  public:
    static inline engine::Ref<HILOSystem> Instance;

    engine::Ref<engine::UILabel> HILabel;
    engine::Ref<engine::UILabel> LOLabel;
    engine::Color32 ActiveColor{255, 200, 0, 255};
    engine::Color32 PassiveColor{128, 128, 128, 255};
    Vardo::GearStyle GearStyle = Vardo::GearStyle::LO;

    void Awake() override { Instance = this; }
    void Start() override { Click_LO(); }

    void Click_HI();
    void Click_LO();

  private:
    void Show();
};
