/*
 * Holds its object behind and above the ready car: Follow jumps straight there, and LateUpdate
 * then eases after it each frame.
 */
#include "content/scenes/ChaseView.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/flow/SceneCarLoader.h"

namespace content {

using namespace engine;

void ChaseView::OnEnable() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) { Follow(car); });
    // A car made ready before this was enabled sends no new event, so it is picked up here.
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR) Follow(SceneCarLoader::Instance->LOADED_CAR.get());
}

void ChaseView::Follow(GameObject* car) {
    car_ = car;
    if (car) Place(1);
}

void ChaseView::LateUpdate() {
    if (!car_) return;
    // The exponential makes easing independent of frame rate: at speed 4, a 0.1 s frame covers
    // about 33% of the gap.
    float k = 1 - std::exp(-followSpeed * Time::deltaTime());
    Place(k);
}

void ChaseView::Place(float t) {
    Transform* car = car_->transform();
    // Behind the car along its heading on the ground plane, so pitching over a bump does not swing the view.
    Vector3 fwd = car->forward();
    fwd.y = 0;
    // A car pointing straight up has no ground heading, so world forward is used.
    fwd = fwd.sqrMagnitude() > 1e-6f ? fwd.normalized() : Vector3::forward();
    Vector3 goal = car->position() - fwd * distance + Vector3::up() * height;
    Vector3 now = transform()->position();
    transform()->SetPosition(now + (goal - now) * t);
    transform()->LookAt(car->position() + Vector3::up() * lookHeight);
}

}  // namespace content
