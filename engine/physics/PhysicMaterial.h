#pragma once
// Surface properties of a collider: friction and bounciness, and how two touching surfaces combine them.
#include <string>

namespace engine {

// In order of precedence: when two colliders ask for different modes, the later one in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    std::string name;
    // The solver has one friction coefficient per contact: the combined dynamic friction. Static friction
    // is kept for callers that read it.
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    // 0 (no bounce) .. 1 (no energy lost); only impacts faster than 2 m/s bounce.
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb);
};

}  // namespace engine
