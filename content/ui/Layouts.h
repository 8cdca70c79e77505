#pragma once
// The layouts of content/ui/ (the format is described in engine/ui/Layout.h), read when a scene or
// template needs them; a broken layout throws its DataError, so the scene that needs it does not open.
#include <string>

#include "engine/ui/Layout.h"

namespace content::ui {

// content/ui/<file>, read and checked.
engine::UILayout ReadLayout(const std::string& file);

// Reads the layout and builds its widgets under parent; returns the first one built.
engine::GameObject* BuildLayout(const std::string& file, engine::GameObject* parent,
                                const engine::UIActions& actions = {});

}  // namespace content::ui
