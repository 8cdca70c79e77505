/*
 * Builds common widgets in code, each on a new child object placed relative to its parent. The
 * larger ones are put together from the smaller: a bar from two boxes, a button from a box and a
 * localised label. The depths given here order the parts of a widget among themselves.
 */
#include "content/ui/UIBuild.h"

namespace content::ui {

using namespace engine;

GameObject* Panel(GameObject* parent, const std::string& name, float x, float y) {
    GameObject* g = AddUIChild(parent, name);
    g->transform()->SetLocalPosition({x, y, 0});
    g->AddComponent<UIPanel>();
    return g;
}

UILabel* Label(GameObject* parent, const std::string& name, const std::string& text, float x, float y,
               int fontSize) {
    GameObject* g = AddUIChild(parent, name);
    g->transform()->SetLocalPosition({x, y, 0});
    auto* l = g->AddComponent<UILabel>();
    l->SetText(text);
    l->fontSize = fontSize;
    l->depth = 10;
    // The width is a rough guess of one font size per byte of text, but at least 200: at size 24,
    // 5 bytes give 200 x 32 and 10 bytes give 240 x 32.
    l->SetDimensions(std::max<int>(int(text.size()) * fontSize, 200), fontSize + 8);
    return l;
}

UILabel* LocalizedLabel(GameObject* parent, const std::string& name, const std::string& key, float x, float y,
                        int fontSize) {
    // The key serves as the first text, so the box is sized here by the key's length and not by
    // the translation's.
    UILabel* l = Label(parent, name, key, x, y, fontSize);
    l->gameObject()->AddComponent<UILocalize>()->key = key;
    return l;
}

UISprite* Box(GameObject* parent, const std::string& name, float x, float y, int w, int h, const Color& color,
              int depth) {
    GameObject* g = AddUIChild(parent, name);
    g->transform()->SetLocalPosition({x, y, 0});
    auto* s = g->AddComponent<UISprite>();
    s->SetDimensions(w, h);
    s->color = color;
    s->depth = depth;
    return s;
}

UIProgressBar* Bar(GameObject* parent, const std::string& name, float x, float y, int w, int h) {
    GameObject* g = AddUIChild(parent, name);
    g->transform()->SetLocalPosition({x, y, 0});
    UISprite* back = Box(g, "Background", 0, 0, w, h, Color(0.15f, 0.15f, 0.15f, 0.9f), 1);
    UISprite* fill = Box(g, "Foreground", 0, 0, w, h, Color(0.95f, 0.6f, 0.1f, 1), 2);
    fill->type = UISprite::Type::Filled;
    fill->fillDirection = UISprite::FillDirection::Horizontal;
    auto* bar = g->AddComponent<UIProgressBar>();
    bar->backgroundWidget = back;
    bar->foregroundWidget = fill;
    // Set after both widgets are assigned, so the bar already has its foreground when it gets its
    // starting value.
    bar->SetValue(0);
    return bar;
}

UIButton* Button(GameObject* parent, const std::string& name, const std::string& key, float x, float y,
                 std::function<void()> onClick, int w, int h) {
    UISprite* face = Box(parent, name, x, y, w, h, Color(0.2f, 0.35f, 0.2f, 0.95f), 5);
    // Collider and button sit on the face's own object, so the caption is a child of what is
    // tapped.
    GameObject* g = face->gameObject();
    g->AddComponent<UICollider>();
    auto* b = g->AddComponent<UIButton>();
    b->onClick.push_back(std::move(onClick));
    // Label gives a depth of 10; the caption is brought down to 6, just above the face's 5.
    LocalizedLabel(g, "Label", key, 0, 0, 26)->depth = 6;
    return b;
}

}  // namespace content::ui
