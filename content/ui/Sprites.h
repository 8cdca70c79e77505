#pragma once
// The interface's sprites: ui/sprites.json describes each as shapes; they are painted into one atlas
// and registered with the widget toolkit (engine/ui/UISprites.h), so layouts name them.
#include <memory>
#include <string>

#include "engine/ui/Widgets.h"

namespace content {

// Reads the atlas of a sprites file, its pictures painted when it is first drawn; throws DataError
// (file, JSON path, what was expected) at the first fault.
std::shared_ptr<engine::UIAtlas> ReadSprites(const std::string& path);

// Reads ui/sprites.json and registers it (RegisterContent does it once). A broken file is reported
// on the console and registers nothing: the layouts naming its sprites then do not build, and buttons
// are flat.
bool LoadSprites();

}  // namespace content
