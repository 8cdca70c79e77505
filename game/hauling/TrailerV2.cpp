/*
 * Switches a trailer between standing frozen and being towed, with VC and the body's kinematic
 * flag as the shared state. OnAttach frees the body and reserves a station, and OnEnterStation
 * hands the release to the attachment in VC. The car's respawn and position events, heard from
 * OnEnable on, have an effect only while VC is set.
 */
#include "game/hauling/TrailerV2.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Joint.h"
#include "game/data/DB.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/Atachment.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/TrailerStation.h"

using namespace engine;

int PickIndex(int count) {
    // An empty list also gives 0, so a caller must rule that case out before it indexes.
    return count > 1 ? Random::Range(0, count) : 0;
}

void TrailerV2::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* loaded) { car = loaded; });
    // A car that became ready before this trailer was enabled is taken from the loader, since its
    // event is already past.
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR) car = SceneCarLoader::Instance->LOADED_CAR;
    Listen(CarPlayer::OnRespawn, [this] {
        if (VC) Respawn();
    });
    Listen(CarPlayer::OnSetPos, [this] {
        if (VC) SavePosition();
    });
}

void TrailerV2::Start() {
    for (CargoType& c : cargos)
        if (c.CargoObject) c.CargoObject->SetActive(false);
    if (cargos.empty()) return;
    cargoIndex = PickIndex(int(cargos.size()));
    const CargoType& chosen = cargos[std::size_t(cargoIndex)];
    if (rigibody) {
        rigibody->SetDrag(chosen.drag);
        rigibody->SetMass(float(chosen.mass));
    }
    if (chosen.CargoObject) chosen.CargoObject->SetActive(true);
}

void TrailerV2::OnAttach() {
    if (rigibody) {
        rigibody->SetIsKinematic(false);
        rigibody->WakeUp();
    }
    // The player car follows the coupling event and keeps this place as its respawn point.
    if (car) Atachment::trailerActtachDetach.Raise(true);
    // A trailer uncoupled on the way still has its target, so coupling it again keeps both the
    // station and the distance measured at the first choice.
    if (!TargetStation && TrailerStationList::Instance) {
        GameObject* station = TrailerStationList::Instance->GetTargetPoint(gameObject());
        if (station) {
            TargetStation = station;
            if (auto* s = station->GetComponent<TrailerStation>()) s->Rezerved = true;
            StationDistance = Vector3::Distance(transform()->position(), station->transform()->position());
        }
    }
    if (TargetStation) TargetStation->SetActive(true);
}

void TrailerV2::DetachTrailer() {
    if (TargetStation) TargetStation->SetActive(false);
    if (auto* joint = GetComponent<ConfigurableJoint>()) Destroy(joint);
    if (rigibody) rigibody->SetIsKinematic(true);
    VC = nullptr;
}

void TrailerV2::OnEnterStation() {
    // Forgetting the target makes the next OnAttach choose a new station. StationDistance stays as
    // it was, because the bonus below is worked out from it.
    if (GameObject* station = TargetStation.get()) station->SetActive(false);
    TargetStation = nullptr;
    if (AttachmentV2* hitch = VC.get()) hitch->DetachTrailer();
    if (TrailerBonusPopup::Instance) TrailerBonusPopup::Instance->ShowBonus(StationDistance);
}

void TrailerV2::Respawn() {
    // The body is frozen before it is moved, and the delayed call frees it after kRespawnRelease
    // seconds.
    if (rigibody) rigibody->SetIsKinematic(true);
    Invoke("isKinematic", kRespawnRelease, &TrailerV2::isKinematic);
    const Vardo::Position p = DB::GetPosition(kPositionKey);
    transform()->SetPositionAndRotation(p.pos, Quaternion::Euler(p.rot));
    if (rigibody) {
        rigibody->SetPosition(p.pos);
        rigibody->SetRotation(Quaternion::Euler(p.rot));
    }
}

void TrailerV2::isKinematic() {
    // The trailer may have been uncoupled during the delay; with VC empty it has to stay frozen.
    if (rigibody && VC) rigibody->SetIsKinematic(false);
}

void TrailerV2::SavePosition() {
    DB::SetPosition(Vardo::Position{transform()->position(), transform()->eulerAngles(), Vector3::one()}, kPositionKey);
}
