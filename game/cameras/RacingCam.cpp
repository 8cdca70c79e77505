#include "game/cameras/RacingCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/Cameras.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void RacingCam::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        Target = car ? car->transform() : nullptr;
        firstActive = false;
    });
    // Only the shown rig is on: one switched on later takes the car that is already there.
    if (GameObject* car = follow::CurrentCar()) Target = car->transform();
}

void RacingCam::LateUpdate() {
    if (!Target || !center || !camera || !rotControl) return;
    const bool current = Cameras::Instance && Cameras::Instance->cameraEnum == Cameras::cameras::RACINGCAM;
    if (!current) {
        Active = false;
        firstActive = false;
        return;
    }
    if (!firstActive) {
        center->SetPosition(Target->position());
        camera->SetLocalPosition(Vector3::zero());
        currentDistance = Target->position().y;
        Active = true;
        firstActive = true;
    }
    if (Active) Follow(Time::deltaTime());
}

void RacingCam::Follow(float dt) {
    const Vector3 car = Target->position();
    // The pivot: above the car, turned as the car is and swung by the steering (or the drift yaw).
    rotControl->SetRotation(Target->rotation());
    Vector3 e = rotControl->eulerAngles();
    float steer = cameramod == CameraMod::Racing ? follow::SteeringOf(Target->gameObject()) : currentRotY;
    e.y += maxAngleX * steer;
    rotControl->SetEulerAngles(e);
    currentPosition = Vector3::Lerp(center->position(), car + Vector3(0, followHeight, 0),
                                    follow::StepShare(smoothMoveIntensity, dt));
    currentRotation = Quaternion::Slerp(center->rotation(), rotControl->rotation(),
                                        follow::StepShare(smoothRotationIntensity * 0.1f, dt));
    center->SetPositionAndRotation(currentPosition, currentRotation);

    // The camera behind the pivot at its own height, which the ground probe raises near the ground and
    // lets back down when there is none below.
    float height = camera->localPosition().y;
    camera->SetLocalPosition({0, height, -followDistance});
    RaycastHit hit;
    if (Physics::Raycast(camera->position(), Vector3::down(), hit, raycastDistance, Physics::kDefaultRaycastLayers,
                         QueryTriggerInteraction::Ignore)) {
        if (hit.distance < raycastDistance - 0.5f) height += dt * 0.5f;
    } else {
        height = Mathf::Lerp(height, 0.0f, follow::StepShare(smoothHeight, dt));
    }
    camera->SetLocalPosition({0, height, -followDistance});
    const Vector3 lookAt = car + Vector3::up() * lookHeight;
    camera->LookAt(lookAt);
    if (auto* lens = camera->GetComponentInChildren<CameraClearance>()) lens->Clear(lookAt, Target->gameObject());
}
