/*
 * Scales the child particle systems of one wheel effect and keeps the effect at its wheel. Start
 * must have recorded the children before SetPartical can change sizes; both overloads end in
 * Follow.
 */
#include "game/terrain/ParticalParent.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Effects.h"
#include "engine/vehicle/WheelController.h"

using namespace engine;

void ParticalParent::Start() {
    particals.clear();
    startSize.clear();
    Transform* t = transform();
    for (std::size_t i = 0; i < t->childCount(); ++i)
        if (auto* ps = t->GetChild(i)->gameObject()->GetComponent<ParticleSystem>()) {
            // The two lists are filled together and share an index. Scaling from the recorded size
            // keeps repeated calls from compounding.
            particals.emplace_back(ps);
            startSize.push_back(ps->main().startSize);
        }
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
}

void ParticalParent::SetPartical(float intensity) {
    const float i = std::min(intensity, 1.0f);
    for (std::size_t k = 0; k < particals.size(); ++k)
        if (ParticleSystem* ps = particals[k].get()) ps->main().startSize = i * startSize[k];
    Follow();
}

void ParticalParent::SetPartical(float intensity, float minSize, float maxSize) {
    const float i = std::min(intensity, 1.0f);
    // With intensity 0.5, minimum 0.2, maximum 2 and a recorded size of 0.4, the size becomes 0.4;
    // an intensity of 0.1 gives 0.
    for (std::size_t k = 0; k < particals.size(); ++k)
        if (ParticleSystem* ps = particals[k].get())
            ps->main().startSize = i < minSize ? 0 : i * startSize[k] * maxSize;
    Follow();
}

void ParticalParent::Follow() {
    WheelController* w = wc.get();
    // Without a wheel the effect stays where its parent puts it.
    if (!w) return;
    // Not quite a half turn, so the effect never flips back on rounding.
    transform()->SetLocalRotation(int(w->rpm()) >= 1 ? Quaternion::Euler(0, 179, 0) : Quaternion::identity());
    if (GameObject* visual = w->visual.get()) transform()->SetPosition(visual->transform()->position());
}
