/*
 * Start finds the car's VehicleController and, outside the garage, starts the engine after two
 * seconds. From then on each physics step rewrites the car's input from scratch: readout and range
 * first, then either the hand brake, which ends the step early, or normal driving. The trailer key
 * is caught per frame in Update and used up in FixedUpdate.
 */
#include "game/controls/CustomInput.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/vehicle/HILOSystem.h"

using namespace engine;

void CustomInput::Start() {
    vehicleController = GetComponent<VehicleController>();
    if (!isGarage) Invoke("StartEngine", 2.0f, &CustomInput::StartEngine);
}

void CustomInput::StartEngine() {
    if (!vehicleController) return;
    vehicleController->engine.Start();
    if (GUICarHUD::Instance) GUICarHUD::Instance->MaxRpm(int(vehicleController->engine.maxRPM));
}

bool CustomInput::LowRange() {
    return HILOSystem::Instance && HILOSystem::Instance->GearStyle == Vardo::GearStyle::LO;
}

// Needs a vehicleController; FixedUpdate checks it first. In low range at 30 km/h, an input of 1
// becomes 0.35; at 25 km/h or below it passes unchanged.
float CustomInput::LimitLowRange(float vertical) const {
    if (LowRange() && vehicleController->speedKmh() > kLowRangeLimitKmh) return vertical * kLowRangeThrottle;
    return vertical;
}

void CustomInput::Update() {
    // Keeps the press for the next physics step, unless a step in this same frame has already used
    // it, which would toggle the trailer twice.
    if (Input::GetKeyDown(KeyCode::T) && trailerKeyFrame_ != Engine::Current().clock.frameCount)
        trailerKeyPending_ = true;
}

// Reports one press once: the first step to see it records the frame number, so further steps in
// that frame get false.
bool CustomInput::TrailerKeyDown() {
    std::int64_t frame = Engine::Current().clock.frameCount;
    bool down = trailerKeyPending_ || (Input::GetKeyDown(KeyCode::T) && trailerKeyFrame_ != frame);
    trailerKeyPending_ = false;
    if (down) trailerKeyFrame_ = frame;
    return down;
}

void CustomInput::FixedUpdate() {
    if (isGarage || !vehicleController) return;
    VehicleController& vc = *vehicleController;
    if (GUICarHUD* hud = GUICarHUD::Instance) {
        hud->SPEED(vc.speedKmh());
        hud->GEAR(vc.transmission.gear());
        hud->RPM(int(vc.engine.rpm()));
    }

    // The range selector works the transfer case as well as the throttle limiter.
    vc.transmission.lowRangeEngaged = LowRange();

    InputAPI* api = InputAPI::Instance;
    float steering = api ? api->SteeringInput() : 0.0f;
    if ((api && api->HandBrake()) || ExternalHandBrake) {
        vc.brakes.maxTorque = kHandBrakeTorque;
        for (Axle& axle : vc.axles) axle.brakeCoefficient = kHandBrakeCoefficient;
        vc.input.handbrake = 1;
        vc.input.vertical = 0;
        vc.input.horizontal = steering;
        // A T press during the hand brake is not kept for later.
        TrailerKeyDown();
        return;
    }
    // The brake values are set again in each driving step because the hand brake branch leaves its
    // stronger ones behind.
    vc.brakes.maxTorque = kDrivingBrakeTorque;
    for (Axle& axle : vc.axles) axle.brakeCoefficient = kDrivingBrakeCoefficient;
    vc.input.handbrake = 0;

    if (Application::isMobilePlatform() || (api && api->TouchControlsShown())) {
        vc.input.horizontal = steering;
        float brake = api && api->BPedal ? api->BPedal->ValueOutput : 0.0f;
        // The brake pedal wins over the gas, and its value skips the low-range limiter.
        if (brake != 0)
            vc.input.vertical = -brake;
        else
            vc.input.vertical = LimitLowRange(api ? api->GasOutput() : 0.0f);
    } else {
        vc.input.horizontal = Input::GetAxis("Horizontal");
        vc.input.vertical = LimitLowRange(Input::GetAxisRaw("Vertical"));
    }

    if (TrailerKeyDown()) TrailerAtachment(!vc.input.trailerAttachDetach);
}

void CustomInput::TrailerAtachment(bool attach) {
    if (vehicleController) vehicleController->input.trailerAttachDetach = attach;
}
