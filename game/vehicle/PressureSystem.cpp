/*
 * Passes the two pressures to the tyre connections. Start finds the vehicle through the parent
 * rigidbody and sends both values once; Update then compares each with its temp copy and sends
 * only those that changed. Without a vehicle the setters do nothing.
 */
#include "game/vehicle/PressureSystem.h"

#include "engine/physics/Rigidbody.h"
#include "engine/tyres/Tyres.h"

using namespace engine;

void PressureSystem::Start() {
    FrontWheels.clear();
    RearWheels.clear();
    vehiclesRigidbody = GetComponentInParent<Rigidbody>();
    vehicle = vehiclesRigidbody ? TyreManager::GetVehicle(*vehiclesRigidbody) : nullptr;
    if (vehicle) {
        // Connections 0 and 1 are the front pair, 2 and 3 the rear, so the vehicle needs four.
        FrontWheels = {&vehicle->connection(0), &vehicle->connection(1)};
        RearWheels = {&vehicle->connection(2), &vehicle->connection(3)};
    }
    tempFront = FrontPressure;
    tempRear = RearPressure;
    SetFront();
    SetRear();
}

void PressureSystem::Update() {
    if (FrontPressure != tempFront) {
        tempFront = FrontPressure;
        SetFront();
    }
    if (RearPressure != tempRear) {
        tempRear = RearPressure;
        SetRear();
    }
}

void PressureSystem::SetFront() {
    if (!vehicle) return;
    for (WheelMeshConnection* c : FrontWheels) c->SetPressure(FrontPressure);
}

void PressureSystem::SetRear() {
    if (!vehicle) return;
    for (WheelMeshConnection* c : RearWheels) c->SetPressure(RearPressure);
}
