/*
 * Keeps the cab view on the anchor points of the car that was last announced. OnReadyCar collects
 * the anchors and decides carReady, CameraSetActive snaps the view into place and tells listeners,
 * and LateUpdate eases the rotation from there. Until carReady is set the transform is left alone.
 */
#include "game/cameras/CameraRigiBody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/CameraFollow.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void CameraRigiBody::Start() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) { OnReadyCar(car); });
}

// A null car clears the anchors and the body, which also clears carReady and so stops the
// following.
void CameraRigiBody::OnReadyCar(GameObject* car) {
    auto* pointer = car ? car->GetComponent<CarCameraPointer>() : nullptr;
    cameraPoints = pointer ? pointer->cameraPoints.get() : nullptr;
    CarRigibody = car ? car->GetComponent<Rigidbody>() : nullptr;
    // A car without its anchor points keeps the camera where it is.
    carReady = cameraPoints && cameraPoints->centerOfCamera && cameraPoints->lookAtForward;
}

void CameraRigiBody::CameraSetActive(bool on) {
    if (carReady && cameraPoints && cameraPoints->centerOfCamera && cameraPoints->lookAtForward) {
        transform()->SetPosition(cameraPoints->centerOfCamera->position());
        relativePos = cameraPoints->lookAtForward->position() - transform()->position();
        // When the two anchors coincide there is no direction to look in, so the previous
        // toRotation is kept.
        if (relativePos.sqrMagnitude() > 1e-8f) toRotation = Quaternion::LookRotation(relativePos);
        // Coming on, the view starts looking where the driver looks.
        if (on) transform()->SetRotation(toRotation);
    }
    // This part runs without a car too, so the camera component and the listeners still follow the
    // chosen view.
    active = on;
    if (cameraobje) cameraobje->SetEnabled(on);
    if (OnCamera) OnCamera.Raise(on);
}

float CameraRigiBody::TargetRoll(float cabRoll) {
    // Angles arrive as 0 to 360, so a lean to the other side reads as a large number: 350 gives
    // -5, while 10 gives 5.
    return cabRoll > 90 ? (cabRoll - 360) * 0.5f : cabRoll * 0.5f;
}

void CameraRigiBody::LateUpdate() {
    if (!carReady || !cameraPoints || !cameraPoints->centerOfCamera || !cameraPoints->lookAtForward) return;
    Transform* eye = cameraPoints->centerOfCamera.get();
    Transform* look = cameraPoints->lookAtForward.get();
    transform()->SetPosition(eye->position());
    if (!active) return;
    relativePos = look->position() - transform()->position();
    if (relativePos.sqrMagnitude() > 1e-8f) toRotation = Quaternion::LookRotation(relativePos);
    const float dt = Time::deltaTime();
    Quaternion turned = Quaternion::Slerp(transform()->rotation(), toRotation, follow::StepShare(lookAtSmooth, dt));
    // Half the cab's roll; the share grows with the time since the game started and is whole after
    // the first moments.
    Vector3 e = turned.eulerAngles();
    // With lookAtSmooth at 0.2 the share is 0.4 after 2 s and reaches 1 after 5 s; from then on
    // StepShare returns 1 and the roll is taken over without smoothing.
    float share = Mathf::Min(lookAtSmooth * Time::time(), 1.0f);
    e.z = Mathf::LerpAngle(e.z, TargetRoll(look->eulerAngles().z), follow::StepShare(share, dt));
    transform()->SetRotation(Quaternion::Euler(e));
}
