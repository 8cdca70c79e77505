#pragma once
// The in-scene loading overlay over car swaps and page changes: a "00".."99" counter that always
// runs for about 1.33 s, then hides itself.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class GUiLoading : public engine::Component {
  public:
    static constexpr float kFillPerSecond = 0.75f;

    engine::Ref<engine::UILabel> lb;
    engine::Ref<engine::GameObject> body;
    bool en = false;
    float loadedVal = 0;
    static inline engine::Ref<GUiLoading> Instance;

    void Awake() override { Instance = this; }
    void Update() override;
    void OpenLoading();
};
