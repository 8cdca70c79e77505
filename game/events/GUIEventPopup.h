#pragma once
// The start question of an event: what the offered event of the kind is (its title, picture,
// description, number, time limit and coins), with a start and a cancel button. The start marker
// hands in what each answer does.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
class UITweener;
}  // namespace engine

class GUIEventDataView : public engine::Component {
  public:
    engine::Ref<engine::UILabel> LBMaxCoin, LBTimeOut, LBEventInfo;
    std::string KEY_HC = "EVENT_HILLCLIMBING_INFO", KEY_RC = "EVENT_ROCKCLIMBING_INFO",
                KEY_R = "EVENT_RACING_INFO";
    engine::Ref<engine::GameObject> RC_Texture, HC_Texture, R_Texture, RC_Title, HC_Title, R_Title;
    engine::Ref<engine::UILabel> EventNoLB;

    // Describes the offered event of the kind.
    void SetViewType(Vardo::GameMode gameMode);
};

class GUIEventPopup : public engine::Component {
  public:
    using EventPopup_Action = std::function<void()>;

    EventPopup_Action OnStartEvent_Action, OnCancelEvent_Action;
    engine::Ref<engine::GameObject> Body;
    engine::Ref<engine::UITweener> BodyTa;
    engine::Ref<GUIEventDataView> gUIEventDataView;
    static inline engine::Ref<GUIEventPopup> Instance;

    void Awake() override { Instance = this; }

    // Forgets the answers of an earlier question.
    void Reset();
    void OnShowPopup(engine::GameObject* eventParent);
    void OnClickStartEvent();
    void OnClickCancelEvent();
};
