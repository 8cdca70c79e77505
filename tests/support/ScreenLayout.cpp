/*
 * ShownButtons walks the enabled UI colliders, drops those a player cannot press, and projects the
 * rest through their layer's UI camera into boxes in screen pixels. LayoutFaults then works on the
 * boxes alone, without the engine, and turns them into readable lines that name each button by its
 * path.
 */
#include "support/ScreenLayout.h"

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

namespace testsupport {

namespace {

// Climbs from the object to the root and puts each name in front: "Button", "Page/Button",
// "Root/Page/Button".
std::string PathOf(const engine::Transform* t) {
    std::string p;
    for (; t; t = t->parent()) p = t->gameObject()->name + (p.empty() ? "" : "/" + p);
    return p;
}

std::string Describe(const ScreenBox& b) {
    std::ostringstream s;
    s << b.path << " [" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
    return s.str();
}

// A button, pedal, card or slider the player presses, or a tagged touch area that a control finds by
// its tag (the steering wheel); not a slider's thumb, which rides on its slider, nor what only drags a
// scroll view.
bool IsTouchTarget(const engine::GameObject& g) {
    if (g.GetComponent<engine::UISliderForward>()) return false;
    // Any other tag is enough by itself, before the handlers are looked at, since a tagged area
    // may have none.
    if (!g.CompareTag("Untagged")) return true;
    for (engine::Component* c : g.GetComponents<engine::Component>()) {
        if (!c->enabled() || !dynamic_cast<engine::UIEventHandler*>(c)) continue;
        if (dynamic_cast<engine::UIDragScrollView*>(c) || dynamic_cast<engine::UIDragObject*>(c)) continue;
        // A disabled button does not rule the object out: the search goes on, and another enabled
        // handler can still make it a target.
        if (auto* b = dynamic_cast<engine::UIButton*>(c); b && !b->isEnabled()) continue;
        return true;
    }
    return false;
}

}  // namespace

std::vector<ScreenBox> ShownButtons() {
    std::vector<ScreenBox> out;
    for (engine::UICollider* c : engine::UICollider::enabledColliders()) {
        engine::GameObject* g = c->gameObject();
        if (!g->activeInHierarchy() || !IsTouchTarget(*g)) continue;
        // Under a popup's shade it is out of reach; under another button it is a fault to report.
        engine::GameObject* top = engine::UICamera::PickAtCentre(g);
        if (top && top != g && !IsTouchTarget(*top)) continue;
        auto* face = g->GetComponent<engine::UIWidget>();
        if (face && !face->isVisible()) continue;
        engine::Camera* cam = engine::UICamera::FindCameraForLayer(g->layer);
        if (!cam) continue;
        std::vector<engine::Vector3> corners;
        if (face) {
            auto w = face->worldCorners();
            corners.assign(w.begin(), w.end());
        } else {
            // Without a widget the collider's own bounds stand in, as four corners at local z = 0.
            engine::Bounds lb = c->localBounds();
            for (float x : {lb.min().x, lb.max().x})
                for (float y : {lb.min().y, lb.max().y}) corners.push_back(g->transform()->TransformPoint({x, y, 0}));
        }
        // The edges start inside out, so the first corner replaces all four; the loop then widens
        // the box, which stays upright even around a rotated widget.
        ScreenBox b{PathOf(g->transform()), 1e9f, 1e9f, -1e9f, -1e9f};
        for (const engine::Vector3& w : corners) {
            engine::Vector3 s = cam->WorldToScreenPoint(w);
            b.left = std::min(b.left, s.x);
            b.right = std::max(b.right, s.x);
            b.bottom = std::min(b.bottom, s.y);
            b.top = std::max(b.top, s.y);
        }
        out.push_back(b);
    }
    // Sorted by path, so that fault lines come in the same order whatever order the colliders were
    // in.
    std::sort(out.begin(), out.end(), [](const ScreenBox& a, const ScreenBox& b) { return a.path < b.path; });
    return out;
}

std::vector<std::string> LayoutFaults(const std::vector<ScreenBox>& boxes, int width, int height, float slack) {
    std::vector<std::string> faults;
    for (const ScreenBox& b : boxes)
        if (b.left < -slack || b.bottom < -slack || b.right > width + slack || b.top > height + slack)
            faults.push_back("off the screen: " + Describe(b));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const ScreenBox &a = boxes[i], &b = boxes[j];
            // The shared width, negative when there is a gap: 0..100 and 98..200 give 2, touching
            // boxes give 0. Both dx and dy must exceed the slack, as buttons in one row share
            // their height without overlapping.
            float dx = std::min(a.right, b.right) - std::max(a.left, b.left);
            float dy = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
            if (dx > slack && dy > slack) faults.push_back("overlap: " + Describe(a) + " and " + Describe(b));
        }
    return faults;
}

}  // namespace testsupport
