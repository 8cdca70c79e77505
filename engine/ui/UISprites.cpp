/*
 * Finds sprites by name among registered atlases and packs painted pictures into new ones. Build
 * fixes every rectangle at once but leaves the pixels to a painter function stored in the atlas,
 * which runs when the texture is first asked for. A built atlas is found by name only after it has
 * been passed to Register.
 */
#include "engine/ui/UISprites.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<std::shared_ptr<UIAtlas>>& Atlases() {
    static std::vector<std::shared_ptr<UIAtlas>> a;
    return a;
}
}  // namespace

void UISprites::Register(std::shared_ptr<UIAtlas> atlas) {
    if (!atlas) return;
    auto& all = Atlases();
    // A replaced atlas goes to the end of the list, so it also becomes the first one AtlasOf
    // searches. Sprites that hold the old one keep it alive through their shared pointer.
    std::erase_if(all, [&](const std::shared_ptr<UIAtlas>& a) { return a->name == atlas->name; });
    all.push_back(std::move(atlas));
}

std::shared_ptr<UIAtlas> UISprites::AtlasOf(const std::string& sprite) {
    if (sprite.empty()) return nullptr;
    auto& all = Atlases();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->GetSprite(sprite)) return *it;
    return nullptr;
}

std::vector<std::shared_ptr<UIAtlas>> UISprites::atlases() { return Atlases(); }

void UISprites::Clear() { Atlases().clear(); }

void UIAtlasBuilder::Add(const std::string& sprite, int width, int height, Paint paint, int left, int right, int top,
                         int bottom) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name == sprite; });
    // A size of 0 or less becomes 1, so every entry has at least one pixel to paint.
    entries_.push_back({sprite, std::max(1, width), std::max(1, height), std::move(paint), left, right, top, bottom});
}

std::shared_ptr<UIAtlas> UIAtlasBuilder::Build() const {
    // Clear pixels around every picture keep filtering and the smaller mip levels from mixing them.
    constexpr int kGap = 4;
    std::vector<const Entry*> order;
    for (const Entry& e : entries_) order.push_back(&e);
    // Tallest first puts pictures of similar height on the same shelf, which wastes less space.
    // Equal heights keep the order they were added in.
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->height > b->height; });
    int widest = kGap;
    long area = 0;
    for (const Entry* e : order) {
        widest = std::max(widest, e->width + 2 * kGap);
        area += long(e->width + kGap) * long(e->height + kGap);
    }
    // Doubles until the widest picture fits and the square holds twice the padded area. Three
    // pictures of 100x100 give 3 * 104 * 104 = 32448, so 128 is too small and 256 fits, as 65536
    // exceeds 64896.
    int side = 64;
    while (side < widest || long(side) * long(side) < area * 2) side *= 2;

    // Shelves from the top of the picture down, as atlas rectangles count.
    struct Place {
        Entry entry;
        int x, y;
    };
    // Shared and holding copies of the entries, because the painter below uses them after Build
    // has returned and perhaps after the builder is gone.
    auto places = std::make_shared<std::vector<Place>>();
    int x = kGap, y = kGap, shelf = 0;
    for (const Entry* e : order) {
        if (x + e->width + kGap > side) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        places->push_back({*e, x, y});
        x += e->width + kGap;
        shelf = std::max(shelf, e->height);
    }
    // Chosen apart from the width, from the shelves really used, so the texture need not be
    // square.
    int height = 64;
    while (height < y + shelf + kGap) height *= 2;

    auto atlas = std::make_shared<UIAtlas>();
    atlas->name = name_;
    atlas->pixelSize = pixelSize_;
    for (const Place& p : *places) {
        const Entry& e = p.entry;
        UISpriteData s;
        s.name = e.name;
        s.x = p.x;
        s.y = p.y;
        s.width = e.width;
        s.height = e.height;
        s.borderLeft = e.left;
        s.borderRight = e.right;
        s.borderTop = e.top;
        s.borderBottom = e.bottom;
        atlas->AddSprite(s);
    }
    atlas->painter = [places, side, height, name = name_] {
        std::vector<Color32> px(std::size_t(side) * std::size_t(height), Color32(0, 0, 0, 0));
        for (const Place& p : *places) {
            const Entry& e = p.entry;
            ProceduralTexture::ShapePainter painter(e.width, e.height);
            if (e.paint) e.paint(painter);
            const std::vector<Color32> picture = painter.Pixels();
            // Picture rows run bottom first; the atlas rectangle's top row is the picture's last.
            for (int row = 0; row < e.height; ++row) {
                // With height 256, y 4 and a picture 100 high, its top row 99 goes to texture row
                // 251 and its row 0 to row 152.
                int texRow = height - 1 - (p.y + (e.height - 1 - row));
                std::copy_n(picture.begin() + std::ptrdiff_t(row) * e.width, e.width,
                            px.begin() + std::ptrdiff_t(texRow) * side + p.x);
            }
        }
        auto tex = std::make_shared<Texture2D>(side, height);
        tex->name = name;
        tex->wrapMode = TextureWrapMode::Clamp;
        tex->filterMode = FilterMode::Trilinear;
        tex->SetPixels32(px);
        return tex;
    };
    return atlas;
}

}  // namespace engine
