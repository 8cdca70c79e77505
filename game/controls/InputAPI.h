#pragma once
// The input facade of a driving scene: shows the on-screen controls of the player's control type and
// turns them into steering, gas and hand brake. It takes the settings 0.25 s after each time it is
// enabled; until then it gives no steering and no gas. On a desktop the controls show only while they
// are in use (TouchControls): a finger's touch brings them, the driving keys or a controller's stick
// hide them, and meanwhile the hand brake is the space bar held.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"

class SteeringWheel_V1;
class ArrowGroup;
class PedalButton;
class SlidePedalButton;
class HandBrakePedal;

class InputAPI : public engine::Component {
  public:
    static inline engine::Ref<InputAPI> Instance;

    // Gain on the device's tilt.
    float gyroIntensity = 1;
    engine::Ref<SteeringWheel_V1> steeringWheel;
    engine::Ref<ArrowGroup> arrowGroup;
    engine::Ref<PedalButton> GPedal;
    engine::Ref<PedalButton> BPedal;
    engine::Ref<SlidePedalButton> SlideGaz;
    engine::Ref<HandBrakePedal> HandBrakePdl;
    // Nothing until the settings have been read.
    std::optional<Data::GameSetting> gameSetting;
    float steeringSensitivity = 1;
    float gyroSensitivity = 1;
    float arrowSensitivity = 1;

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void Update() override;

    // The steering for the chosen control type, negative to the left, times its sensitivity (the tilt
    // kept within -1..1).
    float SteeringInput() const;
    // The slide accelerator when it replaces the gas pedal, else the gas pedal.
    float GasOutput() const;
    bool HandBrake() const;
    // Whether the car follows the on-screen controls (else the keyboard and controller axes drive).
    bool TouchControlsShown() const { return touchControls_; }

    void GetSetting();
    void SetGui();

  private:
    bool touchControls_ = false;
};
