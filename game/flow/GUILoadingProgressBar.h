#pragma once
// The loading overlay that SceneLoader::Init puts over a scene: a bar that fills in about 1.33 s,
// then a blinking continue button that lets the held scene activate.
#include <memory>
#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/flow/GUILoadingSlider.h"

class GUILoadingProgressBar : public engine::Component {
  public:
    static constexpr float kFillPerSecond = 0.75f;

    engine::Ref<GUILoadingSlider> slider;
    engine::Ref<engine::GameObject> thumpObj;
    engine::Ref<engine::GameObject> loadingLB;
    engine::Ref<engine::GameObject> contunieButton;
    engine::Ref<engine::GameObject> continueBlink;
    std::shared_ptr<engine::AsyncOperation> async;
    bool isEn = false;
    bool blinkStart = false;

    void Update() override;

    // Holds the given load's activation and starts the bar.
    void OpenScene(std::shared_ptr<engine::AsyncOperation> asyncOperation);
    // Starts the bar and, a frame later, loads the scene with its activation held.
    void OpenScene(const std::string& scaneName);
    void ClickContinue();
    void Blink();

  private:
    engine::Routine LoadHeld(std::string sceneName);
};
