/*
 * Runs once on waking and leaves an object without a renderer alone; MaxBlur and RpmMultiplier
 * play no part here.
 */
#include "game/vehicle/WheelBlur.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

using namespace engine;

void WheelBlur::Awake() {
    auto* renderer = GetComponent<Renderer>();
    if (!renderer) return;
    renderer->lightProbeUsage = LightProbeUsage::Off;
    renderer->reflectionProbeUsage = ReflectionProbeUsage::Off;
    renderer->SetEnabled(false);
}
