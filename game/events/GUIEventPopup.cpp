/*
 * Fills the start question with the offered event's details and carries out the player's answer.
 * OnShowPopup has the data view describe the event's kind before the body appears and its tween
 * plays. The click handlers then run the action stored for that answer and close the body. Text
 * and numbers come from the localization table and the manager's currently offered event, not from
 * the object passed in, which supplies only the kind.
 */
#include "game/events/GUIEventPopup.h"

#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/events/EventModes.h"
#include "game/events/EventTypes.h"
#include "game/events/EventUI.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnStartTrigger.h"

using namespace engine;
using eventui::Show;
using eventui::Text;
using Vardo::GameMode;

void GUIEventDataView::SetViewType(GameMode gameMode) {
    // One view serves all three kinds, so the pictures and titles of the previous question are
    // cleared before the right pair is shown.
    for (auto* g : {&RC_Texture, &HC_Texture, &R_Texture, &RC_Title, &HC_Title, &R_Title}) Show(*g, false);
    const std::string* key = nullptr;
    switch (gameMode) {
        case GameMode::HILLCLIMBING:
            key = &KEY_HC;
            Show(HC_Texture, true);
            Show(HC_Title, true);
            break;
        case GameMode::RACING:
            key = &KEY_R;
            Show(R_Texture, true);
            Show(R_Title, true);
            break;
        case GameMode::ROCKCLIMBING:
            key = &KEY_RC;
            Show(RC_Texture, true);
            Show(RC_Title, true);
            break;
    }
    // Still null when the mode is none of the three kinds; the labels then keep their text.
    if (!key) return;
    Text(LBEventInfo, Localization::Get(*key));
    GameEventManager* manager = GameEventManager::Instance.get();
    if (!manager) return;
    // Reads as position and count: the third of seven events shows "3/7".
    Text(EventNoLB, manager->GetIndex(gameMode));
    if (EventMode* mode = manager->GetEventMode(gameMode)) {
        Text(LBTimeOut, std::to_string(mode->timeLimit));
        Text(LBMaxCoin, NumberFormat::General(mode->starMultiplier));
    }
}

// With both actions empty a click still plays its sound and closes the body, but no answer is
// carried out.
void GUIEventPopup::Reset() {
    OnStartEvent_Action = nullptr;
    OnCancelEvent_Action = nullptr;
}

void GUIEventPopup::OnShowPopup(GameObject* eventParent) {
    EventTypes* event = eventParent ? eventParent->GetComponent<EventTypes>() : nullptr;
    if (event && gUIEventDataView) gUIEventDataView->SetViewType(event->gameMode);
    Show(Body, true);
    if (BodyTa) {
        // Rewound first, so the opening animation runs from its beginning at each showing.
        BodyTa->ResetToBeginning();
        BodyTa->PlayForward();
    }
}

void GUIEventPopup::OnClickStartEvent() {
    eventui::ButtonSound();
    // The answer may ask a new question; run the one given for this one.
    if (EventPopup_Action act = OnStartEvent_Action) act();
    Show(Body, false);
}

void GUIEventPopup::OnClickCancelEvent() {
    eventui::ButtonSound();
    if (EventPopup_Action act = OnCancelEvent_Action) act();
    // Raised on cancel only, after the cancel action has run; the start answer does not send it.
    OnStartTrigger::On_EventPanelActive.Raise(true);
    Show(Body, false);
}
