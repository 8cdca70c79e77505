/*
 * Sets up an endless height tween once in Awake, while Update does the turning towards the main
 * camera found at that time.
 */
#include "game/flow/SignalGizmos.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

void SignalGizmos::Awake() {
    engine::Vector3 p = transform()->localPosition();
    auto* t = gameObject()->AddComponent<engine::TweenPosition>();
    // The swing is centred on the placed height: at y 2 with distance 0.5 it runs from 1.75 to
    // 2.25.
    t->from = {p.x, p.y - distance * 0.5f, p.z};
    t->to = {p.x, p.y + distance * 0.5f, p.z};
    t->style = engine::UITweener::Style::PingPong;
    t->duration = duration;
    t->animationCurve = curve;
    t->PlayForward();
    tween = t;
    if (engine::Camera* cam = engine::Camera::main()) target = cam->transform();
}

void SignalGizmos::Update() {
    if (!target) return;
    engine::Vector3 at = target->position();
    transform()->LookAt({at.x, transform()->position().y, at.z});
    transform()->SetLocalEulerAngles({0, transform()->localEulerAngles().y, 0});
}
