#include "game/hauling/TrailerV2.h"

#include "engine/core/Engine.h"
#include "engine/physics/Joint.h"
#include "game/flow/CarPlayer.h"

void TrailerV2::OnAttach() {
    if (rigibody) rigibody->SetIsKinematic(false);
    if (car)
        if (auto* player = car->GetComponent<CarPlayer>()) player->SetRespawnPosition();
    if (TargetStation) TargetStation->SetActive(true);
}

void TrailerV2::DetachTrailer() {
    if (TargetStation) TargetStation->SetActive(false);
    if (auto* joint = GetComponent<engine::ConfigurableJoint>()) engine::Destroy(joint);
    if (rigibody) rigibody->SetIsKinematic(true);
    VC = nullptr;
}
