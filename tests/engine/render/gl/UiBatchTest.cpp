// The widget geometry the UI cameras draw: order, shapes of sprites, batches by texture.
#include <gtest/gtest.h>

#include "engine/render/gl/UiBatch.h"
#include "engine/ui/UICamera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The base fixture is constructed first, so CreateUIRoot runs in a ready engine, and fonts must
// stay above builder, which takes it in its initializer.
class UiBatchTest : public testsupport::EngineTest {
protected:
    FontLibrary fonts;
    UiBuilder builder{fonts};
    GameObject* root = CreateUIRoot();
    // The box covers 32 of the texture's 64 texels each way, so its u runs from 0 to 0.5. The fill
    // check in SpriteShapes rests on these sizes.
    std::shared_ptr<UIAtlas> atlas = [] {
        auto a = std::make_shared<UIAtlas>();
        a->texture = std::make_shared<Texture2D>(64, 64);
        a->AddSprite({"box", 0, 0, 32, 32, 8, 8, 8, 8});
        return a;
    }();

    // A null parent means the UI root. The fixed 100 x 50 size is what the tile count and the
    // filled width are worked out from.
    template <class W>
    W* Widget(const std::string& name, int depth = 0, GameObject* parent = nullptr) {
        auto* g = AddUIChild(parent ? parent : root, name);
        auto* w = g->AddComponent<W>();
        w->depth = depth;
        w->SetDimensions(100, 50);
        return w;
    }
    UiGeometry Build() {
        // A frame runs before the widgets are collected, so the geometry comes from a scene the
        // engine has stepped since the test changed it.
        Frames(1);
        UiGeometry geo;
        builder.Build(root->GetComponentsInChildren<UIWidget>(), Matrix4x4::identity(), 1280, 720, geo);
        return geo;
    }
};

// Widget a has depth 5 and b only 0, yet a is drawn first: the panel's depth is compared before
// the widget's. Within Back, c at -3 goes before a.
TEST_F(UiBatchTest, PanelsThenWidgetDepthDecideTheOrder) {
    auto* back = AddUIChild(root, "Back");
    back->AddComponent<UIPanel>()->depth = 1;
    auto* front = AddUIChild(root, "Front");
    front->AddComponent<UIPanel>()->depth = 2;
    auto* a = Widget<UISprite>("a", 5, back);
    auto* b = Widget<UISprite>("b", 0, front);
    auto* c = Widget<UISprite>("c", -3, back);
    auto* d = Widget<UISprite>("d", 0, front);
    std::vector<UIWidget*> order{a, b, c, d};
    UiBuilder::SortForDrawing(order);
    EXPECT_EQ(order, (std::vector<UIWidget*>{c, a, b, d}));  // ties keep the hierarchy order
    // Whatever order they come in (widgets come on in any order), and an object's own widget before
    // its children's.
    std::vector<UIWidget*> shuffled{d, c, b, a};
    // Here d stands before b in the input at equal depth, so a merely stable sort would leave it
    // first. The tie has to be settled by place in the hierarchy.
    UiBuilder::SortForDrawing(shuffled);
    EXPECT_EQ(shuffled, (std::vector<UIWidget*>{c, a, b, d}));
    auto* outer = Widget<UISprite>("outer", 7);
    auto* inner = Widget<UISprite>("inner", 7, outer->gameObject());
    auto* beside = Widget<UISprite>("beside", 7);
    std::vector<UIWidget*> family{beside, inner, outer};
    UiBuilder::SortForDrawing(family);
    EXPECT_EQ(family, (std::vector<UIWidget*>{outer, inner, beside}));
}

TEST_F(UiBatchTest, SpriteShapes) {
    struct Case {
        UISprite::Type type;
        float fill;
        std::size_t quads;
        bool textured;
    } cases[] = {
        {UISprite::Type::Simple, 1, 1, true},
        {UISprite::Type::Sliced, 1, 9, true},
        {UISprite::Type::Filled, 0.5f, 1, true},
        {UISprite::Type::Filled, 0, 0, true},
        {UISprite::Type::Tiled, 1, 8, true},  // 100 x 50 in 32 x 32 tiles: 4 x 2
    };
    for (const Case& c : cases) {
        auto* s = Widget<UISprite>("s");
        s->atlas = atlas;
        s->spriteName = "box";
        s->type = c.type;
        s->SetFillAmount(c.fill);
        UiGeometry geo = Build();
        // A quad is two triangles, hence six indices: 54 for the sliced sprite, 48 for the tiled
        // one, none for a fill of 0.
        EXPECT_EQ(geo.indices.size(), c.quads * 6) << int(c.type);
        if (c.quads) {
            ASSERT_EQ(geo.batches.size(), 1u);
            EXPECT_EQ(geo.batches[0].kind, UiDrawBatch::Kind::Texture);
        }
        if (c.type == UISprite::Type::Filled && c.fill == 0.5f) {
            // Half the width, from the left, and half the sprite's texture.
            float minX = 1e9f, maxX = -1e9f, maxU = 0;
            for (auto& v : geo.vertices) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                maxU = std::max(maxU, v.u);
            }
            // The vertices carry the root's scale. Dividing it out gives widget units, so half of
            // 100 must come to 50.
            Vector3 scale = root->transform()->localScale();
            EXPECT_NEAR((maxX - minX) / scale.x, 50.0f, 0.01f);
            EXPECT_NEAR(maxU, 0.25f, 1e-4f);  // 16 of 64 texels
        }
        // The cases share one root, so a sprite left alive would add its quads to the next case's
        // count.
        Destroy(s->gameObject());
    }
}

TEST_F(UiBatchTest, SpritesWithoutPicturesAreFlatAndTexturesCutBatches) {
    auto* flat = Widget<UISprite>("flat", 0);
    flat->color = Color::red();
    auto* pic = Widget<UITexture>("pic", 1);
    pic->mainTexture = std::make_shared<Texture2D>(4, 4);
    auto* empty = Widget<UITexture>("empty", 2);  // no texture: nothing to draw
    (void)empty;
    auto* label = Widget<UILabel>("label", 3);
    label->SetText("Go");
    auto* hidden = Widget<UISprite>("hidden", 4);
    // An alpha of 0 keeps the sprite out of the geometry altogether, so of the five widgets three
    // are counted.
    hidden->SetAlpha(0);

    UiGeometry geo = Build();
    ASSERT_EQ(geo.batches.size(), 3u);
    EXPECT_EQ(geo.batches[0].kind, UiDrawBatch::Kind::Solid);
    EXPECT_EQ(geo.batches[1].kind, UiDrawBatch::Kind::Texture);
    EXPECT_EQ(geo.batches[2].kind, UiDrawBatch::Kind::Glyphs);
    EXPECT_EQ(geo.widgets, 3);
    EXPECT_EQ(geo.glyphs, 2);
    // The first vertex belongs to the lowest depth, which is the red sprite without an atlas.
    // Colour channels are bytes, so full red is 255.
    EXPECT_EQ(geo.vertices[0].r, 255);
    EXPECT_EQ(geo.vertices[0].g, 0);
}

TEST_F(UiBatchTest, PanelAlphaFadesWhatIsBelow) {
    auto* panel = AddUIChild(root, "Panel");
    panel->AddComponent<UIPanel>()->alpha = 0.5f;
    auto* s = Widget<UISprite>("s", 0, panel);
    s->color = Color(1, 1, 1, 0.5f);
    UiGeometry geo = Build();
    ASSERT_FALSE(geo.vertices.empty());
    // Panel and sprite alpha multiply: 0.5 * 0.5 * 255 is 63.75. The tolerance of 1 accepts either
    // way of rounding.
    EXPECT_NEAR(geo.vertices[0].a, 64, 1);
}

}  // namespace
