#pragma once
// A map's tutorial: a panel that pages through pictures with back and next buttons. It opens by itself
// the first time the player enters that map on this installation (remembered in the store per map),
// and again from the tutorial button.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"

class Tutorial : public engine::Component {
  public:
    // Followed by the map's number in decimal; 1 once that map's tutorial has opened by itself.
    static inline const std::string kShownKeyPrefix = "XC63NKLDF8935HIGERNMVSDFY8";
    static std::string ShownKey(int mapNo) { return kShownKeyPrefix + std::to_string(mapNo); }

    static inline engine::Ref<Tutorial> Instance;

    int mapNo = 0;
    engine::Ref<engine::GameObject> BodyPanel;
    engine::Ref<engine::UITexture> ViewPanel;
    std::vector<std::shared_ptr<engine::Texture>> PageImages;
    int pageIndex = 0;
    engine::Ref<engine::GameObject> NextButton, BackButton;

    void Awake() override { Instance = this; }
    void Start() override;

    void OpenPanel();
    void NextClick();
    void BackClick();
    void CloseTutorial();

  private:
    void ShowPage();
    void FixButtons();
};

class TutorialButton : public engine::Component {
  public:
    void OnClick();
};
