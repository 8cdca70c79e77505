#pragma once
// Sprites by name for layouts and code: atlases registered once at start (content paints its own from
// shapes) and looked up by the names of the sprites they hold. A name held by two atlases is the later
// one's. A button's face may have state sprites beside its own: "<sprite>.pressed" while a touch holds
// it, "<sprite>.disabled" while it takes no touches.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ProceduralTexture.h"
#include "engine/ui/Widgets.h"

namespace engine {

class UISprites {
public:
    // Adds the atlas, or replaces the one of the same name.
    static void Register(std::shared_ptr<UIAtlas> atlas);
    // The atlas holding the sprite, or null.
    static std::shared_ptr<UIAtlas> AtlasOf(const std::string& sprite);
    static bool Has(const std::string& sprite) { return AtlasOf(sprite) != nullptr; }
    static std::vector<std::shared_ptr<UIAtlas>> atlases();
    static void Clear();
};

// Packs pictures painted from shapes into one atlas texture, row by row with clear pixels between
// them. The rectangles are laid out at once; the pictures are painted when the texture is first used.
class UIAtlasBuilder {
public:
    using Paint = std::function<void(ProceduralTexture::ShapePainter&)>;

    explicit UIAtlasBuilder(std::string name, float pixelSize = 1) : name_(std::move(name)), pixelSize_(pixelSize) {}

    // A picture of width x height pixels; borders (left, right, top, bottom, in its pixels) make a
    // sliced sprite (a panel whose corners keep their size as it stretches).
    void Add(const std::string& sprite, int width, int height, Paint paint, int left = 0, int right = 0, int top = 0,
             int bottom = 0);
    std::shared_ptr<UIAtlas> Build() const;

private:
    struct Entry {
        std::string name;
        int width, height;
        Paint paint;
        int left, right, top, bottom;
    };
    std::string name_;
    float pixelSize_;
    std::vector<Entry> entries_;
};

}  // namespace engine
