#pragma once
// A UI root with its camera on a 1280 x 720 screen: one local unit of the root is one screen pixel,
// local (0, 0) is the screen centre.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "support/EngineFixture.h"

namespace uitest {

using namespace engine;

// Writes every event it receives into a shared log, prefixed with its object's name.
class Recorder : public Component, public UIEventHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPress(bool p) override { Add(p ? "press" : "release"); }
    void OnClick() override { Add("click"); }
    void OnDragStart() override { Add("dragstart"); }
    void OnDrag(Vector2) override { Add("drag"); }
    void OnDragEnd() override { Add("dragend"); }
    void OnDrop(GameObject* d) override { Add("drop " + d->name); }

private:
    void Add(const std::string& what) {
        if (log) log->push_back(name() + " " + what);
    }
};

class UITest : public testsupport::EngineTest {
protected:
    UITest() {
        root = CreateUIRoot();
        Frames(1);
    }
    static Vector2 At(float x, float y) { return {640 + x, 360 + y}; }

    // A sprite with a collider and a recorder, centred at local (x, y).
    GameObject* Box(const std::string& name, float x, float y, int w, int h, int depth, GameObject* parent = nullptr) {
        GameObject* g = AddUIChild(parent ? parent : root, name);
        g->transform()->SetLocalPosition({x, y, 0});
        auto* s = g->AddComponent<UISprite>();
        s->SetDimensions(w, h);
        s->depth = depth;
        g->AddComponent<UICollider>();
        g->AddComponent<Recorder>()->log = &log;
        return g;
    }
    void Touch(Vector2 p) {
        InputSystem::Current().TouchBegin(1, p);
        Frames(1);
        InputSystem::Current().TouchEnd(1);
        Frames(1);
    }

    GameObject* root = nullptr;
    std::vector<std::string> log;
};

}  // namespace uitest
