#pragma once
// The widget toolkit's building blocks. Widgets are components on objects under a UIRoot; their local
// units are virtual pixels (the root scales them to the screen), their rectangle is width x height
// around the pivot. Headless, every widget keeps its whole state (text, colour, shown, fill, value)
// for tests and scenarios; the GL backend draws the same data (corners, colour, atlas sprite, texture).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIEvents.h"

namespace engine {

class Transform;
class Camera;

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// (0..1, 0..1) of a pivot: left/bottom 0, right/top 1.
Vector2 PivotOffset(UIPivot p);

// The top of a UI tree. Scales itself so that one local unit is one virtual pixel of a screen
// `manualHeight` pixels high (FixedSize), or one real pixel (Flexible).
class UIRoot : public Component {
public:
    enum class Scaling { Flexible, FixedSize };
    Scaling scalingStyle = Scaling::FixedSize;
    int manualHeight = 720;

    int activeHeight() const;
    void UpdateScale();

    static const std::vector<UIRoot*>& list();
    // The first root of the running scenes, or null.
    static UIRoot* First();

    void Awake() override { UpdateScale(); }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { UpdateScale(); }
};

// Groups widgets; its alpha fades everything below it.
class UIPanel : public Component {
public:
    float alpha = 1;
    int depth = 0;
};

class UIWidget : public Component {
public:
    UIPivot pivot = UIPivot::Center;
    int depth = 0;
    Color color = Color::white();

    int width() const { return width_; }
    int height() const { return height_; }
    // Negative sizes become 0.
    void SetDimensions(int w, int h);
    void SetWidth(int w) { SetDimensions(w, height_); }
    void SetHeight(int h) { SetDimensions(width_, h); }
    Vector2 localSize() const { return {float(width_), float(height_)}; }

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Own alpha times the alpha of every panel above.
    float finalAlpha() const;
    // On an active object, enabled and not fully transparent.
    bool isVisible() const;

    // Corners in the object's local space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> localCorners() const;
    std::array<Vector3, 4> worldCorners() const;
    Vector3 localCenter() const;

    // Box, in relativeTo's space, around every widget at or below content (active ones only unless
    // asked). An empty box at the origin when there are none.
    static Bounds CalculateRelativeWidgetBounds(const Transform* relativeTo, const Transform* content,
                                                bool includeInactive = false);

    // What a scenario reads as this widget's text; labels answer.
    virtual std::optional<std::string> shownText() const { return std::nullopt; }

    // On the renderer's DrawList while enabled and active (see engine/render/DrawList.h).
    void OnEnable() override;
    void OnDisable() override;

protected:
    int width_ = 100, height_ = 100;
};

class UILabel : public UIWidget {
public:
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    enum class Alignment { Automatic, Left, Center, Right, Justified };

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int fontSize = 16;
    std::string font = "DejaVuSans";
    bool applyGradient = false;
    Color gradientTop = Color::white();
    Color gradientBottom{0.7f, 0.7f, 0.7f, 1};
    Overflow overflowMethod = Overflow::ShrinkContent;
    Alignment alignment = Alignment::Automatic;

    std::optional<std::string> shownText() const override { return text_; }

private:
    std::string text_;
};

// A named rectangle of an atlas texture (pixels, origin top-left of the picture), with borders for
// sliced sprites.
struct UISpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
};

// A texture with named sprites; a shared asset. pixelSize is the local units one of its pixels
// covers in a sliced sprite's borders and at its pixel-perfect size (an atlas painted at twice the
// size it shows has 0.5).
class UIAtlas {
public:
    std::string name;
    std::shared_ptr<Texture2D> texture;
    float pixelSize = 1;
    // Makes the texture when it is first asked for, so that runs that never draw never paint it.
    std::function<std::shared_ptr<Texture2D>()> painter;

    // The texture, painted now when it has not been yet.
    const std::shared_ptr<Texture2D>& GetTexture();

    void AddSprite(UISpriteData s) { sprites_[s.name] = std::move(s); }
    // Null for an unknown name.
    const UISpriteData* GetSprite(const std::string& spriteName) const;
    std::vector<std::string> spriteNames() const;

private:
    std::map<std::string, UISpriteData> sprites_;
};

class UISprite : public UIWidget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<UIAtlas> atlas;
    std::string spriteName;
    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Horizontal;
    bool invert = false;

    float fillAmount() const { return fill_; }
    // Kept within 0..1.
    void SetFillAmount(float f);
    // The atlas entry of spriteName, or null.
    const UISpriteData* GetAtlasSprite() const;
    // Shows the named sprite of the registered atlases (UISprites); an unknown name leaves the widget
    // without a picture (a flat rectangle of its colour) and returns false.
    bool SetSprite(const std::string& name);
    // Takes the size of its atlas sprite.
    void MakePixelPerfect();

private:
    float fill_ = 1;
};

// A widget showing a whole texture (a downloaded picture, a graph, a map).
class UITexture : public UIWidget {
public:
    std::shared_ptr<Texture> mainTexture;
    MaterialPtr material;
    float uvX = 0, uvY = 0, uvWidth = 1, uvHeight = 1;
    // Takes the texture's pixel size.
    void MakePixelPerfect();
};

// What the UI camera's touch can hit: a box in the object's local space. With autoSize it follows the
// rectangle of the widget on the same object.
class UICollider : public Component {
public:
    Vector3 center;
    Vector3 size{100, 100, 0};
    bool autoSize = true;

    Bounds localBounds() const;
    static const std::vector<UICollider*>& enabledColliders();

    void OnEnable() override;
    void OnDisable() override;
};

// Callback lists run on press, release and click; a disabled button (its collider off) gets nothing.
// A face (the sprite on the button's object) whose sprite has state sprites registered beside it
// ("<sprite>.pressed", "<sprite>.disabled", see UISprites) shows them while pressed and disabled.
class UIButton : public Component, public UIEventHandler {
public:
    UICallbackList onClick;
    UICallbackList onPress;
    UICallbackList onRelease;

    bool isEnabled() const;
    void SetEnabled(bool on);
    // The button whose callbacks are running.
    static UIButton* current;

    void OnEnable() override { ShowState(false); }
    void OnDisable() override { ShowState(false); }
    void OnPress(bool pressed) override;
    void OnClick() override;

private:
    void ShowState(bool pressed);
};

// A 0..1 bar: its value fills the foreground widget (a filled sprite's fill amount, otherwise the
// widget's width) and places the thumb. Every change of value, from code or from a touch, runs
// onChange.
class UIProgressBar : public Component {
public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<UIWidget> foregroundWidget;
    Ref<UIWidget> backgroundWidget;
    Ref<Transform> thumb;
    FillDirection fillDirection = FillDirection::LeftToRight;
    // 0 or 1: any value; n > 1: snapped to n evenly spaced values.
    int numberOfSteps = 0;
    UICallbackList onChange;

    float value() const { return value_; }
    void SetValue(float v);
    // Re-applies the value to the foreground and the thumb.
    void ForceUpdate();
    // The bar whose onChange is running.
    static UIProgressBar* current;

    void Start() override { ForceUpdate(); }

protected:
    float value_ = 1;
    int fullWidth_ = -1, fullHeight_ = -1;
};

// A progress bar the player drags: a press or drag on it (or its thumb) sets the value under the touch.
class UISlider : public UIProgressBar, public UIEventHandler {
public:
    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;
    // Sets the value at a screen point (seen through the UI camera that draws this object).
    void SetValueAtScreenPoint(Vector2 screen);
};

// Sends press and drag on its object to a slider (the slider's thumb carries one).
class UISliderForward : public Component, public UIEventHandler {
public:
    Ref<UISlider> slider;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;
};

// Lays its active children out in cells, in child order. Laying out happens when the grid is enabled,
// on Reposition, and when repositionNow is set; with animateSmoothly the children glide to their cells.
class UIGrid : public Component {
public:
    enum class Arrangement { Horizontal, Vertical };
    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200, cellHeight = 200;
    int maxPerLine = 0;
    bool hideInactive = true;
    bool animateSmoothly = false;
    bool repositionNow = false;
    float animationSpeed = 8;  // fraction of the way per second, times the frame time

    void Reposition();
    // Where child i (of the laid-out ones) goes.
    Vector3 CellPosition(int index) const;

    void OnEnable() override { Reposition(); }
    void Update() override;

private:
    std::vector<std::pair<Ref<Transform>, Vector3>> gliding_;
};

// Moves its object (and so its children) to scroll them; Scroll(steps) moves by steps x scrollStep
// along its movement, so a positive step brings later items into view (right-hand items move left,
// lower items move up).
class UIScrollView : public Component {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted };
    Movement movement = Movement::Horizontal;
    float scrollStep = 100;

    void Scroll(float steps);
    void MoveRelative(const Vector3& by);
    // Drag in screen pixels (from a UIDragScrollView), converted to local units.
    void Drag(Vector2 screenDelta);
    void ResetPosition();
    Vector3 scrolled() const;

    void Awake() override;

private:
    Vector3 start_;
};

// Lets a drag on its object scroll a scroll view (its own, or the first one above it).
class UIDragScrollView : public Component, public UIEventHandler {
public:
    Ref<UIScrollView> scrollView;
    void OnDrag(Vector2 delta) override;
};

// Keeps its object at a side of the screen (or of a container widget) plus offsets, every frame
// while enabled.
class UIAnchor : public Component {
public:
    enum class Side { BottomLeft, Left, TopLeft, Top, TopRight, Right, BottomRight, Bottom, Center };
    Side side = Side::Center;
    Vector2 relativeOffset;  // fractions of the container's size
    Vector2 pixelOffset;     // screen pixels
    Vector2 localOffset;     // units of the parent's space (a root's virtual pixels), so it scales with the screen
    Ref<UIWidget> container;
    bool runOnlyOnce = false;

    void Place();
    void OnEnable() override { Place(); }
    void Update() override;
};

// Moves its target (its own object by default) with the drag that started on it.
class UIDragObject : public Component, public UIEventHandler {
public:
    Ref<Transform> target;
    Vector3 dragMovement{1, 1, 0};
    void OnDrag(Vector2 delta) override;
};

// The localiser of a label: shows the text of key in the current language, whenever it is enabled and
// whenever the language changes. An empty key takes the label's text as the key.
class UILocalize : public Component {
public:
    std::string key;
    void SetKey(std::string k);
    void Apply();

    void OnEnable() override;
    void OnDisable() override { sub_.Disconnect(); }

private:
    ScopedConnection sub_;
};

// Converts a screen-pixel movement into a movement in t's parent space, as seen by the camera that
// draws t's layer (zero when there is none).
Vector3 ScreenDeltaToLocal(const Transform* t, Vector2 screenPos, Vector2 screenDelta);

}  // namespace engine

namespace engine {

// A UI root with its camera: "UI Root" (UIRoot, layer "UI") and its child "Camera" (an orthographic
// Camera of half-height 1 drawing only the layer "UI", after the world cameras, plus the UICamera).
GameObject* CreateUIRoot(const std::string& name = "UI Root");
// A new object under parent, on the parent's layer, at local zero with scale 1.
GameObject* AddUIChild(GameObject* parent, const std::string& name);

}  // namespace engine
