#pragma once
// The engine clock, as the game reads it. Inside FixedUpdate, deltaTime is the fixed step and time is
// the fixed-step time.
#include <cstdint>

namespace engine {

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static std::int64_t frameCount();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeSinceLevelLoad();
    static bool inFixedTimeStep();
};

}  // namespace engine
