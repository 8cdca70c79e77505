#include "game/hauling/TrailerV2.h"

#include "engine/core/Engine.h"
#include "engine/physics/Joint.h"
#include "game/hauling/Atachment.h"

void TrailerV2::OnAttach() {
    if (rigibody) rigibody->SetIsKinematic(false);
    // The player car follows the coupling event and keeps this place as its respawn point.
    if (car) Atachment::trailerActtachDetach.Raise(true);
    if (TargetStation) TargetStation->SetActive(true);
}

void TrailerV2::DetachTrailer() {
    if (TargetStation) TargetStation->SetActive(false);
    if (auto* joint = GetComponent<engine::ConfigurableJoint>()) engine::Destroy(joint);
    if (rigibody) rigibody->SetIsKinematic(true);
    VC = nullptr;
}
