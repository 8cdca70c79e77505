#pragma once
// Applies the drive type and differential to each car whose vehicle becomes ready: the choice made for
// that car on the garage's drivetrain page when there is one, else the scene's own.
#include <string>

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
    // The garage's choice for a car, kept for every scene after.
    static void SaveChoice(const std::string& carKey, Vardo::DriveType drive, Vardo::DifferantialType differential);
    // Takes the stored choice for the car, or the scene's settings when none was made.
    void ReadChoice(const std::string& carKey);

    void Change_DriveType();
    void Change_DifferantialType();

  private:
    Vardo::DriveType sceneDrive_ = Vardo::DriveType::ALL;
    Vardo::DifferantialType sceneDifferential_ = Vardo::DifferantialType::OPEN;
    bool sceneTaken_ = false;
};
