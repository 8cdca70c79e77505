#pragma once
// The decals of the decal editor, drawn when first asked for: six categories of small pictures (shapes
// and stripes, flames and marks, mud and our own badges, flags, animals, letters and numbers).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "game/data/Vardo.h"

namespace content {

struct DecalPicture {
    std::string name;
    std::shared_ptr<engine::Texture2D> texture;
    bool tintable = false;  // drawn white, to take the chosen colour
    bool mirror = true;     // shown flipped on the car's other side (lettering and flags are not)
};

struct DecalCategory {
    Vardo::DecalButtonType type;
    std::string name;  // the category button's caption key
    std::vector<DecalPicture> decals;
};

// The six categories in their buttons' order.
const std::vector<DecalCategory>& DecalCategories();

}  // namespace content
