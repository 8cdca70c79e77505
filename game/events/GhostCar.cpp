/*
 * Plays back a list of recorded poses, one per physics step, once the event manager's clock is
 * seen running.
 */
#include "game/events/GhostCar.h"

#include "engine/core/Transform.h"
#include "game/events/GameEventManager.h"

void GhostCar::FixedUpdate() {
    if (poses.empty()) return;
    if (!started_) {
        GameEventManager* manager = GameEventManager::Instance;
        if (!manager || !manager->TimerisActive) {
            transform()->SetPositionAndRotation(poses[0].position, poses[0].rotation);
            return;
        }
        // Latched: if TimerisActive goes false later, the ghost doesn't jump back to its first
        // pose.
        started_ = true;
    }
    if (step_ >= poses.size()) return;
    const Pose& p = poses[step_++];
    transform()->SetPositionAndRotation(p.position, p.rotation);
}
