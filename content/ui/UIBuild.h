#pragma once
// Small builders for the scenes' widgets: labels, bars, buttons and panels under a UI root, in the
// root's virtual pixels (0, 0 is the screen centre of a 1280 x 720 layout).
#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace content::ui {

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, float x = 0, float y = 0);
engine::UILabel* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float x,
                       float y, int fontSize = 24);
// A label whose text is the localisation key's.
engine::UILabel* LocalizedLabel(engine::GameObject* parent, const std::string& name, const std::string& key,
                                float x, float y, int fontSize = 24);
engine::UISprite* Box(engine::GameObject* parent, const std::string& name, float x, float y, int w, int h,
                      const engine::Color& color, int depth = 0);
// A horizontal bar (background and filled foreground) starting at 0.
engine::UIProgressBar* Bar(engine::GameObject* parent, const std::string& name, float x, float y, int w,
                           int h);
// A tappable button with a localised caption.
engine::UIButton* Button(engine::GameObject* parent, const std::string& name, const std::string& key, float x,
                         float y, std::function<void()> onClick, int w = 240, int h = 64);

}  // namespace content::ui
