/*
 * Couples a TrailerV2 to the car and lets go of it when told to or when the vehicle has lost it.
 * Couple and DetachTrailer are the two ends of one state: each changes TrailerStatus, coupled_,
 * CurrentTrailer, the timer and the button together. The timer's thread works on atomics alone,
 * apart from logging; Update refreshes vehicleHolds_ for it and carries out the release it
 * requests.
 */
#include "game/hauling/AttachmentV2.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/data/Sfx.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnStartTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/hauling/GridSetActive.h"

using namespace engine;

void AttachmentV2::Start() {
    Listen(OnStartTrigger::startTrigger, [this](Vardo::GameMode) {
        if (TrailerStatus) DetachTrailer();
    });
    VC = GetComponentInParent<VehicleController>();
    if (!boxCollider) boxCollider = GetComponent<BoxCollider>();
    if (auto* input = GetComponentInParent<CustomInput>(); input && input->isGarage && boxCollider)
        boxCollider->SetEnabled(false);
    // Created idle: with both times infinite it does not fire until Couple sets them.
    DetachTimer = PeriodicTimer(
        [this] {
            if (coupled_ && !vehicleHolds_) {
                Debug::Log("Timer Detach");
                Detach = true;
            }
        },
        PeriodicTimer::Infinite, PeriodicTimer::Infinite);
}

void AttachmentV2::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Trailer") || TrailerStatus) return;
    const CarPlayer* player = GetComponentInParent<CarPlayer>();
    const bool eventRunning = GameEventManager::Instance && GameEventManager::Instance->eventisActive;
    // On the map no trailer is taken while an event runs; Update applies the same rule to trailers
    // the vehicle coupled.
    if (player && player->GAME_TYPE == Vardo::GAME_TYPE::MAP && eventRunning) return;
    GameObject* parent = other.transform()->parent() ? other.transform()->parent()->gameObject() : nullptr;
    TrailerV2* trailer = parent ? parent->GetComponent<TrailerV2>() : nullptr;
    if (trailer) Couple(*trailer, true);
}

void AttachmentV2::Couple(TrailerV2& trailer, bool askVehicle) {
    if (boxCollider) boxCollider->SetEnabled(false);
    if (askVehicle && VC) VC->input.trailerAttachDetach = true;
    TrailerStatus = true;
    CurrentTrailer = &trailer;
    // Set before OnAttach, so that the trailer already knows its hitch when that call runs.
    trailer.VC = this;
    trailer.OnAttach();
    coupled_ = true;
    vehicleHolds_ = !VC || VC->trailerAttached();
    // The first check comes a full 2.5 s later, which gives the vehicle time to act on the input
    // and Update time to refresh vehicleHolds_; checked at once, a new coupling could be taken for
    // a lost one.
    DetachTimer.Change(kWatchdogMs, kWatchdogMs);
    if (GridSetActive::Instance) GridSetActive::Instance->SetAttachment(this);
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::TRAILER_ATTACH);
}

void AttachmentV2::Update() {
    VehicleController* vc = VC.get();
    vehicleHolds_ = vc && vc->trailerAttached();
    // exchange reads and clears the request in one step, so one set by the timer in between is not
    // lost. The trailer may have been released by other means since the request, hence the check
    // of TrailerStatus.
    if (Detach.exchange(false)) {
        if (TrailerStatus) DetachTrailer();
        return;
    }
    // Coupled by the vehicle itself (the T key): the hitch takes the trailer on.
    if (!TrailerStatus && vc && vc->input.trailerAttachDetach)
        if (TrailerCoupling* coupling = vc->attachedTrailer())
            if (auto* trailer = coupling->GetComponentInParent<TrailerV2>()) {
                const CarPlayer* player = GetComponentInParent<CarPlayer>();
                const bool eventRunning = GameEventManager::Instance && GameEventManager::Instance->eventisActive;
                if (player && player->GAME_TYPE == Vardo::GAME_TYPE::MAP && eventRunning)
                    vc->input.trailerAttachDetach = false;
                else
                    Couple(*trailer, false);
            }
}

void AttachmentV2::DetachTrailer() {
    Debug::Log("Detach");
    DetachTimer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
    coupled_ = false;
    if (VC) VC->input.trailerAttachDetach = false;
    TrailerStatus = false;
    Invoke("ActiveCollider", kColliderBack, &AttachmentV2::ActiveCollider);
    if (TrailerV2* trailer = CurrentTrailer.get()) trailer->DetachTrailer();
    CurrentTrailer = nullptr;
    if (GridSetActive::Instance) GridSetActive::Instance->DetachTrailer();
}

void AttachmentV2::ActiveCollider() {
    // A trailer may have been coupled through the vehicle during the 2 s wait; then the trigger
    // stays off.
    if (boxCollider && !TrailerStatus) boxCollider->SetEnabled(true);
}

void AttachmentV2::OnDestroy() {
    DetachTimer.Dispose();
}
