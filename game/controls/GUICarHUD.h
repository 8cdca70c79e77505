#pragma once
// The driving readout: speed ("000"), gear ("R", "N" or the number) and engine RPM with its bar, which
// turns to the warning colour from three quarters of the maximum.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class GUICarHUD : public engine::Component {
  public:
    static inline engine::Ref<GUICarHUD> Instance;

    engine::Ref<engine::UISprite> RpmSlide;
    engine::Ref<engine::UILabel> SpeedLB;
    engine::Ref<engine::UILabel> GearLB;
    engine::Ref<engine::UILabel> RpmLB;
    engine::Color32 NormRPMColor{255, 255, 255, 255};
    engine::Color32 MaxRPMColor{255, 0, 0, 255};
    float RpmStep = 0;
    int maxRpm = 0;
    float speed = 0;
    int gear = 0;
    int rpm = 0;

    void Awake() override { Instance = this; }

    void MaxRpm(int value);
    // km/h.
    void SPEED(float value);
    void GEAR(int value);
    void RPM(int value);
    // The RPM bar's fill amount.
    float SlideData() const;
};
