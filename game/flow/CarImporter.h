#pragma once
// Takes its object's first child as the car once asked to.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class CarImporter : public engine::Component {
  public:
    bool start = false;
    engine::Ref<engine::GameObject> Car;

    void Update() override;
};
