#pragma once
// The HUD's detach button: shown while a station trailer is coupled, it releases the trailer and hides
// itself a quarter of a second later; the HUD's button row closes up around it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class UIGrid;
}
class AttachmentV2;

class GridSetActive : public engine::Component {
  public:
    static constexpr float kHideDelay = 0.25f;
    static inline engine::Ref<GridSetActive> Instance;

    engine::Ref<engine::GameObject> atachmentButton;
    engine::Ref<engine::UIGrid> Grid;
    engine::Ref<AttachmentV2> attachmentV2;

    void Awake() override { Instance = this; }
    void Start() override;

    void SetAttachment(AttachmentV2* attachment);
    void DetachTrailer();
    void ClickDetachTrailer();

  private:
    void Reposition();
};
