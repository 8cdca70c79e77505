#pragma once
// The projector stamp: a projector in front of the body previews the chosen decal; two handles resize
// and turn it, a mirrored second projector can repeat each stamp on the other side, and the paint
// button stamps into the body's decal layer. The layer can be exported as a picture named after the car.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/Widgets.h"

class BrushSprite;

class CarDecalsV2 : public engine::Component {
  public:
    static inline engine::Ref<CarDecalsV2> Instance;
    static constexpr float kSizeLimit = 2;
    static constexpr float kStampScale = 3.3f;
    static constexpr std::uint8_t kPreviewAlpha = 184;
    static constexpr int kExportSize = 1024;

    std::shared_ptr<engine::Texture2D> NullTexture;
    engine::Ref<engine::Projector> prj;
    engine::MaterialPtr ProjectorMaterial;
    engine::Ref<engine::GameObject> ProjectorObj, MirrorProjectorObj;
    engine::MaterialPtr MirrorProjectorMaterial;
    engine::Ref<engine::GameObject> ColorButton;
    engine::Color32 defaultColor{255, 255, 255, 255};
    engine::Ref<BrushSprite> defaultBrushSprite;
    engine::Ref<BrushSprite> ActivedBrush;
    engine::Ref<engine::GameObject> PaintTarget;
    std::shared_ptr<engine::Texture2D> brushTexture;
    bool isMirror = false;
    bool isMirrorDesign = false;
    engine::Color32 activeColor{255, 255, 255, 255};
    bool enColor = false;
    std::string ShaderPropertyName = "_2Decal";

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void Start() override;

    void SetBrushColor(const engine::Color32& c);
    void TogleMirrorDesign(bool on);
    void OnTogleMirror(bool on);
    void SetSize(float delta);
    void SetRotate(float delta);
    // Stamps once, or twice in mirror design; returns the stamps made.
    int Paint();
    void NewPaint();
    // Writes the decal layer as <data folder>/<car name>.png; false when that fails (nothing else changes).
    bool SaveExitTexture();
    static std::shared_ptr<engine::Texture2D> ToMirror(const engine::Texture2D& texture);
    static std::shared_ptr<engine::Texture2D> toTexture2D(engine::RenderTexture& renderTexture);

  private:
    void OnBrush(BrushSprite* brush);
    void ShowPictures();
    std::shared_ptr<engine::Texture2D> mirrored_;
};

// The mirror-side projector: the main one reflected across the x = 0 plane, every frame: the world's, or
// that of MirrorFrame (the car as it stands) when one is given.
class ProjectorMinor : public engine::Component {
  public:
    engine::Ref<engine::Transform> TargetProjector;
    engine::Ref<engine::Transform> MirrorFrame;
    void Update() override;
};

class PaintButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UIWidget> rect;
    engine::Color normColor = engine::Color::white();
    void Start() override;
    void OnClick() override;
};

class MirrorDesignTogleButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UIWidget> togleSprite;
    bool isMirror = false;
    void OnEnable() override;
    void OnClick() override;
};

// The two handles: dragged up or down from where the drag began, they resize or turn the projector.
class CursorHandle : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Color color = engine::Color::white();
    void Start() override;
    void OnDragStart() override;
    void OnDrag(engine::Vector2 delta) override;
    void OnDragEnd() override;

  protected:
    virtual void Apply(float verticalSinceStart) = 0;

  private:
    engine::UIWidget* Widget() const;
    float dragged_ = 0;
};

class ResizeCursor : public CursorHandle {
  protected:
    void Apply(float verticalSinceStart) override;
};

class RotateCursor : public CursorHandle {
  protected:
    void Apply(float verticalSinceStart) override;
};
