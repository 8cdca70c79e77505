/*
 * Drives a bot through one event: Next takes the car's position and returns an Order with a point
 * to aim for and a speed, or a default Order when there is nowhere to drive. It picks the branch
 * afresh on each call: a running event goes to Course, an open popup to Answer, anything else to
 * ToStart. Subscriptions made in the constructor move step_ to finished or timed out and back to
 * the course on a restart, so step_ is shared between the events and Next.
 */
#include "game/controls/BotEventRun.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/controls/BotApproach.h"
#include "game/events/CheckPoints.h"
#include "game/events/EventTypes.h"
#include "game/events/GUIEventPopup.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/events/StartTrigger.h"

using namespace engine;
using Vardo::GameMode;

namespace {

constexpr float kApproachRadius = 9;
// Slower near the marker so the car stops inside it, and over rocks.
constexpr float kMarkerKmh = 12, kRockKmh = 11, kHillKmh = 24, kRaceKmh = 32;

// Height is left out, so a point above or below the car's origin still counts as reached.
float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The shown, enabled button whose caption reads the text, under root.
GameObject* ButtonShowing(GameObject* root, const std::string& text) {
    // Compares with the caption as shown, so the caller must pass text that is already localized.
    for (UIButton* b : root->GetComponentsInChildren<UIButton>())
        if (b->isEnabled())
            for (UILabel* l : b->gameObject()->GetComponentsInChildren<UILabel>())
                if (l->text() == text) return b->gameObject();
    return nullptr;
}

}  // namespace

BotEventRun::BotEventRun(GameMode kind) : kind_(kind) {
    finished_ = OnFinishTrigger::finishTrigger.Subscribe([this](GameMode m) {
        // The finish of another mode, or one that comes when the bot is not on the course, changes
        // nothing.
        if (m == kind_ && step_ == Step::Course) Say(Step::Finished);
    });
    timedOut_ = GameEventManager::onGameOver.Subscribe([this] {
        if (step_ == Step::Course) Say(Step::TimedOut);
    });
    // A restart from the result or the time-out panel: the course again.
    restarted_ = GameEventManager::onRestart.Subscribe([this] {
        if (step_ == Step::Finished || step_ == Step::TimedOut) Say(Step::Course);
    });
}

const char* BotEventRun::StepName(Step s) {
    switch (s) {
        case Step::ToStart:
            return "to the start";
        case Step::Question:
            return "asked to start";
        case Step::Course:
            return "on the course";
        case Step::Finished:
            return "finished";
        case Step::TimedOut:
            return "timed out";
    }
    return "?";
}

void BotEventRun::Say(Step s) {
    step_ = s;
    Debug::Log(std::string("bot: event ") + StepName(s));
}

EventTypes* BotEventRun::Event() const {
    return GameEventManager::Instance ? GameEventManager::Instance->GetEvent(kind_) : nullptr;
}

BotEventRun::Order BotEventRun::Next(const Vector3& car, float dt) {
    // An ended run holds here until the restart subscription puts step_ back on the course.
    if (step_ == Step::Finished || step_ == Step::TimedOut) return {};
    EventTypes* event = Event();
    GameEventManager* manager = GameEventManager::Instance.get();
    if (!event || !manager) return {};
    // Tested before the popup, so a popup that opens during the run is not answered here.
    if (manager->eventisActive && manager->gameMode == kind_) {
        if (step_ != Step::Course) Say(Step::Course);
        return Course(*event, car);
    }
    GUIEventPopup* popup = GUIEventPopup::Instance.get();
    if (popup && popup->Body && popup->Body->activeInHierarchy()) {
        // Only the first call that sees the popup resets the reading time; resetting it on every
        // call would keep Answer from ever tapping.
        if (step_ != Step::Question) {
            Say(Step::Question);
            reading_ = 0;
        }
        Answer(dt);
        return {};
    }
    // The popup closed without the event starting, as after a cancel, so the bot drives on towards
    // the marker.
    if (step_ == Step::Question) step_ = Step::ToStart;
    return ToStart(*event, car);
}

void BotEventRun::Answer(float dt) {
    reading_ += dt;
    // Lets the popup stand for kReadSeconds before a tap. A tap starts the count again, so a popup
    // that stays open is tapped once more after the same wait; if no button matches, the count
    // stands and the next call looks again.
    if (reading_ < kReadSeconds) return;
    EventTypes* event = Event();
    auto* marker = event && event->start ? event->start->GetComponentInChildren<OnStartTrigger>() : nullptr;
    // Asked about another event on the way: not this one.
    const bool ours = marker && marker->activeMessageBox;
    const std::string caption = Localization::Get(ours ? "START_EVENT" : "CANCEL");
    if (GameObject* button = ButtonShowing(GUIEventPopup::Instance->Body.get(), caption)) {
        Debug::Log("bot: tapping \"" + caption + "\"");
        UICamera::Tap(button);
        reading_ = 0;
    }
}

BotEventRun::Order BotEventRun::ToStart(EventTypes& event, const Vector3& car) {
    if (auto* approach = event.GetComponent<BotApproach>()) {
        const auto& points = approach->waypoints;
        // approach_ only goes forward, so a point once passed is not driven back to. One call can
        // pass several: with the next two points 5 and 8 away, both lie within the radius of 9.
        while (approach_ < int(points.size()) && Flat(car, points[std::size_t(approach_)]) < kApproachRadius)
            ++approach_;
        if (approach_ < int(points.size())) return {false, points[std::size_t(approach_)], kRaceKmh};
    }
    // Comes into play when the event has no approach or its points are used up.
    auto* marker = event.start ? event.start->GetComponentInChildren<OnStartTrigger>() : nullptr;
    if (!marker) return {};
    const Vector3 at = marker->transform()->position();
    return {false, at, Flat(car, at) < 25 ? kMarkerKmh : kRaceKmh};
}

// The point past a gate lies along the gate's forward axis, so gates must face the way of travel;
// one turned round would put the aim back on the near side.
BotEventRun::Order BotEventRun::Through(const Transform& gate, const Vector3& car, float kmh) const {
    Vector3 at = gate.position();
    // Close to the gate, aim past it so the car drives through rather than at its centre.
    if (Flat(car, at) < kThroughDistance) at = at + gate.forward() * kThroughAim;
    return {false, at, kmh};
}

BotEventRun::Order BotEventRun::Course(EventTypes& event, const Vector3& car) {
    const float kmh = kind_ == GameMode::ROCKCLIMBING   ? kRockKmh
                      : kind_ == GameMode::HILLCLIMBING ? kHillKmh
                                                        : kRaceKmh;
    // Goals are tried in driving order: the start gate while its start flag is set, then the due
    // checkpoint, then the finish.
    if (event.timeStart)
        if (auto* gate = event.timeStart->GetComponent<StartTrigger>(); gate && gate->start)
            return Through(*gate->transform(), car, kmh);
    if (CheckPoints* list = event.checkPointList()) {
        // Checkpoint 0 is asked only for the current index. An empty list, or an index with no
        // checkpoint behind it, falls through to the finish.
        const CheckPoint* any = list->At(0);
        if (CheckPoint* due = any ? list->At(any->currentCheckIndex) : nullptr)
            return Through(*due->transform(), car, kmh);
    }
    if (OnFinishTrigger* finish = event.finishTrigger()) return Through(*finish->transform(), car, kmh);
    return {};
}
