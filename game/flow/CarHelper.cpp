/*
 * Applies the chosen drive and differential types to the loaded car. When a car reports itself
 * loaded, its stored choice is read by its key, written into the axles and transmission by Init,
 * and shown in the mechanic panel. A later change goes through one of the Change methods, which
 * apply it, refresh the panel and tell the listeners.
 */
#include "game/flow/CarHelper.h"

#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/CarEvents.h"
#include "game/garage/GUIMechanicSelect.h"

namespace {
// Stored as the value plus one, so that nothing stored (0) reads as no choice.
const std::string kDriveKey = "DRIVETYPE";
const std::string kDifferentialKey = "DIFFTYPE";
}  // namespace

void CarHelper::OnEnable() {
    // The scene's own types are taken once. ReadChoice overwrites the public fields, so taking
    // them at a later enable would make one car's choice the default for others.
    if (!sceneTaken_) {
        sceneDrive_ = DriveType;
        sceneDifferential_ = DifferantialType;
        sceneTaken_ = true;
    }
    Listen(CarEvents::Car_OnLoaded, [this](engine::VehicleController* loadedCar) {
        vC = loadedCar;
        auto* key = loadedCar ? loadedCar->GetComponent<ItemKey>() : nullptr;
        // Read before Init, which applies whatever the two fields hold; a car without an ItemKey
        // gets their current values.
        if (key) ReadChoice(key->Key);
        Init();
        if (GUIMechanicSelect::Instance) GUIMechanicSelect::Instance->SetMechanicData(this);
    });
}

void CarHelper::SaveChoice(const std::string& carKey, Vardo::DriveType drive, Vardo::DifferantialType differential) {
    DB::SaveInt(int(drive) + 1, kDriveKey + carKey);
    DB::SaveInt(int(differential) + 1, kDifferentialKey + carKey);
}

void CarHelper::ReadChoice(const std::string& carKey) {
    const int drive = DB::LoadInt(kDriveKey + carKey), differential = DB::LoadInt(kDifferentialKey + carKey);
    // A stored 2 becomes drive type 1; 0, or anything outside 1 to 3, falls back to the scene's
    // type. A new enum value needs this limit raised as well.
    DriveType = drive >= 1 && drive <= 3 ? Vardo::DriveType(drive - 1) : sceneDrive_;
    DifferantialType = differential >= 1 && differential <= 2 ? Vardo::DifferantialType(differential - 1)
                                                              : sceneDifferential_;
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
    // Anything but LOCK counts as open, and both axles and the transmission get the same type.
    auto type = DifferantialType == Vardo::DifferantialType::LOCK ? engine::DifferentialType::Locking
                                                                  : engine::DifferentialType::Open;
    front.differential.type = type;
    rear.differential.type = type;
    vc->transmission.differential.type = type;
}

void CarHelper::Change_DriveType() {
    // The caller sets DriveType beforehand. This applies it to the car but doesn't store it;
    // SaveChoice does that.
    Init();
    if (GUIMechanicSelect::Instance) GUIMechanicSelect::Instance->SetMechanicData(this);
    onChangeMechanicSetting.Raise(this);
}

void CarHelper::Change_DifferantialType() {
    Init();
    if (GUIMechanicSelect::Instance) GUIMechanicSelect::Instance->SetMechanicData(this);
    onChangeMechanicSetting.Raise(this);
}
