#pragma once
// Applies the scene's drive type and differential to each car whose vehicle becomes ready. The settings
// are not stored: every scene starts from its own.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class VehicleController;
}

class CarHelper : public engine::Component {
  public:
    static constexpr int FRONT = 0;
    static constexpr int REAR = 1;

    using OnChangeMechanicSetting = void(CarHelper* carHelper);
    // After the player changed the drive type or the differential.
    static inline engine::Event<OnChangeMechanicSetting> onChangeMechanicSetting;

    engine::Ref<engine::VehicleController> vC;
    Vardo::DriveType DriveType = Vardo::DriveType::ALL;
    Vardo::DifferantialType DifferantialType = Vardo::DifferantialType::OPEN;
    static inline engine::Ref<CarHelper> Instance;

    void Awake() override { Instance = this; }
    void OnEnable() override;

    // Applies both settings to the current car.
    void Init();
    void Change_DriveType();
    void Change_DifferantialType();
};
