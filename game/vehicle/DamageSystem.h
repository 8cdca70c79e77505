#pragma once
// Hard knocks count as damage: a collision of the car's body with the world faster than the car's
// tolerance announces half the impact speed, as a whole number, at most once every two seconds. The
// car is not weakened; what a knock costs is for the running event to book.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"

namespace engine {
class UILabel;
}

class DamageSystem : public engine::Component {
  public:
    static constexpr float kCoolDown = 2;
    static constexpr float kDamagePerSpeed = 0.5f;
    static inline const std::string kResultKey = "Damage";

    static inline engine::Event<void(float amount, const std::string& resultKey)> CarOnDamage;

    bool CollEn = true;
    // Impact speed (m/s) a knock must exceed.
    float DamageTolarance = 8;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void Damage(float amount);
    void InvokeCollEn() { CollEn = true; }
};

// Shows what a knock cost, as a short-lived "-000" popup over the HUD.
class DamagePopup : public engine::Component {
  public:
    static inline const std::string kTemplate = "UI/DamagePopup";
    static inline engine::Ref<DamagePopup> Instance;

    const engine::Template* ShowDamageTemplate = nullptr;

    static std::string PriceText(float price);

    void Awake() override { Instance = this; }
    void ShowDamage(float price);
};

// One damage popup: it goes 1.2 s after it is shown.
class ShowDamageItem : public engine::Component {
  public:
    static constexpr float kShowSeconds = 1.2f;
    engine::Ref<engine::UILabel> priceLB;

    void OnEnable() override;
};
