// Sprites by name: atlases painted from shapes and registered, named by layouts, sliced where they
// have borders, and a button's face showing its pressed and disabled sprites.
#include "engine/ui/UISprites.h"

#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;
using uitest::UITest;

namespace {

// Swaps the registry that the whole process shares for one small atlas of four sprites, and puts
// the former atlases back afterwards. Three faces with borders and one dot without them are enough
// to tell sliced from unsliced sprites and to give a button its states.
class SpritesTest : public UITest {
protected:
    // The initialiser copies the list of atlases before the body clears the registry; the shared
    // pointers in it keep them alive until the destructor registers them again.
    SpritesTest() : kept(UISprites::atlases()) {
        // The game's own sprites stand aside while these are tested.
        UISprites::Clear();
        UIAtlasBuilder b("Test", 0.5f);
        // The inner lambda takes the colour by value because shapes are painted when the texture
        // is first asked for, long after the temporary behind the reference has gone.
        auto box = [](const Color& c) {
            return [c](ProceduralTexture::ShapePainter& p) { p.Box({0, 0}, {40, 40}, 10, c); };
        };
        b.Add("face", 40, 40, box(Color::white()), 12, 12, 12, 12);
        // A button showing "face" finds its other states by these suffixes, so the part before the
        // dot has to match the plain sprite's name.
        b.Add("face.pressed", 40, 40, box(Color(0.5f, 0.5f, 0.5f, 1)), 12, 12, 12, 12);
        b.Add("face.disabled", 40, 40, box(Color(0.3f, 0.3f, 0.3f, 1)), 12, 12, 12, 12);
        b.Add("dot", 16, 16, [](ProceduralTexture::ShapePainter& p) { p.Circle({0, 0}, 8, Color::white()); });
        atlas = b.Build();
        UISprites::Register(atlas);
    }
    // Clears first so that the test atlas does not stay registered beside the restored ones, which
    // go back in the order they were read.
    ~SpritesTest() override {
        UISprites::Clear();
        for (auto& a : kept) UISprites::Register(a);
    }
    std::vector<std::shared_ptr<UIAtlas>> kept;
    std::shared_ptr<UIAtlas> atlas;
};

TEST_F(SpritesTest, TheAtlasHoldsEachPictureWhereItsRectangleSaysAndPaintsOnlyWhenAskedFor) {
    EXPECT_EQ(atlas->texture, nullptr);  // laid out, not painted
    const UISpriteData* dot = atlas->GetSprite("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width, 16);
    const auto& tex = atlas->GetTexture();
    ASSERT_NE(tex, nullptr);
    // Rectangles count rows from the top of the picture, texture rows from the bottom.
    auto at = [&](const UISpriteData& s, int x, int yFromTop) {
        // The flip needs the -1 because rows count from 0: in a texture 64 high, row 10 from the
        // top is row 53 from the bottom.
        return tex->GetPixel(s.x + x, tex->height() - 1 - (s.y + yFromTop));
    };
    EXPECT_GT(at(*dot, 8, 8).a, 0.99f);
    // The corner lies over 10 pixels from the centre of the 16 pixel square, outside the circle's
    // radius of 8.
    EXPECT_LT(at(*dot, 0, 0).a, 0.01f);  // the corner of a circle's square is clear
    const UISpriteData* pressed = atlas->GetSprite("face.pressed");
    EXPECT_NEAR(at(*pressed, 20, 20).r, 0.5f, 0.01f);
    EXPECT_EQ(pressed->borderTop, 12);
    // No two rectangles share a pixel.
    auto names = atlas->spriteNames();
    // Starting j after i compares each pair once and keeps a sprite from being compared with
    // itself.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const UISpriteData *a = atlas->GetSprite(names[i]), *b = atlas->GetSprite(names[j]);
            // Rectangles that merely touch count as apart: one at x 0 with width 40 covers columns
            // 0 to 39, so a neighbour may start at 40.
            bool apart = a->x + a->width <= b->x || b->x + b->width <= a->x || a->y + a->height <= b->y ||
                         b->y + b->height <= a->y;
            EXPECT_TRUE(apart) << names[i] << " and " << names[j];
        }
}

TEST_F(SpritesTest, ALayoutNamesSpritesAndAButtonShowsItsStates) {
    const UILayout layout = UILayout::Parse(R"({"widgets": [
        {"name": "Panel", "kind": "box", "sprite": "face", "size": [300, 100]},
        {"name": "Dial", "kind": "box", "sprite": "dot", "fill": "Radial180", "invert": true, "fillAmount": 0.25},
        {"name": "Go", "kind": "button", "key": "GO", "sprite": "face", "at": [0, -200], "action": "Go"},
        {"name": "Plain", "kind": "button", "key": "PLAIN", "at": [0, 200]}]})",
                                            "ui/page.json");
    layout.Build(root, {{"Go", [] {}}});
    auto* panel = UIFind<UISprite>(root, "Panel", layout.file());
    EXPECT_EQ(panel->atlas, atlas);
    // The layout gives the panel no fill or type; the 12 pixel borders of "face" make it sliced.
    EXPECT_EQ(panel->type, UISprite::Type::Sliced);  // it has borders
    auto* dial = UIFind<UISprite>(root, "Dial", layout.file());
    EXPECT_EQ(dial->type, UISprite::Type::Filled);
    EXPECT_EQ(dial->fillDirection, UISprite::FillDirection::Radial180);
    EXPECT_TRUE(dial->invert);
    // Without a "button" sprite registered, a button's face stays a flat rectangle.
    EXPECT_EQ(UIFind<UISprite>(root, "Plain", layout.file())->atlas, nullptr);

    GameObject* go = UIFind(root, "Go", layout.file());
    auto* face = go->GetComponent<UISprite>();
    auto* button = go->GetComponent<UIButton>();
    Frames(1);
    // Pressed and released by hand, not with Touch(), because the face has to be looked at while
    // the finger is still down.
    InputSystem::Current().TouchBegin(1, At(0, -200));
    Frames(1);
    EXPECT_EQ(face->spriteName, "face.pressed");
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_EQ(face->spriteName, "face");
    // The disabled face appears within the call itself; no frame runs before the check.
    button->SetEnabled(false);
    EXPECT_EQ(face->spriteName, "face.disabled");
    InputSystem::Current().TouchBegin(1, At(0, -200));
    Frames(1);
    EXPECT_EQ(face->spriteName, "face.disabled");  // a disabled button does not press
    // Lifts the finger before the button is enabled again, so that the return to the plain face is
    // not mixed up with a press still held.
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    button->SetEnabled(true);
    EXPECT_EQ(face->spriteName, "face");
}

// A bad sprite name in a nested widget has to stop the whole build with an error that gives the
// file, the path of the widget and the field.
TEST_F(SpritesTest, ASpriteNoAtlasHoldsBuildsNothing) {
    const UILayout layout = UILayout::Parse(
        R"({"widgets": [{"name": "Menu", "kind": "panel", "children": [
             {"name": "Icon", "kind": "box", "sprite": "icon_nowhere"}]}]})",
        "ui/menu.json");
    try {
        layout.Build(root);
        ADD_FAILURE() << "built with an unknown sprite";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "ui/menu.json: Menu/Icon: sprite: no sprite \"icon_nowhere\" among the registered atlases");
    }
    // The fault is in the child, yet its parent must not stay under the root either: a failed
    // build leaves no half-made page.
    EXPECT_EQ(root->transform()->Find("Menu"), nullptr);
}

}  // namespace
