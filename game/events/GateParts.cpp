/*
 * Spins the course markers and works the arcade gate. The gate's isEn lets one car entry through
 * per arcade run: the entry clears it, and the restart event sets it again.
 */
#include "game/events/GateParts.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Tweens.h"
#include "game/events/ArcadeGameManager.h"

using namespace engine;

void CheckPointRotate::LateUpdate() {
    // Scaled by the frame's length, so the turn doesn't depend on the frame rate: at speed 90, a
    // 0.02 s frame turns 1.8 degrees.
    transform()->Rotate({0, speed * Time::deltaTime(), 0}, Space::World);
}

namespace {

void Swing(const Ref<TweenRotation>& t, bool open) {
    if (!t) return;
    t->SetEnabled(true);
    t->Play(open);
}

}  // namespace

void GateTrigger::OnEnable() {
    Listen(ArcadeGameManager::OnArcade_Restart, [this] {
        isEn = true;
        Swing(Tleft, false);
        Swing(Tright, false);
    });
}

void GateTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Car") || !isEn) return;
    isEn = false;
    Swing(Tleft, true);
    Swing(Tright, true);
    if (Sfx && !Sfx->isPlaying()) Sfx->Play();
}
