#pragma once
// The on-screen frame counter and the panel that the settings switch on and off.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "game/data/Data.h"

class FpsOnOff : public engine::Component {
  public:
    engine::Ref<engine::GameObject> FpsPanel;

    void OnEnable() override;
    void OnDisable() override { StopListening(); }
    void Apply(const Data::GameSetting& setting);
};

class FpsRead : public engine::Component {
  public:
    engine::Ref<engine::UILabel> fpsLabel;
    float updateInterval = 0.5f;
    float accum = 0;
    int32_t frames = 0;
    float timeleft = 0;

    void Update() override;
};
