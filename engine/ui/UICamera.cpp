/*
 * Turns touches and the left mouse button into event calls on UI objects. UISystem::BeginFrame
 * runs ProcessInput on the first active camera, which keeps touches_ in step with the input and
 * takes each touch through Press, Move and Release. Those find targets by casting a ray at the
 * enabled colliders and send through ForHandlers, while g_currentTouch tells handlers which touch
 * is being served. Tap sends the same press and click calls without a cast. The camera list is
 * filled in OnEnable and emptied in OnDisable, so its order is the order of enabling. CreateUIRoot
 * and AddUIChild build objects set up for this dispatch.
 */
#include "engine/ui/UICamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// A function-local static is built on first use, so the list exists however early a camera is
// enabled. Lookups take the first match, so the order here decides which camera wins.
std::vector<UICamera*>& Cameras() {
    static std::vector<UICamera*> c;
    return c;
}

// Points at a UITouch owned by the code that is sending events, so handlers may read it only
// during the call and must copy what they want to keep.
const UITouch* g_currentTouch = nullptr;

// Restores the previous touch instead of null, so a handler that calls Tap gets its own touch back
// from currentTouch once the inner tap has finished.
struct CurrentTouchScope {
    const UITouch* prev;
    explicit CurrentTouchScope(const UITouch* t) : prev(g_currentTouch) { g_currentTouch = t; }
    ~CurrentTouchScope() { g_currentTouch = prev; }
};

// The depth that decides which box is on top: the widget on the object (else the highest below it),
// lifted by the depth of the panel it sits in.
int RaycastDepth(GameObject* g) {
    int depth = 0;
    if (auto* w = g->GetComponent<UIWidget>()) {
        depth = w->depth;
    } else {
        // The flag makes the first child count whatever its depth is: children at -5 and -3 give
        // -3, where comparing against the starting 0 would give 0.
        bool any = false;
        for (UIWidget* c : g->GetComponentsInChildren<UIWidget>())
            if (!any || c->depth > depth) {
                depth = c->depth;
                any = true;
            }
    }
    // A widget of depth 5 in a panel of depth 2 ranks 2005. Panels therefore stay apart only while
    // the widget depths inside them span less than 1000.
    if (auto* p = g->GetComponentInParent<UIPanel>()) depth += p->depth * 1000;
    return depth;
}

// Where the middle of the object's widget is on the screen, seen by the camera that draws its layer.
std::optional<Vector2> CentreOnScreen(GameObject* g) {
    Camera* cam = UICamera::FindCameraForLayer(g->layer);
    if (!cam) return std::nullopt;
    // The object's origin is the widget's pivot, which can lie on an edge or corner, so with a
    // widget present the middle is computed from its corners instead.
    Vector3 p = g->transform()->position();
    if (auto* w = g->GetComponent<UIWidget>()) p = g->transform()->TransformPoint(w->localCenter());
    Vector3 s = cam->WorldToScreenPoint(p);
    return Vector2{s.x, s.y};
}

bool RaycastVisible(GameObject* g) {
    if (auto* w = g->GetComponent<UIWidget>()) return w->isVisible();
    auto children = g->GetComponentsInChildren<UIWidget>();
    // An object with a collider but no widget on or below it counts as visible, so a bare touch
    // area can be hit.
    if (children.empty()) return true;
    for (UIWidget* w : children)
        if (w->isVisible()) return true;
    return false;
}

// The ray parameter (world distance, the direction being a unit vector) at which the ray enters the
// local box, or false.
bool HitLocalBox(const Transform* t, const Bounds& box, const Ray& ray, float& dist) {
    Vector3 o = t->InverseTransformPoint(ray.origin);
    // The direction is deliberately not normalised again, which keeps the parameter in world
    // units. On an object scaled by 2 a unit direction becomes 0.5 long, and a face 10 world units
    // away is 5 local units away: 5 / 0.5 = 10.
    Vector3 d = t->InverseTransformVector(ray.direction);
    Vector3 mn = box.min(), mx = box.max();
    const float thin = 1e-3f;
    // A box taken from a widget is flat in z. Padding it gives the slab test below an interval to
    // work with instead of a single point.
    if (mx.z - mn.z < thin) {
        mn.z -= thin;
        mx.z += thin;
    }
    // Starting at 0 rejects boxes wholly behind the ray's origin and gives distance 0 when the
    // origin is already inside the box.
    float tmin = 0, tmax = std::numeric_limits<float>::infinity();
    const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them, and dividing would be
        // meaningless: it either runs between them all the way or misses the box.
        if (std::fabs(dd[i]) < 1e-12f) {
            if (oo[i] < lo[i] || oo[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - oo[i]) / dd[i], b = (hi[i] - oo[i]) / dd[i];
        // With a negative direction the ray meets the high face first, so the two are put in
        // order. The box is hit only if the intervals of all three axes overlap.
        if (a > b) std::swap(a, b);
        tmin = std::max(tmin, a);
        tmax = std::min(tmax, b);
        if (tmin > tmax) return false;
    }
    dist = tmin;
    return true;
}

// Works in two passes because a handler may add, remove or destroy components. The targets are
// collected first, then each is checked again through its Ref just before its call, so the plain
// handler pointer is used only while its component still exists.
template <class F>
void ForHandlers(GameObject* g, const char* what, F&& call) {
    if (!g) return;
    std::vector<std::pair<Ref<Component>, UIEventHandler*>> targets;
    for (auto& c : g->Components())
        if (auto* h = dynamic_cast<UIEventHandler*>(c.get())) targets.emplace_back(c.get(), h);
    for (auto& target : targets) {
        Component* c = target.first.get();
        UIEventHandler* h = target.second;
        // Tested at call time, not at collection, so an earlier handler that disables a later one
        // or deactivates the object stops the remaining calls.
        if (!c || !c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        Engine::Current().SafeCall(c, what, [&] { call(*h); });
    }
}

}  // namespace

// ---------------------------------------------------------------- registry

const std::vector<UICamera*>& UICamera::list() { return Cameras(); }

UICamera* UICamera::eventHandler() {
    for (UICamera* c : Cameras())
        if (c->gameObject()->activeInHierarchy()) return c;
    return nullptr;
}

// Goes by what the camera draws, not by eventReceiverMask, and passes over UI cameras with no
// Camera on their object.
UICamera* UICamera::FindForLayer(int layer) {
    for (UICamera* c : Cameras())
        if (Camera* cam = c->cachedCamera(); cam && LayerMask::Contains(cam->cullingMask, layer)) return c;
    return nullptr;
}

Camera* UICamera::FindCameraForLayer(int layer) {
    if (UICamera* c = FindForLayer(layer)) return c->cachedCamera();
    // A plain camera drawing that layer serves as well (world-space markers).
    for (Camera* cam : Camera::allCameras())
        if (LayerMask::Contains(cam->cullingMask, layer)) return cam;
    return nullptr;
}

bool UICamera::IsOverUI(Vector2 screen, float maxDistance) {
    int layer = LayerMask::NameToLayer("UI");
    UICamera* c = FindForLayer(layer);
    if (!c) return false;
    UIHit h;
    // The explicit mask takes the place of eventReceiverMask, so only the one layer is tested
    // here.
    return c->Raycast(screen, h, maxDistance, 1 << layer);
}

const UITouch* UICamera::currentTouch() { return g_currentTouch; }

// This event and the three below are single objects shared by all UI cameras, and onClick is
// raised by Tap as well as by real touches.
Event<void(GameObject*)>& UICamera::onDragStart() {
    static Event<void(GameObject*)> e;
    return e;
}
Event<void(GameObject*)>& UICamera::onDragEnd() {
    static Event<void(GameObject*)> e;
    return e;
}
Event<void(GameObject*)>& UICamera::onClick() {
    static Event<void(GameObject*)> e;
    return e;
}

Event<void(GameObject*)>& UICamera::onTapped() {
    static Event<void(GameObject*)> e;
    return e;
}

// Asking the engine for UISystem makes sure it exists, since its BeginFrame is what drives
// ProcessInput.
void UICamera::OnEnable() {
    Cameras().push_back(this);
    Engine::Current().System<UISystem>();
}

void UICamera::OnDisable() {
    std::erase(Cameras(), this);
    // Touches still down are forgotten with no release calls. A finger still reported after
    // enabling again is taken as a new touch.
    touches_.clear();
}

// Does nothing when OnDisable has already taken the camera off the list.
void UICamera::OnDestroy() { std::erase(Cameras(), this); }

Camera* UICamera::cachedCamera() const { return GetComponent<Camera>(); }

// ---------------------------------------------------------------- casting

namespace {
// The UI root a widget belongs to, or null for one outside every root (a world-space marker).
const UIRoot* RootOf(const GameObject* g) {
    // The walk starts at the object itself, so the nearest root wins when roots are nested.
    for (const Transform* t = g->transform(); t; t = t->parent())
        if (const auto* r = t->gameObject()->GetComponent<UIRoot>()) return r;
    return nullptr;
}
}  // namespace

std::vector<UIHit> UICamera::RaycastAll(Vector2 screen, float maxDistance, int layerMask) const {
    std::vector<UIHit> hits;
    Camera* cam = cachedCamera();
    if (!cam || !cam->enabled() || !cam->gameObject()->activeInHierarchy()) return hits;
    // A camera serves its own root's widgets: another root whose camera is switched off gets no touch.
    const UIRoot* own = RootOf(gameObject());
    // The most specific setting wins: the argument, then the component's own field, then the
    // engine camera's. With both distances at -1 and a far plane of 10, the range is 10.
    int mask = layerMask != -1 ? layerMask : eventReceiverMask != -1 ? eventReceiverMask : cam->cullingMask;
    float range = maxDistance > 0 ? maxDistance : rangeDistance > 0 ? rangeDistance : cam->farClipPlane;
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    for (UICollider* c : UICollider::enabledColliders()) {
        GameObject* g = c->gameObject();
        if (!g->activeInHierarchy() || !LayerMask::Contains(mask, g->layer)) continue;
        // Objects outside every root pass this test, and a camera that has no root of its own
        // skips it altogether.
        if (const UIRoot* root = own ? RootOf(g) : nullptr; root && root != own) continue;
        float d;
        if (!HitLocalBox(g->transform(), c->localBounds(), ray, d) || d > range) continue;
        // Left until after the box test because it has to search the object's widgets and the
        // panels above them.
        if (!RaycastVisible(g)) continue;
        hits.push_back({g, c, ray.GetPoint(d), d, RaycastDepth(g)});
    }
    // Depth comes before distance: a box ranked 1005 at distance 9 beats one ranked 20 at distance
    // 1. The stable sort leaves full ties in the order the colliders were enabled.
    std::stable_sort(hits.begin(), hits.end(), [](const UIHit& a, const UIHit& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.distance < b.distance;
    });
    return hits;
}

bool UICamera::Raycast(Vector2 screen, UIHit& hit, float maxDistance, int layerMask) const {
    auto all = RaycastAll(screen, maxDistance, layerMask);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

GameObject* UICamera::Pick(Vector2 screen) const {
    UIHit h;
    if (Raycast(screen, h)) return h.gameObject;
    // Can be null. The touch is then still followed, but Move and Release have nothing to send to.
    return fallThrough.get();
}

// ---------------------------------------------------------------- sending

void UICamera::SendPress(GameObject* g, bool pressed) {
    ForHandlers(g, "OnPress", [pressed](UIEventHandler& h) { h.OnPress(pressed); });
}
void UICamera::SendClick(GameObject* g) {
    ForHandlers(g, "OnClick", [](UIEventHandler& h) { h.OnClick(); });
}
void UICamera::SendDragStart(GameObject* g) {
    ForHandlers(g, "OnDragStart", [](UIEventHandler& h) { h.OnDragStart(); });
}
void UICamera::SendDrag(GameObject* g, Vector2 delta) {
    ForHandlers(g, "OnDrag", [delta](UIEventHandler& h) { h.OnDrag(delta); });
}
void UICamera::SendDragEnd(GameObject* g) {
    ForHandlers(g, "OnDragEnd", [](UIEventHandler& h) { h.OnDragEnd(); });
}
void UICamera::SendDrop(GameObject* g, GameObject* dragged) {
    ForHandlers(g, "OnDrop", [dragged](UIEventHandler& h) { h.OnDrop(dragged); });
}
void UICamera::SendHover(GameObject* g, bool over) {
    ForHandlers(g, "OnHover", [over](UIEventHandler& h) { h.OnHover(over); });
}

// ---------------------------------------------------------------- dispatch

void UICamera::Press(UITouch& t) {
    // The object is fixed here for the life of the touch: later drag and release calls go to it
    // wherever the touch moves.
    t.pressed = Pick(t.pos);
    t.current = t.pressed;
    t.dragged = nullptr;
    t.totalDelta = t.delta = Vector2::zero();
    t.dragStarted = false;
    CurrentTouchScope scope(&t);
    SendPress(t.pressed.get(), true);
}

void UICamera::Move(UITouch& t, Vector2 pos) {
    Vector2 delta = pos - t.pos;
    if (delta.x == 0 && delta.y == 0) return;
    t.lastPos = t.pos;
    t.pos = pos;
    t.delta = delta;
    t.totalDelta = t.totalDelta + delta;
    // A touch that went down on nothing keeps its position up to date but never becomes a drag.
    if (!t.pressed) return;
    CurrentTouchScope scope(&t);
    if (!t.dragStarted) {
        float threshold = t.isMouse ? mouseDragThreshold : touchDragThreshold;
        // totalDelta is a vector sum, so the test is on net displacement: 30 pixels right and 30
        // back count as 0. With a threshold of 40, moves of 25 and then 20 the same way start the
        // drag on the second, and OnDrag receives only that 20.
        if (t.totalDelta.magnitude() <= threshold) return;
        t.dragStarted = true;
        t.dragged = t.pressed;
        onDragStart().Raise(t.dragged.get());
        SendDragStart(t.dragged.get());
    }
    SendDrag(t.dragged.get(), delta);
}

void UICamera::Release(UITouch& t) {
    // Picked before any handler runs, so an OnPress(false) that moves or hides things does not
    // change where the touch is taken to have ended.
    t.current = Pick(t.pos);
    CurrentTouchScope scope(&t);
    GameObject* pressed = t.pressed.get();
    SendPress(pressed, false);
    // The release has already been sent, so handlers see OnPress(false), then OnDragEnd, then
    // OnDrop on the other object. A touch that became a drag never clicks, even if it comes back
    // to where it started.
    if (t.dragStarted) {
        GameObject* dragged = t.dragged.get();
        SendDragEnd(dragged);
        onDragEnd().Raise(dragged);
        if (GameObject* over = t.current.get(); over && over != dragged) SendDrop(over, dragged);
    } else if (pressed && t.current.get() == pressed) {
        SendClick(pressed);
        onClick().Raise(pressed);
    }
    t.pressed = nullptr;
    t.dragged = nullptr;
}

void UICamera::ProcessInput() {
    InputSystem& in = InputSystem::Current();
    auto find = [this](int id, bool mouse) -> UITouch* {
        for (auto& t : touches_)
            if (t.id == id && t.isMouse == mouse) return &t;
        return nullptr;
    };
    auto begin = [this](int id, bool mouse, Vector2 pos) {
        UITouch t;
        t.id = id;
        t.isMouse = mouse;
        t.pos = t.lastPos = pos;
        touches_.push_back(t);
        // Press may start other touches' handlers that change the list; work on the stored copy.
        Press(touches_.back());
    };
    auto end = [this](int id, bool mouse) {
        for (std::size_t i = 0; i < touches_.size(); ++i)
            if (touches_[i].id == id && touches_[i].isMouse == mouse) {
                // Copied and taken off the list before any handler runs, so Release works on a
                // touch that changes to touches_ cannot disturb.
                UITouch t = touches_[i];
                touches_.erase(touches_.begin() + std::ptrdiff_t(i));
                Release(t);
                return;
            }
    };

    if (useTouch) {
        for (const Touch& touch : in.touches()) {
            if (touch.phase == TouchPhase::Began) {
                // A finger id that begins again while still tracked gets its old touch ended
                // first, so the release always precedes the new press.
                if (find(touch.fingerId, false)) end(touch.fingerId, false);
                begin(touch.fingerId, false, touch.position);
                continue;
            }
            // A touch first seen moving went down unseen: it starts here.
            if (!find(touch.fingerId, false)) begin(touch.fingerId, false, touch.position);
            // Runs in the ending phase too, so the last movement can still turn the touch into a
            // drag before it is released.
            if (UITouch* t = find(touch.fingerId, false)) Move(*t, touch.position);
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) end(touch.fingerId, false);
        }
        // Touches the input no longer reports have ended.
        for (std::size_t i = 0; i < touches_.size();) {
            const UITouch& t = touches_[i];
            // Mouse entries share the list but never appear among the input's touches, so they
            // count as live here and are ended by the mouse branch.
            bool live = t.isMouse;
            for (const Touch& touch : in.touches()) live = live || touch.fingerId == t.id;
            if (!live) {
                int id = t.id;
                // The index stays put, because end erases this entry and the next one slides into
                // its place.
                end(id, false);
            } else {
                ++i;
            }
        }
    }
    if (useMouse) {
        Vector3 mp = in.mousePosition();
        Vector2 pos{mp.x, mp.y};
        if (in.GetMouseButtonDown(0) && !find(-1, true)) begin(-1, true, pos);
        if (UITouch* t = find(-1, true)) {
            Move(*t, pos);
            // Testing that the button is no longer held also ends a press whose button-up was not
            // seen in its own frame.
            if (in.GetMouseButtonUp(0) || !in.GetMouseButton(0)) end(-1, true);
        } else if (pos.x != hoverPos_.x || pos.y != hoverPos_.y) {
            // Hover is worked out only with no mouse press in progress and after the pointer has
            // moved, so an object appearing under a resting pointer hears nothing until then. The
            // far-off initial hoverPos_ makes the first frame count as a move.
            GameObject* over = Pick(pos);
            if (over != hovered_.get()) {
                SendHover(hovered_.get(), false);
                hovered_ = over;
                SendHover(over, true);
            }
        }
        hoverPos_ = pos;
    }
}

// ---------------------------------------------------------------- taps from code

int UICamera::EventDepth(GameObject* g) {
    return RaycastDepth(g);
}

// The point comes from whichever camera draws the target's layer, but the cast is made by the
// dispatching camera, as for a real touch.
GameObject* UICamera::PickAtCentre(GameObject* target) {
    UICamera* cam = eventHandler();
    auto s = CentreOnScreen(target);
    return cam && s ? cam->Pick(*s) : nullptr;
}

// No ray is cast, so an object covered by another can still be tapped; PickAtCentre answers that
// question. An enabled collider or an enabled handler is enough, but a disabled collider refuses
// the tap.
bool UICamera::Tap(GameObject* target) {
    if (!target || !target->activeInHierarchy()) return false;
    auto* collider = target->GetComponent<UICollider>();
    if (collider && !collider->enabled()) return false;
    bool handler = false;
    for (auto& c : target->Components())
        if (dynamic_cast<UIEventHandler*>(c.get()) && c->enabled()) handler = true;
    if (!collider && !handler) return false;
    if (!RaycastVisible(target)) return false;

    onTapped().Raise(target);
    UITouch t;
    // Differs from the mouse's -1. This touch never enters touches_, so ProcessInput neither moves
    // nor ends it.
    t.id = -2;
    t.pressed = t.current = target;
    if (auto s = CentreOnScreen(target)) t.pos = t.lastPos = *s;
    CurrentTouchScope scope(&t);
    SendPress(target, true);
    SendPress(target, false);
    SendClick(target);
    onClick().Raise(target);
    return true;
}

void UISystem::BeginFrame() {
    if (UICamera* c = UICamera::eventHandler()) c->ProcessInput();
}

}  // namespace engine

namespace engine {

// An orthographic size of 1 shows 2 world units from bottom to top, which is the height
// UIRoot::UpdateScale fits its content to. The two must change together.
GameObject* CreateUIRoot(const std::string& name) {
    int ui = LayerMask::NameToLayer("UI");
    GameObject* root = GameObject::Create(name);
    root->layer = ui;
    root->AddComponent<UIRoot>();
    GameObject* camObj = AddUIChild(root, "Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    // The camera sits at the same z as the widgets, so the near plane has to lie behind it for
    // them to be in view.
    cam->nearClipPlane = -1;
    cam->farClipPlane = 10;
    cam->cullingMask = 1 << ui;
    // Only depth is cleared, so what cameras of lower depth have drawn stays visible behind the
    // UI.
    cam->clearFlags = CameraClearFlags::Depth;
    cam->depth = 1;
    camObj->AddComponent<UICamera>();
    return root;
}

GameObject* AddUIChild(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    // Taking the parent's layer lets the same camera draw the child and cast at it. The layer is
    // copied once; changing the parent's later does not carry over.
    g->layer = parent->layer;
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(Vector3::zero());
    g->transform()->SetLocalScale(Vector3::one());
    return g;
}

}  // namespace engine
