#pragma once
// The garage's drivetrain section: the previewed car's drive type and differential, shown as names,
// power arrows on the driven axles and lock marks; the two buttons step through the choices, put them
// on the car at once and keep them for the car.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class UILabel;
}  // namespace engine
class CarHelper;

class GUIMechanicSelect : public engine::Component {
  public:
    static inline engine::Ref<GUIMechanicSelect> Instance;
    engine::Ref<engine::GameObject> FWD_Arrow, RWD_Arrow;
    engine::Ref<engine::GameObject> FWD_Lock, RWD_Lock;
    engine::Ref<engine::UILabel> driveStyleLB, differantialTypeLB;
    engine::Ref<CarHelper> helper;

    void Awake() override { Instance = this; }
    void OnEnable() override;

    void SetMechanicData(CarHelper* carHelper);
    // FWD -> RWD -> ALL -> FWD.
    void Click_DriveWheels();
    // LOCK <-> OPEN.
    void Click_Differantial();

  private:
    void Keep();
};
