#pragma once
// The HUD's fuel readouts. FuelView is the gauge: its fill and the "litres/tank  burn" line are
// refreshed once a second (the timer only raises a flag for the next frame), and at a quarter of the
// tank or less the gauge blinks red with its warning, one second on, one second off, until it is
// filled above a quarter again. FuelStats shows the smoothed burn and the tank, every frame.
#include <atomic>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"

namespace engine {
class UILabel;
class UISprite;
class VehicleController;
}  // namespace engine
class FuelSystem;

class FuelView : public engine::Component {
  public:
    static constexpr int kRefreshMs = 1000;
    static constexpr float kLowFill = 0.25f;
    static constexpr float kBlinkSeconds = 1;

    engine::Ref<engine::UISprite> FullSlide;
    engine::Ref<engine::UILabel> InfoLB;
    engine::Ref<engine::GameObject> WarningMessage;
    float difSlideVal = 0;
    engine::Ref<FuelSystem> fuelSystem;
    engine::PeriodicTimer RefreshTimer;
    std::atomic<bool> refresh{false};
    engine::Color32 normColor;
    bool blink = false;
    float tempFuel = 1;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BlinkON();
    void BlinkOFF();

  private:
    void TakeCar(engine::GameObject* car);
};

class FuelStats : public engine::Component {
  public:
    // The smoothed burn moves this share of the way to each new value.
    static constexpr float kSmoothing = 0.2f;

    engine::Ref<engine::UILabel> amount;
    engine::Ref<engine::UILabel> Consumption;
    float FullState = 0;
    engine::Ref<FuelSystem> fuelSystem;
    engine::Ref<engine::VehicleController> vc;
    float temp = 0;

    void OnEnable() override;
    void LateUpdate() override;
};
