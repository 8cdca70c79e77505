#pragma once
// A trailer of the station variant. Coupling it to the car, its cargo and its delivery station come
// with the trailer attachment and stations; here are the two operations the player car also uses while
// it freezes and unfreezes.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

class AttachmentV2;

class TrailerV2 : public engine::Component {
  public:
    // The attachment holding it, or none.
    engine::Ref<engine::Component> VC;
    engine::Ref<engine::GameObject> TargetStation;
    engine::Ref<engine::Rigidbody> rigibody;
    engine::Ref<engine::GameObject> car;
    float StationDistance = 0;

    // Moving again behind the car: the body is dynamic, the car keeps this place as its respawn point and
    // the target station shows.
    void OnAttach();
    // Frozen where it stands: the target station hides (it stays the target), the coupling joint goes,
    // the body is kinematic and the attachment is forgotten.
    void DetachTrailer();
};
