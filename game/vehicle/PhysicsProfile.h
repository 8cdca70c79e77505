#pragma once
// A car's engine and gearing profiles: a table of engine speeds, power and gearing, and a set of power
// curves. Its two indices are also the car's power and torque classes (0-based, of five) that the
// garage shows. SetPhysics puts the chosen profile and curve on the car's engine and gearbox.
#include <cstdint>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"

struct PhysicsProfileData {
    int32_t MinRPM = 800;
    int32_t MaxRPM = 5000;
    int32_t EnginePower = 80;  // kW
    float GearMultipler = 1;
};

class PhysicsProfile : public engine::Component {
  public:
    static constexpr int kClasses = 5;
    int32_t ProfileIndex = 0;
    int32_t GraphsIndex = 0;
    std::vector<PhysicsProfileData> physicsProfileDatas;
    // Normalised power over normalised engine speed.
    std::vector<engine::AnimationCurve> PowerGraphs;

    // Entry ProfileIndex onto the engine and gearbox, curve GraphsIndex onto the engine. An index
    // outside its list leaves that part as it is.
    void SetPhysics();
};
