#pragma once
// The garage's engine power line: the loaded car's power over engine speed drawn into a square texture
// shown by a texture widget, two pixels thick. With a full scale the line stands at the car's power
// (with its boost) over that scale, so an engine or boost upgrade lifts it; without one the curve is
// drawn as it is, 0..1.
#include <memory>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Texture2D;
class UITexture;
}  // namespace engine

class DrawPowerGraph : public engine::Component {
  public:
    engine::Ref<engine::UITexture> SourceTextureUI;
    std::shared_ptr<engine::Texture2D> WriteTexture;
    engine::Color DrawColor{0.95f, 0.6f, 0.1f, 1};
    engine::Color BackColor{0, 0, 0, 0};
    float textSize = 256;
    // kW at the top of the graph; 0 draws the normalised curve.
    float fullScale = 0;

    void OnEnable() override;
    void OnDisable() override { ready_.Disconnect(); }

    void Clean();
    // Values of curve x scale outside 0..1 draw nothing in their column.
    void DrawGraph(const engine::AnimationCurve& curve, float scale = 1);
    // The loaded car's line, drawn again.
    void Redraw(engine::GameObject* car);

  private:
    int Size() const;
    engine::ScopedConnection ready_;
};
