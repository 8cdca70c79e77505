/*
 * Implements the widgets and the components that lay them out, scale them and react to touches.
 * Widget corners are the common ground: colliders, bars, sliders and anchors all take their
 * geometry from them. Event calls from UICamera carry at most a movement, so sliders and drags
 * read the position from currentTouch, map it through the camera that draws their layer, and then
 * change a value or a local position. Roots and colliders add themselves to shared lists while
 * enabled, which is how casts find the colliders. Buttons and bars publish themselves in a static
 * current while their callbacks run.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UISprites.h"

namespace engine {

void Execute(const UICallbackList& callbacks, Component* owner, const char* what) {
    UICallbackList copy = callbacks;  // a callback may change the list it came from
    for (auto& fn : copy) {
        if (!fn) continue;
        // With no owner or no engine there is no SafeCall to go through, so the exception is
        // caught and logged here and the next callback still runs.
        if (owner && Engine::TryCurrent()) {
            Engine::Current().SafeCall(owner, what, fn);
        } else {
            try {
                fn();
            } catch (const std::exception& e) {
                Debug::LogException(std::string(what) + ": " + e.what());
            }
        }
    }
}

// The pivot as a fraction of the widget's size measured from its bottom left corner, so y is 1 at
// the top.
Vector2 PivotOffset(UIPivot p) {
    switch (p) {
        case UIPivot::TopLeft: return {0, 1};
        case UIPivot::Top: return {0.5f, 1};
        case UIPivot::TopRight: return {1, 1};
        case UIPivot::Left: return {0, 0.5f};
        case UIPivot::Center: return {0.5f, 0.5f};
        case UIPivot::Right: return {1, 0.5f};
        case UIPivot::BottomLeft: return {0, 0};
        case UIPivot::Bottom: return {0.5f, 0};
        case UIPivot::BottomRight: return {1, 0};
    }
    return {0.5f, 0.5f};
}

// Maps the current and previous screen points to the world at the object's own depth and subtracts
// them, which also holds for a perspective camera. The result is in the parent's space, where
// localPosition lives. On a screen 720 high showing 2 world units, 36 pixels are 0.1 units, or 36
// local units under a root scaled by 2/720.
Vector3 ScreenDeltaToLocal(const Transform* t, Vector2 pos, Vector2 delta) {
    Camera* cam = UICamera::FindCameraForLayer(t->gameObject()->layer);
    if (!cam) return Vector3::zero();
    float depth = cam->WorldToScreenPoint(t->position()).z;
    Vector3 a = cam->ScreenToWorldPoint({pos.x, pos.y, depth});
    Vector3 b = cam->ScreenToWorldPoint({pos.x - delta.x, pos.y - delta.y, depth});
    Vector3 world = a - b;
    return t->parent() ? t->parent()->InverseTransformVector(world) : world;
}

// ---------------------------------------------------------------- root, panel

namespace {
std::vector<UIRoot*>& Roots() {
    static std::vector<UIRoot*> r;
    return r;
}
std::vector<UICollider*>& Colliders() {
    static std::vector<UICollider*> c;
    return c;
}
}  // namespace

// Never less than 1, because UpdateScale divides by it.
int UIRoot::activeHeight() const {
    if (scalingStyle == Scaling::Flexible) return std::max(1, Screen::height());
    return std::max(1, manualHeight);
}

void UIRoot::UpdateScale() {
    // Makes activeHeight local units span 2 world units: with 720 the scale is about 0.00278, and
    // a widget 720 high is 2 units high.
    float s = 2.0f / float(activeHeight());
    // Written only on a real change, so calling this repeatedly leaves the transform alone.
    if (transform()->localScale() != Vector3(s, s, s)) transform()->SetLocalScale({s, s, s});
}

void UIRoot::OnEnable() { Roots().push_back(this); }
void UIRoot::OnDisable() { std::erase(Roots(), this); }
const std::vector<UIRoot*>& UIRoot::list() { return Roots(); }

UIRoot* UIRoot::First() {
    for (UIRoot* r : Roots())
        if (r->gameObject()->activeInHierarchy()) return r;
    return nullptr;
}

// ---------------------------------------------------------------- widget

void UIWidget::OnEnable() { DrawList<UIWidget>::Join(this); }
void UIWidget::OnDisable() { DrawList<UIWidget>::Leave(this); }

void UIWidget::SetDimensions(int w, int h) {
    width_ = std::max(0, w);
    height_ = std::max(0, h);
}

float UIWidget::finalAlpha() const {
    float a = color.a;
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<UIPanel>(); p && p->enabled()) a *= p->alpha;
    return a;
}

bool UIWidget::isVisible() const {
    // Casting relies on this, so a widget faded out by its panel also stops taking touches.
    return enabled() && gameObject()->activeInHierarchy() && finalAlpha() > 0.001f;
}

// Runs bottom left, top left, top right, bottom right. Other code counts on this order, above all
// on 0 and 2 being opposite corners. A 100x40 widget with its pivot at Top spans x from -50 to 50
// and y from -40 to 0.
std::array<Vector3, 4> UIWidget::localCorners() const {
    Vector2 o = PivotOffset(pivot);
    float x0 = -o.x * float(width_), y0 = -o.y * float(height_);
    float x1 = x0 + float(width_), y1 = y0 + float(height_);
    return {Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
    auto c = localCorners();
    for (auto& p : c) p = transform()->TransformPoint(p);
    return c;
}

Vector3 UIWidget::localCenter() const {
    auto c = localCorners();
    return (c[0] + c[2]) * 0.5f;
}

Bounds UIWidget::CalculateRelativeWidgetBounds(const Transform* relativeTo, const Transform* content,
                                               bool includeInactive) {
    bool any = false;
    Bounds b;
    for (UIWidget* w : content->gameObject()->GetComponentsInChildren<UIWidget>(includeInactive)) {
        // Without includeInactive a disabled widget is left out as well; with it, both kinds
        // count.
        if (!includeInactive && !w->enabled()) continue;
        for (const Vector3& c : w->worldCorners()) {
            Vector3 p = relativeTo->InverseTransformPoint(c);
            if (!any) {
                // The box starts at the first corner, so the default box is not merged into the
                // result. That default is what comes back when there are no widgets.
                b = Bounds(p, Vector3::zero());
                any = true;
            } else {
                b.Encapsulate(p);
            }
        }
    }
    return b;
}

// ---------------------------------------------------------------- atlas, sprite, texture

const UISpriteData* UIAtlas::GetSprite(const std::string& spriteName) const {
    // The pointer leads into the atlas's own map, so it must not be used after the atlas is gone.
    auto it = sprites_.find(spriteName);
    return it == sprites_.end() ? nullptr : &it->second;
}

// The painter runs at most once and is then dropped, which frees the picture data it captured. A
// texture that is already set keeps it from running at all.
const std::shared_ptr<Texture2D>& UIAtlas::GetTexture() {
    if (!texture && painter) {
        texture = painter();
        painter = nullptr;
    }
    return texture;
}

std::vector<std::string> UIAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : sprites_) out.push_back(n);
    return out;
}

// NaN is caught first because clamp compares, and every comparison with NaN is false, so it would
// pass straight through.
void UISprite::SetFillAmount(float f) { fill_ = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f); }

const UISpriteData* UISprite::GetAtlasSprite() const { return atlas ? atlas->GetSprite(spriteName) : nullptr; }

// The name is stored even when no atlas holds it. The atlas is then null, GetAtlasSprite returns
// null and the result is false.
bool UISprite::SetSprite(const std::string& name) {
    spriteName = name;
    atlas = UISprites::AtlasOf(name);
    return atlas != nullptr;
}

void UISprite::MakePixelPerfect() {
    if (const UISpriteData* s = GetAtlasSprite())
        SetDimensions(int(std::lround(float(s->width) * atlas->pixelSize)),
                      int(std::lround(float(s->height) * atlas->pixelSize)));
}

// Counts only the part of the texture shown: 256 pixels with a uvWidth of 0.5 give a width of 128.
void UITexture::MakePixelPerfect() {
    if (mainTexture) SetDimensions(int(std::lround(float(mainTexture->width()) * uvWidth)),
                                   int(std::lround(float(mainTexture->height()) * uvHeight)));
}

// ---------------------------------------------------------------- collider

Bounds UICollider::localBounds() const {
    // Worked out on each call, so the box follows every change of the widget's size or pivot. It
    // has no thickness in z; the ray test adds some.
    if (autoSize)
        if (auto* w = GetComponent<UIWidget>()) {
            auto c = w->localCorners();
            Bounds b(c[0], Vector3::zero());
            b.Encapsulate(c[2]);
            return b;
        }
    return Bounds(center, size);
}

void UICollider::OnEnable() { Colliders().push_back(this); }
void UICollider::OnDisable() { std::erase(Colliders(), this); }
// These are the only boxes RaycastAll looks at, so a collider off this list can't be touched.
const std::vector<UICollider*>& UICollider::enabledColliders() { return Colliders(); }

// ---------------------------------------------------------------- button

UIButton* UIButton::current = nullptr;

// Needs the component and, if there is one, the collider to be enabled. A button without a
// collider is judged by the component alone.
bool UIButton::isEnabled() const {
    if (!enabled()) return false;
    auto* c = GetComponent<UICollider>();
    return !c || c->enabled();
}

void UIButton::SetEnabled(bool on) {
    // Works through the collider, so a button switched off also stops blocking touches meant for
    // what lies behind it.
    if (auto* c = GetComponent<UICollider>()) c->SetEnabled(on);
    ShowState(false);
}

void UIButton::ShowState(bool pressed) {
    auto* face = GetComponent<UISprite>();
    if (!face || face->spriteName.empty()) return;
    std::string base = face->spriteName;
    // The sprite may already be a state face, so the suffix is removed first: "play.pressed" goes
    // back to "play" before ".disabled" is added. Otherwise suffixes would pile up.
    for (const char* state : {".pressed", ".disabled"})
        if (base.ends_with(state)) base.erase(base.size() - std::char_traits<char>::length(state));
    std::string shown = !isEnabled() ? base + ".disabled" : pressed ? base + ".pressed" : base;
    // An atlas need not hold state faces; the plain one is shown when the wanted one is missing.
    if (shown != base && !UISprites::Has(shown)) shown = base;
    if (shown != face->spriteName) face->SetSprite(shown);
}

void UIButton::OnPress(bool pressed) {
    // Runs before the enabled check, so a button disabled during a press still gets its proper
    // face when the touch ends.
    ShowState(pressed && isEnabled());
    if (!isEnabled()) return;
    // Saved and put back, since a callback may tap another button; after that inner call the outer
    // callback still sees its own button.
    UIButton* prev = current;
    current = this;
    Execute(pressed ? onPress : onRelease, this, pressed ? "onPress" : "onRelease");
    current = prev;
}

void UIButton::OnClick() {
    if (!isEnabled()) return;
    UIButton* prev = current;
    current = this;
    Execute(onClick, this, "onClick");
    current = prev;
}

// ---------------------------------------------------------------- progress bar, slider

UIProgressBar* UIProgressBar::current = nullptr;

void UIProgressBar::SetValue(float v) {
    v = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f);
    // Snaps to evenly spaced values with both ends included. With 5 steps, 0.6 becomes round(2.4)
    // / 4 = 0.5.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    // An unchanged value raises no onChange, which also ends the recursion when a callback sets
    // the same value again.
    if (v == value_) return;
    value_ = v;
    // Redrawn before the callbacks run, so they see the bar and thumb already matching the new
    // value.
    ForceUpdate();
    UIProgressBar* prev = current;
    current = this;
    Execute(onChange, this, "onChange");
    current = prev;
}

// Shows the value in one of two ways: a Filled sprite gets a fill amount, and any other widget is
// resized along the fill direction. The thumb is placed last, along the background or, without
// one, the foreground.
void UIProgressBar::ForceUpdate() {
    bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    if (UIWidget* fg = foregroundWidget.get()) {
        if (auto* s = dynamic_cast<UISprite*>(fg); s && s->type == UISprite::Type::Filled) {
            s->SetFillAmount(value_);
        } else {
            // The full size is read once, before the first shrink. A bar 200 wide goes to 50 at
            // 0.25; at 0.5 it must then become 100, and measuring it again would give 25.
            if (fullWidth_ < 0) {
                fullWidth_ = fg->width();
                fullHeight_ = fg->height();
            }
            if (horizontal) fg->SetWidth(int(std::lround(float(fullWidth_) * value_)));
            else fg->SetHeight(int(std::lround(float(fullHeight_) * value_)));
        }
    }
    if (Transform* th = thumb.get()) {
        UIWidget* track = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
        if (!track) return;
        auto c = track->worldCorners();
        if (track == foregroundWidget.get() && fullWidth_ >= 0) {
            // The foreground shrinks with the value; place along its full size.
            auto lc = track->localCorners();
            float w = float(fullWidth_), h = float(fullHeight_);
            lc[2] = lc[0] + Vector3(w, h, 0);
            lc[1] = lc[0] + Vector3(0, h, 0);
            lc[3] = lc[0] + Vector3(w, 0, 0);
            for (auto& p : lc) p = track->transform()->TransformPoint(p);
            c = lc;
        }
        float t = value_;
        // These directions start at the right or top, while the interpolation below runs from left
        // or bottom: a value of 0.25 lies at 0.75 of the way.
        if (fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom) t = 1 - t;
        // Moves between the midpoints of the two opposite edges, which keeps the thumb centred
        // across the track even when the track is rotated.
        Vector3 p = horizontal ? Vector3::Lerp((c[0] + c[1]) * 0.5f, (c[3] + c[2]) * 0.5f, t)
                               : Vector3::Lerp((c[0] + c[3]) * 0.5f, (c[1] + c[2]) * 0.5f, t);
        th->SetPosition(p);
    }
}

void UISlider::Start() {
    UIProgressBar::Start();
    // A thumb with its own collider takes the touch instead of the slider, so it gets a forwarder
    // that passes the calls back. The check for an existing one prevents a second forwarder.
    if (Transform* th = thumb.get())
        if (th->gameObject() != gameObject() && th->gameObject()->GetComponent<UICollider>() &&
            !th->gameObject()->GetComponent<UISliderForward>())
            th->gameObject()->AddComponent<UISliderForward>()->slider = this;
}

// Meets the ray through the screen point with the track's plane, then reads the value off the hit
// in the track's local space, so it also works for tilted tracks.
void UISlider::SetValueAtScreenPoint(Vector2 screen) {
    UIWidget* track = backgroundWidget ? backgroundWidget.get() : foregroundWidget ? foregroundWidget.get()
                                                                                   : GetComponent<UIWidget>();
    if (!track) return;
    Camera* cam = UICamera::FindCameraForLayer(gameObject()->layer);
    if (!cam) return;
    Ray r = cam->ScreenPointToRay({screen.x, screen.y, 0});
    Transform* tt = track->transform();
    Vector3 n = tt->forward();
    float denom = Vector3::Dot(n, r.direction);
    // The ray runs along the plane and has no usable meeting point, so the value stays as it is.
    if (std::fabs(denom) < 1e-6f) return;
    float d = Vector3::Dot(tt->position() - r.origin, n) / denom;
    Vector3 local = tt->InverseTransformPoint(r.GetPoint(d));
    auto c = track->localCorners();
    // The foreground itself shrinks with the value, so its remembered full size is measured
    // against instead of its current one.
    if (track == foregroundWidget.get() && fullWidth_ >= 0) {
        c[2] = c[0] + Vector3(float(fullWidth_), float(fullHeight_), 0);
    }
    float v;
    // A track 200 wide with a centred pivot has c[0].x at -100, so local x 50 gives 150 / 200 =
    // 0.75, or 0.25 from right to left. The minimum divisor covers a track of no size, and
    // SetValue clamps points beyond the ends.
    switch (fillDirection) {
        case FillDirection::LeftToRight: v = (local.x - c[0].x) / std::max(1e-6f, c[2].x - c[0].x); break;
        case FillDirection::RightToLeft: v = 1 - (local.x - c[0].x) / std::max(1e-6f, c[2].x - c[0].x); break;
        case FillDirection::BottomToTop: v = (local.y - c[0].y) / std::max(1e-6f, c[2].y - c[0].y); break;
        default: v = 1 - (local.y - c[0].y) / std::max(1e-6f, c[2].y - c[0].y); break;
    }
    SetValue(v);
}

void UISlider::OnPress(bool pressed) {
    // The value jumps to the touch when it goes down; the release changes nothing. Without a
    // current touch there is no position to use.
    if (pressed)
        if (const UITouch* t = UICamera::currentTouch()) SetValueAtScreenPoint(t->pos);
}

void UISlider::OnDrag(Vector2) {
    if (const UITouch* t = UICamera::currentTouch()) SetValueAtScreenPoint(t->pos);
}

void UISliderForward::OnPress(bool pressed) {
    // Nothing needs converting, because currentTouch is still the touch on the thumb and the
    // slider takes its position from there.
    if (slider) slider->OnPress(pressed);
}
void UISliderForward::OnDrag(Vector2 delta) {
    if (slider) slider->OnDrag(delta);
}

// ---------------------------------------------------------------- grid

Vector3 UIGrid::CellPosition(int index) const {
    int line = maxPerLine > 0 ? index / maxPerLine : 0;
    int pos = maxPerLine > 0 ? index % maxPerLine : index;
    if (arrangement == Arrangement::Horizontal) return {float(pos) * cellWidth, -float(line) * cellHeight, 0};
    return {float(line) * cellWidth, -float(pos) * cellHeight, 0};
}

void UIGrid::Reposition() {
    repositionNow = false;
    Transform* t = transform();
    int index = 0;
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        Transform* child = t->GetChild(i);
        // Skipped before the index advances, so hidden children leave no gap.
        if (hideInactive && !child->gameObject()->activeSelf()) continue;
        Vector3 target = CellPosition(index++);
        // The grid arranges only x and y; each child keeps its own z.
        target.z = child->localPosition().z;
        // Drops the child's earlier glide, so it has at most one target, and clears out entries
        // whose object is gone.
        std::erase_if(gliding_, [child](auto& g) { return g.first.get() == child || !g.first; });
        if (animateSmoothly) gliding_.emplace_back(child, target);
        else child->SetLocalPosition(target);
    }
}

void UIGrid::Update() {
    if (repositionNow) Reposition();
    // Covers a share of the remaining way each frame: a speed of 10 at 0.02 seconds moves 20
    // percent. Clamping to 1 keeps a long frame from overshooting.
    float k = std::clamp(animationSpeed * Time::deltaTime(), 0.0f, 1.0f);
    for (auto it = gliding_.begin(); it != gliding_.end();) {
        Transform* c = it->first.get();
        if (!c) {
            it = gliding_.erase(it);
            continue;
        }
        Vector3 p = Vector3::Lerp(c->localPosition(), it->second, k);
        // Each step covers only part of the way, so the child would creep on without arriving;
        // within 0.01 units it is set exactly and the glide ends.
        if ((p - it->second).sqrMagnitude() < 1e-4f) {
            c->SetLocalPosition(it->second);
            it = gliding_.erase(it);
        } else {
            c->SetLocalPosition(p);
            ++it;
        }
    }
}

// ---------------------------------------------------------------- scroll view

void UIScrollView::Awake() { start_ = transform()->localPosition(); }

void UIScrollView::MoveRelative(const Vector3& by) { transform()->SetLocalPosition(transform()->localPosition() + by); }

// Positive steps move the content left or up, bringing what lies further right or below into view.
void UIScrollView::Scroll(float steps) {
    float d = steps * scrollStep;
    if (movement == Movement::Horizontal) MoveRelative({-d, 0, 0});
    else MoveRelative({0, d, 0});
}

void UIScrollView::Drag(Vector2 screenDelta) {
    const UITouch* t = UICamera::currentTouch();
    Vector2 pos = t ? t->pos : Vector2::zero();
    Vector3 local = ScreenDeltaToLocal(transform(), pos, screenDelta);
    // The unwanted axis is removed after conversion, so the limit applies to the parent's axes,
    // not the screen's. Other movement settings keep both.
    if (movement == Movement::Horizontal) local.y = 0;
    if (movement == Movement::Vertical) local.x = 0;
    local.z = 0;
    MoveRelative(local);
}

// start_ is the position recorded in Awake, so scrolling is always measured from there.
void UIScrollView::ResetPosition() { transform()->SetLocalPosition(start_); }
Vector3 UIScrollView::scrolled() const { return transform()->localPosition() - start_; }

void UIDragScrollView::OnDrag(Vector2 delta) {
    // Searched for on the first drag that finds none set, then kept for later ones.
    if (!scrollView) scrollView = GetComponentInParent<UIScrollView>();
    if (scrollView) scrollView->Drag(delta);
}

// ---------------------------------------------------------------- anchor

void UIAnchor::Place() {
    Camera* cam = UICamera::FindCameraForLayer(gameObject()->layer);
    if (!cam) return;
    Transform* t = transform();
    // Remembers how far the object is from the camera, so the screen point worked out below can be
    // turned back into a world point at the same depth.
    float depth = cam->WorldToScreenPoint(t->position()).z;
    float left, bottom, right, top;
    if (UIWidget* w = container.get()) {
        auto c = w->worldCorners();
        Vector3 a = cam->WorldToScreenPoint(c[0]), b = cam->WorldToScreenPoint(c[2]);
        // A rotated container can project its corners in swapped order, so the edges are sorted.
        left = std::min(a.x, b.x);
        right = std::max(a.x, b.x);
        bottom = std::min(a.y, b.y);
        top = std::max(a.y, b.y);
    } else {
        Vector3 a = cam->ViewportToScreenPoint({0, 0, 0}), b = cam->ViewportToScreenPoint({1, 1, 0});
        left = a.x;
        bottom = a.y;
        right = b.x;
        top = b.y;
    }
    float cx = (left + right) * 0.5f, cy = (bottom + top) * 0.5f;
    float x = cx, y = cy;
    // Starting from the centre, each side sets only the axes it names: Top changes y and stays
    // centred in x.
    switch (side) {
        case Side::BottomLeft: x = left, y = bottom; break;
        case Side::Left: x = left; break;
        case Side::TopLeft: x = left, y = top; break;
        case Side::Top: y = top; break;
        case Side::TopRight: x = right, y = top; break;
        case Side::Right: x = right; break;
        case Side::BottomRight: x = right, y = bottom; break;
        case Side::Bottom: y = bottom; break;
        case Side::Center: break;
    }
    // relativeOffset is a share of the rectangle: 0.1 of one 800 pixels wide shifts by 80, and
    // pixelOffset is added on top.
    x += relativeOffset.x * (right - left) + pixelOffset.x;
    y += relativeOffset.y * (top - bottom) + pixelOffset.y;
    // Saved beforehand because setting a world position can change the local z, which anchoring
    // must leave alone. localOffset is then added in the parent's units.
    float z = t->localPosition().z;
    t->SetPosition(cam->ScreenToWorldPoint({x, y, depth}));
    Vector3 lp = t->localPosition();
    t->SetLocalPosition({lp.x + localOffset.x, lp.y + localOffset.y, z});
}

void UIAnchor::Update() {
    Place();
    if (runOnlyOnce) SetEnabled(false);
}

// ---------------------------------------------------------------- drag object

void UIDragObject::OnDrag(Vector2 delta) {
    Transform* t = target ? target.get() : transform();
    const UITouch* touch = UICamera::currentTouch();
    Vector3 d = ScreenDeltaToLocal(t, touch ? touch->pos : Vector2::zero(), delta);
    // Scales each axis separately, so a dragMovement of (1, 0, 0) lets the object slide only along
    // its parent's x axis.
    d = Vector3(d.x * dragMovement.x, d.y * dragMovement.y, d.z * dragMovement.z);
    t->SetLocalPosition(t->localPosition() + d);
}

// ---------------------------------------------------------------- localiser

void UILocalize::SetKey(std::string k) {
    key = std::move(k);
    Apply();
}

void UILocalize::Apply() {
    auto* label = GetComponent<UILabel>();
    if (!label) return;
    // Without a key, the label's first text becomes the key. It has to be stored before SetText
    // replaces it, or the next language change would look up an already translated text.
    if (key.empty()) key = label->text();
    label->SetText(Localization::Get(key));
}

void UILocalize::OnEnable() {
    // Applied at once, since onLocalize reports only later changes.
    Apply();
    sub_ = ScopedConnection(Localization::onLocalize().Subscribe([this] { Apply(); }));
}

}  // namespace engine
