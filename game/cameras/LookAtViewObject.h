#pragma once
// Keeps a label or sprite in the world turned towards the camera that shows it.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

class LookAtViewObject : public engine::Component {
  public:
    void Update() override {
        if (engine::Camera* cam = engine::Camera::main()) transform()->LookAt(cam->transform()->position());
    }
};
