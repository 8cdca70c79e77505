/*
 * Raises Car_OnLoaded with the car's VehicleController, which CarHelper waits for.
 */
#include "game/flow/CarEvents.h"

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"

void CarEvents::Start() {
    Car_OnLoaded.Raise(GetComponent<engine::VehicleController>());
}
