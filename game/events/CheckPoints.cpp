/*
 * Runs an event's checkpoints in child order and arms the finish after the last. A car entering
 * the due checkpoint makes it call its parent's CheckPointTrigger, which writes the next due index
 * into every checkpoint and has the passed one change its marker. Each checkpoint keeps its own
 * copy of that index, so the copies have to change together.
 */
#include "game/events/CheckPoints.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/events/EventTypes.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {
// The passing effect goes by itself after this long.
constexpr float kEffectSeconds = 3;
}  // namespace

// A child without a CheckPoint still takes an index and counts towards maxCheckPoint, so the
// sequence would stop at it.
void CheckPoints::Awake() {
    checkPoint.clear();
    Transform* t = transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        GameObject* g = t->GetChild(i)->gameObject();
        checkPoint.emplace_back(g);
        if (auto* cp = g->GetComponent<CheckPoint>()) cp->index = int(i);
    }
    maxCheckPoint = int(checkPoint.size());
}

// Relies on Awake having counted the children, since maxCheckPoint starts at 0.
void CheckPoints::OnEnable() {
    // Without checkpoints the finish counts from the start, of every run (a next level may come
    // round to this event again).
    if (maxCheckPoint == 0) ArmFinish();
}

CheckPoint* CheckPoints::At(int index) const {
    if (index < 0 || index >= int(checkPoint.size()) || !checkPoint[std::size_t(index)]) return nullptr;
    return checkPoint[std::size_t(index)]->GetComponent<CheckPoint>();
}

void CheckPoints::ArmFinish() {
    if (EventTypes* e = EventTypes::Of(gameObject()))
        if (OnFinishTrigger* f = e->finishTrigger()) f->finishBool = true;
}

void CheckPoints::CheckPointTrigger(int index) {
    for (auto& g : checkPoint)
        if (auto* cp = g ? g->GetComponent<CheckPoint>() : nullptr) {
            // Passing index 1 makes 2 due in every copy; -1 gives 0 and matches no checkpoint.
            cp->currentCheckIndex = index + 1;
            if (cp->index == index) cp->Passed();
        }
    if (index + 1 == maxCheckPoint) ArmFinish();
}

void CheckPoints::SetStart(bool status) {
    for (auto& g : checkPoint)
        if (auto* cp = g ? g->GetComponent<CheckPoint>() : nullptr) cp->start = status;
}

void CheckPoint::OnEnable() {
    // Shown for a new run: the first checkpoint is due, whatever the last run left.
    ResetLook();
    Listen(GameEventManager::onRestart, [this] { ResetLook(); });
    Listen(GameEventManager::onExit, [this] { ResetLook(); });
    Listen(GameEventManager::onNextLevel, [this] { ResetLook(); });
}

// Checkpoint 0 uses child 1, so Numbers needs at least index + 2 children; otherwise this is null
// and the look is left alone.
GameObject* CheckPoint::Marker() const {
    if (!Numbers) return nullptr;
    Transform* t = Numbers->transform();
    return std::size_t(index + 1) < t->childCount() ? t->GetChild(std::size_t(index + 1))->gameObject()
                                                    : nullptr;
}

void CheckPoint::Look(bool passed) {
    GameObject* marker = Marker();
    if (!marker) return;
    marker->SetActive(true);
    Transform* t = marker->transform();
    if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(!passed);
    if (t->childCount() > 1) t->GetChild(1)->gameObject()->SetActive(passed);
}

void CheckPoint::ResetLook() {
    currentCheckIndex = 0;
    Look(false);
}

void CheckPoint::Passed() {
    Look(true);
    GameObject* marker = Marker();
    // The effect appears at child 1, the passed look, so a marker without one shows no effect.
    if (!particleTemplate || !marker || marker->transform()->childCount() < 2) return;
    Vector3 at = marker->transform()->GetChild(1)->position();
    Destroy(Instantiate(*particleTemplate, at, Quaternion::identity()), kEffectSeconds);
}

void CheckPoint::OnTriggerEnter(Collider& other) {
    // Once checkpoint 0 is passed the due index is 1, so entering 0 again, or 2 too early, does
    // nothing. This also ignores a second collider of the same car.
    if (!other.CompareTag("Car") || !start || index != currentCheckIndex) return;
    if (auto* list = transform()->parent() ? transform()->parent()->gameObject()->GetComponent<CheckPoints>()
                                           : nullptr)
        list->CheckPointTrigger(index);
    // The pass already counts here; without a loader, a car or a child 0, only the respawn point
    // stays as it was.
    if (!SceneCarLoader::Instance || transform()->childCount() == 0) return;
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR.get();
    if (auto* player = car ? car->GetComponent<CarPlayer>() : nullptr) {
        Transform* place = transform()->GetChild(0);
        player->SetRespawnPosition(place->position(), place->eulerAngles());
    }
}
