#pragma once
// The car's three upgrade lines (engine power, boost, impact tolerance), each bought step by step in
// the garage. The bought steps are stored per car; whenever the car is enabled each line's figure
// becomes its value as built plus one increment per bought step, and again after every purchase.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
class UIProgressBar;
class UISprite;
class VehicleController;
}  // namespace engine
class DamageSystem;

struct UpgradeData {
    Vardo::UpgradeType UpgradeType = Vardo::UpgradeType::ENGINE;
    int step = 5;          // steps of the line
    int currentStep = 0;   // bought steps, from the store
    float stepValue = 0;   // increment per step
    int StepPrice = 1000;  // step k costs k x StepPrice coins

    // dataKey is the car key; the store's key adds the line's name.
    void Read(const std::string& dataKey);
    void UpgradeItem(int upgStep, const std::string& dataKey);
};

class UpgradeSystem : public engine::Component {
  public:
    std::vector<UpgradeData> upgradeDatas;
    engine::Ref<engine::VehicleController> vc;
    // The three lines' figures as the car was built.
    float ENGINE_POWER = 0;
    float GEARBOX = 0;
    float DAMAGE = 0;

    void OnEnable() override;

    // The first entry of that line's bought steps, steps or price unit; -1 without one.
    int GetCurrentStep(Vardo::UpgradeType type) const;
    int GetMaxStep(Vardo::UpgradeType type) const;
    int GetStepPrice(Vardo::UpgradeType type) const;
    // Stores the line's bought steps, then reads every line again and applies them.
    void ClickUpgrade(Vardo::UpgradeType type, int CurrentStep);

    float GetEnginePower() const;
    void SetEnginePower(float kw);
    float GetBoost() const;
    void SetBoost(float multiplier);
    float GetDamageTolerance() const;
    void SetDamageTolerance(float tolerance);

  private:
    const UpgradeData* Find(Vardo::UpgradeType type) const;
    std::string CarKey() const;
    DamageSystem* Damage() const;
    void ReadAll();
    void Apply();
    bool baseTaken_ = false;
};

// One line's button on the garage's upgrade page: its caption, a step bar, "bought/steps" and the
// next step's price; a tap buys the next step when the coins cover it.
class UpgradeButton : public engine::Component {
  public:
    Vardo::UpgradeType UpgradeType = Vardo::UpgradeType::ENGINE;
    engine::Ref<engine::UIProgressBar> UpSlide;
    engine::Ref<engine::UILabel> stepLB;
    engine::Ref<engine::UILabel> stepPriceLB;
    engine::Ref<engine::UISprite> upButtonBack;
    engine::Color32 normColor{40, 51, 66, 242};
    engine::Color32 maxColor{30, 110, 40, 242};
    int Step = 0;
    int currentStep = 0;
    std::string InfoKey;
    engine::Ref<engine::UILabel> InfoLB;
    float stepVal = 0;
    int StepPrice = 0;

    void OnEnable() override;
    void OnClick();
    void SetVal(int setVal);
    void CalcPrice();
    void ExternalStart();

  private:
    UpgradeSystem* CarUpgrades() const;
};
