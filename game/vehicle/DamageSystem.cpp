/*
 * Turns a body collision into a damage event and, separately, shows a price as a popup. A
 * collision passes the contact, tag, speed and cool-down tests before Damage raises the event. The
 * popup side listens to nothing here: ShowDamage has to be called with the price, and the spawned
 * item removes itself.
 */
#include "game/vehicle/DamageSystem.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"

using namespace engine;

void DamageSystem::OnCollisionEnter(const Collision& collision) {
    if (collision.contacts.empty()) return;
    const ContactPoint& first = collision.contacts.front();
    // Only the car's own body counts, and never against another car.
    if (!first.thisCollider || !first.thisCollider->CompareTag("Car")) return;
    if (!first.otherCollider || first.otherCollider->CompareTag("Car")) return;
    float speed = collision.relativeVelocity.magnitude();
    // An impact at exactly the tolerance does not count, and a knock during the cool-down is
    // dropped, not queued.
    if (!(speed > DamageTolarance) || !CollEn) return;
    CollEn = false;
    Invoke("InvokeCollEn", kCoolDown, &DamageSystem::InvokeCollEn);
    Damage(kDamagePerSpeed * speed);
}

// The clamp only filters out amounts of zero or less; larger ones go out unclamped, so 120 is
// raised as 120. An impact of 9 m/s gives 4.5 and is raised as 4.
void DamageSystem::Damage(float amount) {
    if (Mathf::Clamp(amount, 0, 100) == 0) return;
    CarOnDamage.Raise(std::trunc(amount), kResultKey);
}

std::string DamagePopup::PriceText(float price) {
    return "-" + NumberFormat::Format(price, "000");
}

void DamagePopup::ShowDamage(float price) {
    if (!ShowDamageTemplate) return;
    // Prefers the root this component sits under, then any first root; with neither, the popup
    // gets no parent.
    auto* root = gameObject()->GetComponentInParent<UIRoot>();
    if (!root) root = UIRoot::First();
    GameObject* popup = Instantiate(*ShowDamageTemplate, root ? root->transform() : nullptr);
    if (auto* item = popup->GetComponentInChildren<ShowDamageItem>(true))
        if (item->priceLB) item->priceLB->SetText(PriceText(price));
}

void ShowDamageItem::OnEnable() {
    Destroy(gameObject(), kShowSeconds);
}
