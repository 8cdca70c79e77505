/*
 * Keeps the car's trailer trigger and the trailer's physics body in step with the coupling state
 * the vehicle reports. Control runs in a loop: the trailer's trigger sets the vehicle's coupling
 * input and records itself in trailerObject, a later Atachment::Update sees the reported state
 * change and raises the static event, and the trailer that finds itself in trailerObject switches
 * its body. For that reason trailerObject must stay set until the event has been raised.
 */
#include "game/hauling/Atachment.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/events/OnStartTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/TrailerV2.h"

using namespace engine;

// ---- Atachment

void Atachment::OnEnable() {
    Listen(OnStartTrigger::startTrigger, [this](Vardo::GameMode) { AtachmentDeActive(); });
    Listen(CarPlayer::OnRespawn, [this] {
        SetTrigger(true);
        attachDeActive = false;
    });
}

void Atachment::Start() {
    vehicleController = GetComponentInParent<VehicleController>();
    // Seeded from the vehicle so that a trailer already coupled at start is not taken for a change
    // by the first Update.
    if (vehicleController) attachDetach = vehicleController->trailerAttached();
    if (!boxCollider) boxCollider = GetComponent<BoxCollider>();
    if (auto* input = GetComponentInParent<CustomInput>(); input && input->isGarage) SetTrigger(false);
}

void Atachment::SetTrigger(bool on) {
    if (boxCollider) boxCollider->SetEnabled(on);
}

void Atachment::Update() {
    VehicleController* vc = vehicleController.get();
    if (!vc) return;
    const bool attached = vc->trailerAttached();
    if (attached == attachDetach || attachDeActive) return;
    if (trailerActtachDetach.SubscriberCount() > 0) {
        // Raised before trailerObject is cleared, since the trailer's listener compares that
        // reference with its own object and would otherwise ignore the release.
        trailerActtachDetach.Raise(attached);
        if (!attached) trailerObject = nullptr;
    }
    SetTrigger(!attached);
    attachDetach = attached;
    if (!attached) attachDeActive = true;
}

// Announces the release by itself instead of leaving it to Update, which reports nothing while
// attachDeActive is set.
void Atachment::AtachmentDeActive() {
    VehicleController* vc = vehicleController.get();
    if (!vc || !vc->trailerAttached()) return;
    vc->input.trailerAttachDetach = !vc->input.trailerAttachDetach;
    attachDeActive = true;
    SetTrigger(true);
    trailerActtachDetach.Raise(false);
    trailerObject = nullptr;
}

void Atachment::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Trailer")) attachDeActive = false;
}

// ---- Trailer

void Trailer::OnEnable() {
    Listen(Atachment::trailerActtachDetach, [this](bool attached) {
        Rigidbody* body = rigi.get();
        // The event is shared by all trailers, so one that is not the recorded partner leaves its
        // body alone.
        if (!body || !Atachment::Instance || Atachment::Instance->trailerObject.get() != gameObject()) return;
        body->SetIsKinematic(!attached);
    });
    Listen(CarPlayer::OnRespawn, [this] {
        if (!Coupled() || !rigi) return;
        // Frozen while it is put back at the stored pose, then returned to physics after
        // kRespawnRelease; the delayed call checks rigi again because the body may be gone by
        // then.
        rigi->SetIsKinematic(true);
        Invoke("isKinematic", TrailerV2::kRespawnRelease, [this] {
            if (rigi) rigi->SetIsKinematic(false);
        });
        const Vardo::Position p = DB::GetPosition(TrailerV2::kPositionKey);
        transform()->SetPositionAndRotation(p.pos, Quaternion::Euler(p.rot));
    });
    Listen(CarPlayer::OnSetPos, [this] {
        if (Coupled())
            DB::SetPosition(Vardo::Position{transform()->position(), transform()->eulerAngles(), Vector3::one()},
                            TrailerV2::kPositionKey);
    });
    objectIndex = PickIndex(int(cargos.size()));
    if (!rigi) rigi = GetComponentInParent<Rigidbody>();
    for (CargoType& c : cargos)
        if (c.CargoObject) c.CargoObject->SetActive(false);
    if (cargos.empty()) return;
    const CargoType& chosen = cargos[std::size_t(objectIndex)];
    if (rigi) {
        rigi->SetDrag(chosen.drag);
        rigi->SetMass(float(chosen.mass));
    }
    if (chosen.CargoObject) chosen.CargoObject->SetActive(true);
}

bool Trailer::Coupled() const {
    return vc && vc->trailerAttached();
}

void Trailer::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("TrailerConnetter")) return;
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    vc = car ? car->GetComponent<VehicleController>() : nullptr;
    // Refused while the vehicle already has a trailer or while attachDeActive holds; without that
    // flag a trailer just let go could couple again at the next touch.
    if (!vc || vc->trailerAttached() || !Atachment::Instance || Atachment::Instance->attachDeActive) return;
    vc->input.trailerAttachDetach = true;
    Atachment::Instance->trailerObject = gameObject();
}
