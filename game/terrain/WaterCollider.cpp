/*
 * Each physics step places the probe on the car's tail point in a negative gear, otherwise on its
 * bow point, rotation included.
 */
#include "game/terrain/WaterCollider.h"

#include "engine/core/Transform.h"
#include "game/controls/GUICarHUD.h"

using namespace engine;

void WaterCollider::FixedUpdate() {
    if (!gUICarHUD) gUICarHUD = GUICarHUD::Instance;
    if (!gUICarHUD || !Target) return;
    Transform* point = gUICarHUD->gear < 0 ? Target->Reverse.get() : Target->Forward.get();
    if (!point) return;
    transform()->SetPositionAndRotation(point->position(), point->rotation());
}
