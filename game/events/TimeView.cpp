/*
 * Shows the seconds it is given through WriteTime and hides them when the event is interrupted. It
 * keeps no time of its own, so after a Hide the display stays off until the next WriteTime with a
 * value other than 0.
 */
#include "game/events/TimeView.h"

#include <string>

#include "engine/ui/Widgets.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"

using namespace engine;

void TimeView::Awake() {
    Instance = this;
    // A label given in the scene gives way to the one on the view's own object.
    if (timeViewLb)
        if (auto* own = GetComponent<UILabel>()) timeViewLb = own;
}

void TimeView::OnEnable() {
    Listen(OnStartTrigger::startTrigger, [this](Vardo::GameMode) { Hide(); });
    Listen(OnFinishTrigger::finishTrigger, [this](Vardo::GameMode) { Hide(); });
    Listen(GameEventManager::onPause, [this] { Hide(); });
    Listen(GameEventManager::onSetting, [this] { Hide(); });
    Listen(GameEventManager::onRestart, [this] { Hide(); });
    Listen(GameEventManager::onExit, [this] { Hide(); });
}

void TimeView::Hide() {
    if (icon) icon->SetActive(false);
    // The label may sit on the view's own object, and then this switches the view off too; a
    // direct call to WriteTime switches it on again.
    if (timeViewLb) timeViewLb->gameObject()->SetActive(false);
}

void TimeView::WriteTime(int time) {
    if (time == 0) {
        Hide();
        return;
    }
    if (icon) icon->SetActive(true);
    if (!timeViewLb) return;
    timeViewLb->gameObject()->SetActive(true);
    timeViewLb->SetText(std::to_string(time));
}
