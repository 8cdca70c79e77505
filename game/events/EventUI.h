#pragma once
// The few things every event panel does with its widgets: show or hide a part, set a label, and the
// button sound.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"

namespace eventui {

inline void Show(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

inline void Text(const engine::Ref<engine::UILabel>& l, const std::string& text) {
    if (l) l->SetText(text);
}

inline void ButtonSound() {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON3);
}

}  // namespace eventui
