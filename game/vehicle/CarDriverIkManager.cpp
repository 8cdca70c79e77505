/*
 * Seats a driver figure in the car, then moves it and its IK targets with the gear shifts and
 * steering. Enabling schedules the spawn, which also fetches the vehicle controller; until then
 * Update does nothing. CarDriverIk reads the moved targets in the animator's IK pass.
 */
#include "game/vehicle/CarDriverIkManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/vehicle/DiverNode.h"
#include "game/vehicle/WheelIk.h"

using namespace engine;

void CarDriverIkManager::OnEnable() { Invoke("CharcterSpawn", 0.25f, &CarDriverIkManager::CharcterSpawn); }

std::string CarDriverIkManager::GetCharacterName() const {
    return PlayerPrefs::GetString(kCharacterKey, DefaultChacterName);
}

void CarDriverIkManager::CharcterSpawn() {
    // Fetched before the early return, so Update gets its controller even when no figure is
    // spawned.
    vc = GetComponent<VehicleController>();
    // Enabled again: the driver already sits there.
    if (charcter || !diverNode || !diverNode->playerSpwanPoint) return;
    const std::string name = GetCharacterName();
    const Template* t = Resources::Load(kTemplatePrefix + name);
    if (!t && name != DefaultChacterName) {
        Debug::LogWarning("No driver figure " + kTemplatePrefix + name + "; seating " + DefaultChacterName);
        t = Resources::Load(kTemplatePrefix + DefaultChacterName);
    }
    if (!t) {
        Debug::LogError("No driver figure " + kTemplatePrefix + DefaultChacterName);
        return;
    }
    Transform* seat = diverNode->playerSpwanPoint.get();
    // The seat becomes the parent, so the turn set in CharacterRotation is relative to it.
    charcter = Instantiate(*t, seat->position(), seat->rotation(), seat);
}

bool CarDriverIkManager::IsGarageCar() const {
    const CustomInput* input = GetComponent<CustomInput>();
    return input && input->isGarage;
}

void CarDriverIkManager::Update() {
    if (!vc || IsGarageCar()) return;
    Gear(vc->transmission.shifting());
    // The steering the car takes, whichever control drives it.
    const float h = vc->input.horizontal;
    CharacterRotation(h);
    ArmPosition(h);
}

// The hand heads for the gear target during a shift and for its wheel target otherwise; with no
// goal it stays put. gearTime is the share of the remaining way covered per call, not a duration:
// at 0.1 the hand has gone 10% after one call and 19% after two.
void CarDriverIkManager::Gear(bool shifting) {
    if (!wheelIk || !wheelIk->rHand) return;
    Transform* goal = shifting ? (diverNode ? diverNode->gearTarget.get() : nullptr) : wheelIk->rHandTarget.get();
    if (!goal) return;
    Transform* hand = wheelIk->rHand.get();
    hand->SetPositionAndRotation(Vector3::Lerp(hand->position(), goal->position(), gearTime),
                                 Quaternion::Slerp(hand->rotation(), goal->rotation(), gearTime));
}

void CarDriverIkManager::CharacterRotation(float value) {
    if (!charcter) return;
    Transform* t = charcter->transform();
    Vector3 e = t->localEulerAngles();
    // Only the y angle is replaced. With bodyAngle 10 and steering at -0.5 it becomes -5 degrees.
    t->SetLocalEulerAngles({e.x, bodyAngle * value, e.z});
}

// The elbows move in opposite directions, and their local y is set outright, not added to. With
// armHeight 0.1 and steering at 0.5, the left goes to 0.05 and the right to -0.05; with no
// steering both sit at 0.
void CarDriverIkManager::ArmPosition(float value) {
    if (!diverNode) return;
    if (Transform* l = diverNode->lElbow.get()) {
        Vector3 p = l->localPosition();
        l->SetLocalPosition({p.x, armHeight * value, p.z});
    }
    if (Transform* r = diverNode->rElbow.get()) {
        Vector3 p = r->localPosition();
        r->SetLocalPosition({p.x, -armHeight * value, p.z});
    }
}
