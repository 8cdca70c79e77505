/*
 * Reads and adjusts the clock held by the current Engine, switching time and delta time to their
 * fixed-step values while a fixed step runs.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
ClockState& C() { return Engine::Current().clock; }
}  // namespace

float Time::time() { return float(C().inFixedStep ? C().fixedTime : C().time); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
float Time::deltaTime() { return float(C().inFixedStep ? C().fixedDeltaTime : C().deltaTime); }
float Time::unscaledTime() { return float(C().unscaledTime); }
float Time::unscaledDeltaTime() { return float(C().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return float(C().fixedDeltaTime); }
// Zero, negative and NaN steps are ignored and the old step stays.
void Time::SetFixedDeltaTime(float dt) {
    if (dt > 0) C().fixedDeltaTime = dt;
}
float Time::fixedTime() { return float(C().fixedTime); }
float Time::timeScale() { return float(C().timeScale); }
// Negative scales become 0, so -2 stores 0.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return float(C().maximumDeltaTime); }
std::int64_t Time::frameCount() { return C().frameCount; }
float Time::realtimeSinceStartup() { return float(C().realtime); }
double Time::realtimeSinceStartupAsDouble() { return C().realtime; }
// Uses the frame time even inside a fixed step, and subtracts before narrowing to float: 12.5 - 10
// gives 2.5.
float Time::timeSinceLevelLoad() { return float(C().time - C().levelLoadTime); }
bool Time::inFixedTimeStep() { return C().inFixedStep; }

}  // namespace engine
