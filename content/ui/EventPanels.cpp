/*
 * Fits the event layout's panels with their components and connects the buttons to them. Button
 * actions go through shared references that stay empty until the component behind them exists, so
 * a click before that does nothing. The popup, success, game-over and pause components sit on a
 * parent and are given the body below it; the Panels switcher comes last because it takes three of
 * those bodies from them. The driving HUD and the settings panel have to be under the root
 * beforehand if the switcher is to find them.
 */
#include "content/ui/EventPanels.h"

#include <memory>

#include "content/ui/Layouts.h"
#include "engine/core/Transform.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/events/GUIEventPopup.h"
#include "game/events/GameOverPanel.h"
#include "game/events/PausePanel.h"
#include "game/events/SuccessPanelV2.h"
#include "game/events/TimeView.h"
#include "game/garage/Panels.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "event_panels.json";

// A quick fade in, replayed each time the panel opens.
UITweener* FadeIn(GameObject* g, float duration) {
    auto* fade = g->AddComponent<TweenAlpha>();
    fade->from = 0;
    fade->to = 1;
    fade->duration = duration;
    // Off at first, so that building the panel does not start the fade.
    fade->SetEnabled(false);
    return fade;
}

// A short swell as the question opens.
UITweener* PopIn(GameObject* g) {
    auto* pop = g->AddComponent<TweenScale>();
    // Grows from 85 percent: a card 400 wide opens at 340 and reaches full size after 0.18
    // seconds, fast at first and slowing towards the end.
    pop->from = {0.85f, 0.85f, 1};
    pop->to = {1, 1, 1};
    pop->duration = 0.18f;
    pop->method = UITweener::Method::EaseOut;
    pop->SetEnabled(false);
    return pop;
}

}  // namespace

void EventPanels(GameObject* uiRoot) {
    auto panels = std::make_shared<Ref<Panels>>();
    auto popup = std::make_shared<Ref<GUIEventPopup>>();
    auto success = std::make_shared<Ref<SuccessPanelV2>>();
    // One helper for three component types: holder is copied into the action, and call is a
    // pointer to a method without arguments.
    auto on = [](auto holder, auto call) {
        return [holder, call] {
            if (*holder) ((*holder).get()->*call)();
        };
    };
    const UIActions actions{{"StartEvent", on(popup, &GUIEventPopup::OnClickStartEvent)},
                            {"CancelEvent", on(popup, &GUIEventPopup::OnClickCancelEvent)},
                            {"Ad", on(success, &SuccessPanelV2::AdClick)},
                            {"NextLevel", on(panels, &Panels::NextLevelButton)},
                            {"SuccessRestart", on(panels, &Panels::SuccessRestart)},
                            {"Restart", on(panels, &Panels::RestartButton)},
                            {"Continue", on(panels, &Panels::ContinueButton)},
                            {"ExitEvent", on(panels, &Panels::EventExit)},
                            {"MainMenu", on(panels, &Panels::MainButton)}};
    // Read before Build, so a broken file leaves the root untouched.
    const UILayout layout = ui::ReadLayout(kFile);
    layout.Build(uiRoot, actions);
    auto find = [&](const std::string& path) { return UIFind(uiRoot, path, layout.file()); };
    auto label = [&](const std::string& path) { return UIFind<UILabel>(uiRoot, path, layout.file()); };

    auto* time = find("EventTime")->AddComponent<TimeView>();
    time->timeViewLb = label("EventTime/Label");
    time->icon = find("EventTime/Icon");

    *popup = find("EventPopup")->AddComponent<GUIEventPopup>();
    GUIEventPopup* p = popup->get();
    p->Body = find("EventPopup/Body");
    // The swell is on the card, so anything else under the body keeps its size.
    p->BodyTa = PopIn(find("EventPopup/Body/Card"));
    auto* view = find("EventPopup/Body/Card")->AddComponent<GUIEventDataView>();
    const std::string card = "EventPopup/Body/Card/";
    view->LBMaxCoin = label(card + "MaxCoin");
    view->LBTimeOut = label(card + "TimeOut");
    view->LBEventInfo = label(card + "Info");
    view->EventNoLB = label(card + "EventNo");
    view->HC_Texture = find(card + "HC_Texture");
    view->RC_Texture = find(card + "RC_Texture");
    view->R_Texture = find(card + "R_Texture");
    view->HC_Title = find(card + "HC_Title");
    view->RC_Title = find(card + "RC_Title");
    view->R_Title = find(card + "R_Title");
    p->gUIEventDataView = view;

    *success = find("Success")->AddComponent<SuccessPanelV2>();
    SuccessPanelV2* s = success->get();
    const std::string body = "Success/Body/";
    s->Body = find("Success/Body");
    // The tween goes on the body itself, so Body has to be set first.
    s->TAlpha = FadeIn(s->Body.get(), 0.35f);
    s->adButton = find(body + "Ad");
    s->HC_Icon = find(body + "HC_Icon");
    s->RC_Icon = find(body + "RC_Icon");
    s->R_Icon = find(body + "R_Icon");
    s->HC_Title = find(body + "HC_Title");
    s->RC_Title = find(body + "RC_Title");
    s->R_Title = find(body + "R_Title");
    // Added in order, so index 0 is Star1 and index 2 is Star3.
    for (const char* star : {"Stars/Star1", "Stars/Star2", "Stars/Star3"}) s->Stars.emplace_back(find(body + star));
    s->TimeLB = label(body + "Rows/Time");
    s->EventPriceLB = label(body + "Rows/Reward");
    s->DamagePriceLB = label(body + "Rows/Damage");
    s->TotalPriceLB = label(body + "Rows/Total");
    s->CarBonusLB = label(body + "Rows/CarBonus");
    s->EventNoLB = label(body + "EventNo");

    auto* gameOver = find("GameOver")->AddComponent<GameOverPanel>();
    gameOver->gameoverPanel = find("GameOver/Panel");
    FadeIn(gameOver->gameoverPanel.get(), 0.5f);

    auto* pause = find("Pause")->AddComponent<PausePanel>();
    pause->pausePanelObject = find("Pause/Panel");
    pause->EventButton = find("Pause/Panel/Buttons/ExitEvent");
    // The grid sits on the parent of the buttons, ExitEvent among them, so hiding or showing that
    // one concerns its layout too.
    pause->uiGrid = UIFind<UIGrid>(uiRoot, "Pause/Panel/Buttons", layout.file());

    *panels = AddUIChild(uiRoot, "Panels")->AddComponent<Panels>();
    Panels* switcher = panels->get();
    // The same objects the three components hold, so both sides switch one panel.
    switcher->successPanel = s->Body;
    switcher->gameoverPanel = gameOver->gameoverPanel;
    switcher->pausePanel = pause->pausePanelObject;
    // These three come from other builders, and a missing one leaves its field as it is.
    // DrivingHud makes InputPanel and HudButtons, so it has to run on this root first.
    if (Transform* settings = uiRoot->transform()->Find("MiniSetting")) switcher->minisettingPanel = settings->gameObject();
    // The driving HUD's parts the fuel menu takes the place of.
    if (Transform* input = uiRoot->transform()->Find("InputPanel")) switcher->InputPanel = input->gameObject();
    if (Transform* bar = uiRoot->transform()->Find("HudButtons")) switcher->ButtonsPanel = bar->gameObject();
}

}  // namespace content
