#pragma once
// The per-car end of the driving controls. The car spawner and the garage preview mark display cars;
// game logic may force the hand brake. Feeding the vehicle from the controls comes with the input
// facade.
#include "engine/core/Component.h"

class CustomInput : public engine::Component {
  public:
    // A display car in the garage: no input, no engine start, no HUD.
    bool isGarage = false;
    bool ExternalHandBrake = false;
};
