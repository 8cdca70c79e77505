/*
 * Keeps a car's bought upgrade steps in the store and turns them into engine power, boost and
 * damage tolerance. OnEnable records the base figures, reads the steps and applies them;
 * ClickUpgrade saves one new step and repeats the read and apply. UpgradeButton shows one upgrade
 * line of the loaded car, checks the money, and calls ClickUpgrade before it spends the price.
 */
#include "game/vehicle/UpgradeSystem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/DamageSystem.h"

using namespace engine;

// --- UpgradeData ---

void UpgradeData::Read(const std::string& dataKey) {
    // The car's key joined with the type's name gives each upgrade line its own record;
    // UpgradeItem must build the key the same way.
    currentStep = DB::ReadUpgrade(dataKey + Vardo::ToString(UpgradeType)).CurrentStep;
}

// Writes the store only; currentStep changes at the next Read.
void UpgradeData::UpgradeItem(int upgStep, const std::string& dataKey) {
    DB::SaveUpgrade(Data::UpgradeStep{upgStep}, dataKey + Vardo::ToString(UpgradeType));
}

// --- UpgradeSystem ---

std::string UpgradeSystem::CarKey() const {
    auto* key = GetComponent<ItemKey>();
    return key ? key->Key : std::string();
}

DamageSystem* UpgradeSystem::Damage() const {
    return GetComponent<DamageSystem>();
}

void UpgradeSystem::OnEnable() {
    if (!vc) vc = GetComponent<VehicleController>();
    // The figures as built are taken once: enabling the car again must not add the steps twice.
    if (!baseTaken_) {
        ENGINE_POWER = GetEnginePower();
        GEARBOX = GetBoost();
        DAMAGE = GetDamageTolerance();
        baseTaken_ = true;
    }
    ReadAll();
    Apply();
}

void UpgradeSystem::ReadAll() {
    const std::string key = CarKey();
    for (UpgradeData& d : upgradeDatas) d.Read(key);
}

// Each figure is worked out from its base, not from the current value, so repeated calls do not
// pile up: a base of 80 with 3 steps of 5 gives 95 every time.
void UpgradeSystem::Apply() {
    for (const UpgradeData& d : upgradeDatas) {
        const float steps = d.stepValue * float(d.currentStep);
        switch (d.UpgradeType) {
            case Vardo::UpgradeType::ENGINE: SetEnginePower(ENGINE_POWER + steps); break;
            case Vardo::UpgradeType::GEARBOX: SetBoost(GEARBOX + steps); break;
            case Vardo::UpgradeType::DAMAGE: SetDamageTolerance(DAMAGE + steps); break;
        }
    }
}

const UpgradeData* UpgradeSystem::Find(Vardo::UpgradeType type) const {
    for (const UpgradeData& d : upgradeDatas)
        if (d.UpgradeType == type) return &d;
    return nullptr;
}

// -1 means the car has no such upgrade line; UpgradeButton raises it to 0.
int UpgradeSystem::GetCurrentStep(Vardo::UpgradeType type) const {
    const UpgradeData* d = Find(type);
    return d ? d->currentStep : -1;
}

int UpgradeSystem::GetMaxStep(Vardo::UpgradeType type) const {
    const UpgradeData* d = Find(type);
    return d ? d->step : -1;
}

int UpgradeSystem::GetStepPrice(Vardo::UpgradeType type) const {
    const UpgradeData* d = Find(type);
    return d ? d->StepPrice : -1;
}

void UpgradeSystem::ClickUpgrade(Vardo::UpgradeType type, int CurrentStep) {
    // Only the first entry of the type is saved. If none matches, the store stays as it was.
    for (UpgradeData& d : upgradeDatas)
        if (d.UpgradeType == type) {
            d.UpgradeItem(CurrentStep, CarKey());
            break;
        }
    ReadAll();
    Apply();
}

float UpgradeSystem::GetEnginePower() const {
    return vc ? vc->engine.maxPower : 0;
}

void UpgradeSystem::SetEnginePower(float kw) {
    if (vc) vc->engine.maxPower = kw;
}

float UpgradeSystem::GetBoost() const {
    return vc ? vc->engine.forcedInduction.maxPowerGainMultiplier : 0;
}

void UpgradeSystem::SetBoost(float multiplier) {
    if (vc) vc->engine.forcedInduction.maxPowerGainMultiplier = multiplier;
}

float UpgradeSystem::GetDamageTolerance() const {
    DamageSystem* d = Damage();
    return d ? d->DamageTolarance : 0;
}

void UpgradeSystem::SetDamageTolerance(float tolerance) {
    if (DamageSystem* d = Damage()) d->DamageTolarance = tolerance;
}

// --- UpgradeButton ---

UpgradeSystem* UpgradeButton::CarUpgrades() const {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    return car ? car->GetComponent<UpgradeSystem>() : nullptr;
}

void UpgradeButton::OnEnable() {
    if (InfoLB) InfoLB->SetText(Localization::Get(InfoKey));
    UpgradeSystem* car = CarUpgrades();
    // A car without this line shows an empty line that cannot be bought.
    currentStep = car ? std::max(0, car->GetCurrentStep(UpgradeType)) : 0;
    // Both counts must be known before ExternalStart and SetVal, which derive the bar's fill from
    // them.
    Step = car ? std::max(0, car->GetMaxStep(UpgradeType)) : 0;
    ExternalStart();
    SetVal(currentStep);
    CalcPrice();
}

void UpgradeButton::ExternalStart() {
    // The bar's share per step: 5 steps give 0.2 each, so step 3 fills it to 0.6.
    stepVal = Step > 0 ? 1.0f / float(Step) : 0;
}

void UpgradeButton::SetVal(int setVal) {
    if (UpSlide) UpSlide->SetValue(stepVal * float(setVal));
    // The text comes from currentStep while the bar and colour use setVal, so callers update
    // currentStep first.
    if (stepLB) stepLB->SetText(std::to_string(currentStep) + "/" + std::to_string(Step));
    if (upButtonBack) upButtonBack->color = Color(setVal == Step ? maxColor : normColor);
}

void UpgradeButton::CalcPrice() {
    if (!stepPriceLB) return;
    if (currentStep >= Step) {
        stepPriceLB->gameObject()->SetActive(false);
        return;
    }
    // The label may have been hidden for a finished line, so it is switched on again before it
    // gets a price.
    stepPriceLB->gameObject()->SetActive(true);
    if (UpgradeSystem* car = CarUpgrades()) StepPrice = car->GetStepPrice(UpgradeType);
    // The price rises with each step: at a StepPrice of 500 the first step costs 500 and the third
    // 1500.
    stepPriceLB->SetText(NumberFormat::Format(StepPrice * (currentStep + 1), "###,###"));
}

void UpgradeButton::OnClick() {
    MoneyManager* money = MoneyManager::Instance.get();
    // Fixed before currentStep goes up; worked out later, it would charge for the step after the
    // one bought.
    const int price = StepPrice * (currentStep + 1);
    if (!money || !money->IsPurchase(price)) {
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    UpgradeSystem* car = CarUpgrades();
    // With no steps left or no car it leaves before anything is saved or spent.
    if (currentStep >= Step || !car) return;
    currentStep += 1;
    SetVal(currentStep);
    car->ClickUpgrade(UpgradeType, currentStep);
    CalcPrice();
    money->SpendMoney(price);
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
}
