#pragma once
// On every car: tells the scene, on the car's first frame, that its vehicle is ready.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class VehicleController;
}

class CarEvents : public engine::Component {
  public:
    using CAR_OnOnLoaded = void(engine::VehicleController* loadedCar);
    static inline engine::Event<CAR_OnOnLoaded> Car_OnLoaded;

    void Start() override;
};
