#include "game/cameras/CamShakeEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/cameras/Cameras.h"
#include "game/vehicle/DamageSystem.h"

using namespace engine;

void CamShakeEffect::Start() {
    damage_ = DamageSystem::CarOnDamage.Subscribe(
        [this](float amount, const std::string& key) { OnDamage(amount, key); });
}

void CamShakeEffect::OnDamage(float amount, const std::string&) {
    if (isBusy || !Cameras::Instance || Cameras::Instance->cameraEnum == Cameras::cameras::FPSCAM) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    // The routine runs here rather than on the camera: a view switched off mid-shake still settles.
    StartCoroutine(Shake(cam->transform(), amount * kMetresPerDamage), "Shake");
}

Routine CamShakeEffect::Shake(Transform* camera, float magnitude) {
    isBusy = true;
    shaken_ = camera;
    rest_ = camera->localPosition();
    const float end = Time::time() + kSeconds;
    while (Time::time() < end && shaken_) {
        shaken_->SetLocalPosition(rest_ + Random::insideUnitSphere() * magnitude);
        co_await NextFrame{};
    }
    Settle();
}

void CamShakeEffect::Settle() {
    if (shaken_) shaken_->SetLocalPosition(rest_);
    shaken_ = nullptr;
    isBusy = false;
}

void CamShakeEffect::OnDisable() {
    // A shake cut short still leaves the camera where it was.
    if (isBusy) Settle();
}
