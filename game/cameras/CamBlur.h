#pragma once
// The blur hook of the driving cameras that the loading overlays call. The quads are scene content;
// opening and closing the blur changes nothing on screen.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class CamBlur : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> blurQuads;
    static inline engine::Ref<CamBlur> Blur;

    void Awake() override { Blur = this; }
    void OpenBlur() {}
    void CloseBlur() {}
};
