#pragma once
// The engine's seedable random numbers (xorshift128). The engine seeds it at start-up, so a run with
// the same seed draws the same numbers.
#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // [min, max) for integers; max when min == max; the range is swapped when min > max.
    static int Range(int min, int max);
    // [min, max] for floats.
    static float Range(float min, float max);
    // [0, 1]
    static float value();
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    static std::uint32_t NextUInt();
};

}  // namespace engine
