#pragma once
// A trailer of the station variant. It stands frozen until a car couples it; then it moves behind the
// car, shows its delivery station (chosen on its first coupling, preferably far away) and, driven into
// that station, is released there and pays its bonus. It carries one of its cargo types, which sets its
// mass and drag. A coupled trailer follows the car through respawns: its place is stored with the
// car's safe position and restored with the car.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

class AttachmentV2;

class TrailerV2 : public engine::Component {
  public:
    static inline const char* kPositionKey = "Trailer";
    // After a respawn the trailer stays frozen this long, as the car does.
    static constexpr float kRespawnRelease = 0.4f;

    struct CargoType {
        engine::Ref<engine::GameObject> CargoObject;
        int mass = 0;
        float drag = 0;
    };

    // The attachment holding it, or none.
    engine::Ref<AttachmentV2> VC;
    std::vector<CargoType> cargos;
    engine::Ref<engine::GameObject> TargetStation;
    engine::Ref<engine::Rigidbody> rigibody;
    engine::Ref<engine::GameObject> car;
    // Metres from the trailer to its station when the station was chosen.
    float StationDistance = 0;
    // The cargo it carries (an index into cargos).
    int cargoIndex = 0;

    void OnEnable() override;
    void Start() override;

    // Moving again behind the car: the body is dynamic, the car keeps this place as its respawn point and
    // the target station shows (chosen now when it has none).
    void OnAttach();
    // Frozen where it stands: the target station hides (it stays the target), the coupling joint goes,
    // the body is kinematic and the attachment is forgotten.
    void DetachTrailer();
    // Delivered: the station hides and is forgotten, the trailer is released and the bonus paid.
    void OnEnterStation();
    // Back at the place stored with the car's last safe position.
    void Respawn();
    void SavePosition();
    void isKinematic();
};

// A cargo index for a list of count cargo types (or stations): uniform over all of them.
int PickIndex(int count);
