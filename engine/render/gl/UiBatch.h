#pragma once
// The widgets a UI camera draws, as one list of world-space quads in drawing order (panel depth, then
// widget depth, then hierarchy order), cut into batches by texture. Pure CPU work: the GL side
// uploads the result and draws the batches.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/Text.h"
#include "engine/ui/Widgets.h"

namespace engine {

// Faces by name, loaded on first use. The default face must exist; a label asking for a face that
// does not exist is drawn in the default one (reported once on the console).
class FontLibrary {
public:
    // Throws FontError when the default face cannot be loaded.
    explicit FontLibrary(const std::string& defaultFace = "DejaVuSans");
    FontFace& Get(const std::string& name);
    FontFace& Default() { return *default_; }
    GlyphAtlas& atlas() { return atlas_; }

private:
    std::shared_ptr<FontFace> default_;
    std::map<std::string, std::shared_ptr<FontFace>> faces_;
    GlyphAtlas atlas_;
};

struct UiDrawBatch {
    enum class Kind { Solid, Texture, Glyphs };
    Kind kind = Kind::Solid;
    std::shared_ptr<Texture> texture;
    std::size_t firstIndex = 0, indexCount = 0;
};

struct UiGeometry {
    std::vector<GlVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawBatch> batches;
    int widgets = 0;
    int glyphs = 0;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        widgets = glyphs = 0;
    }
};

class UiBuilder {
public:
    explicit UiBuilder(FontLibrary& fonts) : fonts_(fonts) {}

    // Sorts the widgets into drawing order and appends the visible ones' quads. viewProj and the
    // viewport size (pixels) tell how large a local unit shows, so text is rasterised at its size.
    void Build(std::vector<UIWidget*> widgets, const Matrix4x4& viewProj, int viewportWidth, int viewportHeight,
               UiGeometry& out);

    // The drawing order Build uses.
    static void SortForDrawing(std::vector<UIWidget*>& widgets);

    // Drops cached layouts of labels that are gone.
    void Forget(const std::vector<UIWidget*>& live);

private:
    struct CachedLabel {
        std::string text;
        TextLayoutParams params;
        std::string font;
        std::uint64_t generation = 0;
        TextLayout layout;
    };
    void AddSprite(UISprite& s, const Matrix4x4& m, const Color32& c, UiGeometry& out);
    void AddTexture(UITexture& t, const Matrix4x4& m, const Color32& c, UiGeometry& out);
    void AddLabel(UILabel& l, const Matrix4x4& m, const Matrix4x4& viewProj, int vw, int vh, UiGeometry& out);
    void Begin(UiGeometry& out, UiDrawBatch::Kind kind, const std::shared_ptr<Texture>& tex);

    FontLibrary& fonts_;
    std::unordered_map<const UILabel*, CachedLabel> labels_;
};

}  // namespace engine
