#pragma once
// Small behaviours the map scenes use: a windmill's blades turning, an object turning slowly about the
// vertical, an object glued to another's position or rotation, a forced level of detail, and static
// batching of scenery.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

// Turns its object about its local z axis, degrees per second.
class MillRotate : public engine::Component {
  public:
    float RotateSpeed = 30;
    void Update() override;
};

// Adds a degree per second to its object's yaw.
class RotateY : public engine::Component {
  public:
    void Update() override;
};

// Copies the target's position and (or) rotation every frame.
class FixedObject : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target;
    bool posFix = true;
    bool rotFix = false;
    void Update() override;
};

// Shows the near detail and hides the far one on its first frame.
class MyLOD : public engine::Component {
  public:
    float LodDistance = 0;
    bool LodCulling = false;
    engine::Ref<engine::Renderer> Lod0;
    engine::Ref<engine::Renderer> Lod1;
    engine::Ref<engine::GameObject> target;
    float distance = 0;
    int counter = 0;
    int fixLimit = 110;
    void Start() override;
};

// Statically batches its object's hierarchy when it wakes.
class BatchingUtility : public engine::Component {
  public:
    void Awake() override;
};
