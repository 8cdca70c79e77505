#pragma once
// The decal editor: pick a decal from six categories, tint, scale and turn it, mirror it, and shoot it
// onto the body from the free decal camera. A shot is painted into the body's paint layer at once (and
// kept); only clearing takes decals away.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/Widgets.h"
#include "game/data/Vardo.h"

namespace engine {
class Collider;
class Rigidbody;
class Texture2D;
}  // namespace engine

class PaintV2DecalBodyConnect;

// One decal button.
class BrushSprite : public engine::Component, public engine::UIEventHandler {
  public:
    static inline engine::Event<void(BrushSprite*)> OnClickBrush;
    static constexpr float kClickDelay = 0.25f;

    engine::Ref<engine::UISprite> rectSprite;
    std::shared_ptr<engine::Texture2D> brushTexture;
    bool isColor = false;
    bool isMirror = true;
    engine::Color normColor = engine::Color::white();

    void OnEnable() override;
    void OnClick() override;
};

// The decal tools on each car template.
class PaintV2DecalBodyConnect : public engine::Component {
  public:
    engine::Ref<engine::Collider> meshCollider, boxCollider;
    engine::Ref<engine::Rigidbody> carRigid;
    engine::Ref<engine::GameObject> closedColliders;
    engine::Ref<engine::GameObject> PaintObj, MirrorObj;
    std::string ShaderPropertyName = "_2Decal";
    engine::Ref<BrushSprite> LastBrush;

    void OnEnable() override;
    void OpenDecalMode();
    void OpenNormMode();
    void SetDecalColor(const engine::Color32& color);
    void SetDecalSize(float size);
    void SetDecalAngle(float angle);
    void SetMirror(bool on);
    void ClearSave();

    engine::DecalPainter* Painter() const;
    engine::DecalPainter* MirrorPainter() const;
    engine::PaintableTexture* Paintable() const;

  private:
    void OnBrush(BrushSprite* brush);
};

// The editor itself, on the decal page.
class PaintV2Control : public engine::Component {
  public:
    static inline engine::Ref<PaintV2Control> PAINT;

    engine::Ref<engine::Camera> ShootCamera;
    bool ShootPress = false;
    engine::Ref<engine::UIWidget> ColorSelectRect;
    engine::Ref<engine::GameObject> CarObject;
    // The decal camera's rig, stood at the car whenever the editor opens, so it sees the car as it stands.
    engine::Ref<engine::Transform> CameraRig;

    void Awake() override { PAINT = this; }
    void OnEnable() override;
    void Update() override;

    void OpenDecalPanel();
    void CloseDecalPanel();
    void ClickClear();
    void SetDecalColor(const engine::Color32& color);

    PaintV2DecalBodyConnect* Connector() const;

  private:
    void Bind(engine::GameObject* car);
};

// The category switcher.
class CarDecalsMain : public engine::Component {
  public:
    static inline engine::Ref<CarDecalsMain> Instance;

    engine::Ref<engine::GameObject> BasicGrid, Decals_1_Grid, Decals_2_Grid, FlagsGrid, AnimalsGrid, AlphabetGrid;
    engine::Ref<engine::GameObject> ColorGrid, CustomColorPanel, ColorButton;
    Vardo::DecalButtonType LastButtonType = Vardo::DecalButtonType::BASIC;
    engine::Color LastColor = engine::Color::white();
    engine::Color NonColor = engine::Color::white();

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void ClickColorSelect();
    void CloseColorSelect();
    void ClickDecal(Vardo::DecalButtonType type);

    engine::GameObject* GridOf(Vardo::DecalButtonType type) const;

  private:
    void HideAll();
    void ShowGrid(engine::GameObject* grid);
    void ColorFromButton();
};

// One colour swatch.
class BrushColorItem : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Color32 brushColor{255, 255, 255, 255};
    engine::Ref<engine::UIWidget> ColorSprite;
    engine::Ref<engine::UISprite> rect;
    engine::Color normColor = engine::Color::white();

    void Awake() override;
    void OnClick() override;
};

// The custom colour maker.
class BrushColorSelect : public engine::Component {
  public:
    engine::Ref<engine::UISlider> HSlider, SSlider;
    engine::Ref<engine::UIWidget> ColorView;
    // Makes a new swatch under the given grid (the swatch template).
    std::function<BrushColorItem*(engine::GameObject* grid)> ColorItemPref;
    engine::Ref<engine::GameObject> GridParent;

    void ChangeColor();
    BrushColorItem* AddColor();
    engine::Color CurrentColor() const;
};

class BrushMirrorTogleButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UIWidget> togleSprite;
    bool isMirror = false;

    void OnEnable() override;
    void OnClick() override;
};

// The angle and size sliders: xvalue = minVal + slider x maxVal (maxVal is the span).
class PaintV2AngleSlider : public engine::Component {
  public:
    engine::Ref<engine::UILabel> valLB;
    float minVal = 0, maxVal = 360, xvalue = 0;
    engine::Ref<engine::UISlider> slider;
    // The car's painter takes what the slider shows when the page opens.
    void OnEnable() override { OnChange(); }
    void OnChange();
};

class PaintV2ResizeSlider : public engine::Component {
  public:
    engine::Ref<engine::UILabel> valLB;
    float minVal = 0.1f, maxVal = 0.9f, xvalue = 0.1f;
    engine::Ref<engine::UISlider> slider;
    void OnEnable() override { OnChange(); }
    void OnChange();
};

class PaintV2ShootButton : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kPressTime = 0.25f;
    engine::Ref<engine::UIWidget> widget;
    engine::Color32 pressColor{255, 120, 60, 255}, normColor{255, 255, 255, 255};
    engine::Ref<engine::GameObject> ShootCursor;

    void OnClick() override;
};

// The decal camera: it hangs on a pivot at the car, one finger (or the left button) turns it, two
// fingers (or the wheel) zoom and move it. A drag works it only if it started off the widgets.
class PaintCamera : public engine::Component {
  public:
    bool xRotateInverse = true, yRotateInverse = true, xMoveInverse = true, yMoveInverse = true, zoomInverse = true;
    float ZoomSpeed = 2, ZoomDistance = 3;
    float xRotateSpeed = 12, yRotateSpeed = 12;
    float xMoveSpeed = 0.2f, yMoveSpeed = 0.2f;
    float xMoveLimit = 2, yMoveLimit = 1, zMoveLimit = 2;
    float yRotateLimitMin = -10, yRotateLimitMax = 60;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Transform> center;
    float currentZoom = 0, currentRotateY = 0, currentMoveX = 0, currentMoveY = 0, currentMoveZ = 0;
    bool en = false;
    float xRotateInverse1 = 1, yRotateInverse1 = 1, xMoveInverse1 = 1, yMoveInverse1 = 1, zoomInverse1 = 1;
    engine::Vector2 mouseFirst, mouseLast;

    void OnEnable() override;
    void LateUpdate() override;

    void Rotate(engine::Vector2 delta, float t, float speedScale = 1);
    // Zoom by the change of the pinch: previous distance minus current.
    void Zoom(float difference, float t);
    void Move(engine::Vector2 delta, float t);
};
