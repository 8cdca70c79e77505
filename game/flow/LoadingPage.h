#pragma once
// The loader scene: loads SCENES::OPEN_NAME with its activation held behind a bar that fills in about
// 1.33 s, shows the continue button once the scene is 90 % loaded, and activates it on the tap.
#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class LoadingPage : public engine::Component {
  public:
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kFillPerSecond = 0.75f;

    engine::Ref<engine::UIProgressBar> loadingBar;
    engine::Ref<engine::UILabel> lbLoadingInfo;
    engine::Ref<engine::GameObject> ClickItem;
    std::shared_ptr<engine::AsyncOperation> async;
    bool en = false;

    void Start() override;
    void Update() override;
    void StartWait();
    // The continue button.
    void Click_To();
};
