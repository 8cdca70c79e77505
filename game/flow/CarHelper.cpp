#include "game/flow/CarHelper.h"

#include "engine/vehicle/VehicleController.h"
#include "game/flow/CarEvents.h"

void CarHelper::OnEnable() {
    Listen(CarEvents::Car_OnLoaded, [this](engine::VehicleController* loadedCar) {
        vC = loadedCar;
        Init();
    });
}

void CarHelper::Init() {
    engine::VehicleController* vc = vC.get();
    // Every car has a front and a rear axle; anything else takes no setting.
    if (!vc || vc->axles.size() < 2) return;
    engine::Axle& front = vc->axles[FRONT];
    engine::Axle& rear = vc->axles[REAR];
    switch (DriveType) {
        case Vardo::DriveType::FWD:
            front.powerCoefficient = 1;
            rear.powerCoefficient = 0;
            break;
        case Vardo::DriveType::RWD:
            front.powerCoefficient = 0;
            rear.powerCoefficient = 1;
            break;
        case Vardo::DriveType::ALL:
            front.powerCoefficient = 1;
            rear.powerCoefficient = 1;
            break;
    }
    auto type = DifferantialType == Vardo::DifferantialType::LOCK ? engine::DifferentialType::Locking
                                                                  : engine::DifferentialType::Open;
    front.differential.type = type;
    rear.differential.type = type;
    vc->transmission.differential.type = type;
}

void CarHelper::Change_DriveType() {
    Init();
    onChangeMechanicSetting.Raise(this);
}

void CarHelper::Change_DifferantialType() {
    Init();
    onChangeMechanicSetting.Raise(this);
}
