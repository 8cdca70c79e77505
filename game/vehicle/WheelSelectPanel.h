#pragma once
// The garage's wheels page: its tyre and rim lists show a choice on the displayed car at once, with its
// sound; the choice is stored when the page closes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class WheelSetSystem;

class WheelSelectPanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> ActiveCar;

    void OnEnable() override;
    void OnDisable() override;

    void OnSelectTire(int tireIndex);
    void OnSelectRim(int rimIndex);
    // Rim 0 and tyre 0.
    void SetDefault();

  private:
    WheelSetSystem* Wheels() const;
};
