/*
 * Checks the layout and control components of the UI by setting their fields on objects under the
 * fixture's root and reading back positions, sizes and values. Expected numbers are in the root's
 * local units, with the origin at the screen centre and a screen of 1280 x 720 reaching to 640 and
 * 360. Some changes show as soon as a setter returns, such as enabling a grid or setting a bar's
 * value; others, such as a moved anchor or a touch, need a frame to run first.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/MathExpect.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;
using uitest::UITest;

TEST_F(UITest, GridsLayOutActiveChildrenWhenEnabledOrAsked) {
    GameObject* g = AddUIChild(root, "Grid");
    auto* grid = g->AddComponent<UIGrid>();
    // Disabled while the children are added, so the later enabling is what lays them out.
    grid->SetEnabled(false);
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->maxPerLine = 2;
    GameObject* a = AddUIChild(g, "a");
    GameObject* hidden = AddUIChild(g, "hidden");
    GameObject* b = AddUIChild(g, "b");
    GameObject* c = AddUIChild(g, "c");
    hidden->SetActive(false);
    // Moves the child off its cell; otherwise a position of zero would prove nothing.
    a->transform()->SetLocalPosition({7, 7, 0});

    grid->SetEnabled(true);  // lays out at once
    // Cells fill from left to right, then downwards, and the inactive child takes none. With two
    // per line, a and b share the first row and c, the third active child, starts the second at y
    // -50.
    EXPECT_EQ(a->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(b->transform()->localPosition(), Vector3(100, 0, 0));
    EXPECT_EQ(c->transform()->localPosition(), Vector3(0, -50, 0));

    // Smoothly: the children glide there over the next frames.
    grid->animateSmoothly = true;
    c->SetActive(false);
    b->SetActive(false);
    // The active children are now a and this one, so it belongs in the second cell at x 100. It
    // took no part in the first layout and glides there from 0.
    hidden->SetActive(true);
    // The flag is a request that the grid answers in its next update, so a frame must run before
    // anything moves.
    grid->repositionNow = true;
    Frames(1);
    Vector3 mid = hidden->transform()->localPosition();
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(mid.x, 100);
    Seconds(2);
    EXPECT_TRUE(mathtest::Near(hidden->transform()->localPosition(), Vector3(100, 0, 0)));
}

TEST_F(UITest, AnchorsKeepObjectsAtTheScreenSides) {
    GameObject* g = AddUIChild(root, "Corner");
    auto* anchor = g->AddComponent<UIAnchor>();
    anchor->side = UIAnchor::Side::TopRight;
    anchor->pixelOffset = {-10, -20};
    Frames(1);
    // The top right corner is at (640, 360); the offset of (-10, -20) gives (630, 340).
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(630, 340, 0), 1e-2f));

    anchor->SetEnabled(false);
    anchor->side = UIAnchor::Side::Center;
    anchor->pixelOffset = {0, 0};
    Frames(1);  // a disabled anchor leaves it
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(630, 340, 0), 1e-2f));
    // Enabling places the object at once, with the side and offset set while the anchor was off;
    // no frame is needed.
    anchor->SetEnabled(true);
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(0, 0, 0), 1e-2f));

    // On a screen half the size a local offset keeps its share of it; a pixel offset its pixels.
    Screen::SetSize(640, 360);
    // The root still spans 1280 x 720 local units on the smaller screen, so the corner stays at
    // (640, 360) and the local offset gives the same place as before.
    anchor->side = UIAnchor::Side::TopRight;
    anchor->localOffset = {-10, -20};
    Frames(1);
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(630, 340, 0), 1e-2f));
    anchor->localOffset = {0, 0};
    // One screen pixel is now two local units, so 10 and 20 pixels become 20 and 40 units: (640 -
    // 20, 360 - 40) is (620, 320).
    anchor->pixelOffset = {-10, -20};
    Frames(1);
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(620, 320, 0), 1e-2f));
}

TEST_F(UITest, BoundsOfAWidgetTree) {
    GameObject* panel = AddUIChild(root, "Panel");
    GameObject* a = AddUIChild(panel, "a");
    a->AddComponent<UISprite>()->SetDimensions(100, 40);  // centred: -50..50, -20..20
    GameObject* b = AddUIChild(panel, "b");
    b->transform()->SetLocalPosition({300, -100, 0});
    auto* sb = b->AddComponent<UILabel>();
    sb->pivot = UIPivot::TopLeft;  // 300..350, -130..-100
    sb->SetDimensions(50, 30);
    GameObject* off = AddUIChild(panel, "off");
    off->transform()->SetLocalPosition({-1000, 0, 0});
    // Keeps its default size. The bound of -1050 below relies on a default width of 100, half of
    // it to the left of x -1000.
    off->AddComponent<UISprite>();
    off->SetActive(false);

    // The box joins both active widgets: the left and top edges come from a, the right and bottom
    // from b. The inactive widget far to the left does not count unless the last argument asks for
    // it.
    Bounds bounds = UIWidget::CalculateRelativeWidgetBounds(root->transform(), panel->transform());
    EXPECT_TRUE(mathtest::Near(bounds.min(), Vector3(-50, -130, 0), 1e-3f));
    EXPECT_TRUE(mathtest::Near(bounds.max(), Vector3(350, 20, 0), 1e-3f));
    Bounds all = UIWidget::CalculateRelativeWidgetBounds(root->transform(), panel->transform(), true);
    EXPECT_NEAR(all.min().x, -1050, 1e-3f);
}

TEST_F(UITest, ProgressBarsFillTheirForegroundAndPlaceTheThumb) {
    GameObject* g = AddUIChild(root, "Bar");
    auto* back = g->AddComponent<UISprite>();
    back->SetDimensions(200, 20);
    GameObject* fill = AddUIChild(g, "Fill");
    auto* fg = fill->AddComponent<UISprite>();
    fg->type = UISprite::Type::Filled;
    GameObject* thumb = AddUIChild(g, "Thumb");
    auto* bar = g->AddComponent<UIProgressBar>();
    bar->foregroundWidget = fg;
    bar->backgroundWidget = back;
    bar->thumb = thumb->transform();
    bar->SetValue(0.4f);
    EXPECT_FLOAT_EQ(fg->fillAmount(), 0.4f);
    // The bar is 200 wide and centred, so it runs from -100 to 100 and 0.4 of it lies at -100 + 80
    // = -20.
    EXPECT_TRUE(mathtest::Near(thumb->transform()->localPosition(), Vector3(-20, 0, 0), 1e-3f));
    // Values above the range are clamped to 1, not refused.
    bar->SetValue(7);
    EXPECT_FLOAT_EQ(bar->value(), 1);

    // A plain foreground widget is cut to the value instead.
    fg->type = UISprite::Type::Simple;
    fg->SetDimensions(200, 20);
    bar->SetValue(0.25f);
    // A quarter of the full width of 200.
    EXPECT_EQ(fg->width(), 50);

    // Fill amounts stay within 0..1.
    fg->SetFillAmount(-3);
    EXPECT_EQ(fg->fillAmount(), 0);
}

TEST_F(UITest, ScrollViewsMoveByWholeSteps) {
    GameObject* g = AddUIChild(root, "List");
    auto* sv = g->AddComponent<UIScrollView>();
    sv->movement = UIScrollView::Movement::Vertical;
    sv->scrollStep = 80;
    sv->Scroll(1);
    EXPECT_EQ(sv->scrolled(), Vector3(0, 80, 0));
    sv->movement = UIScrollView::Movement::Horizontal;
    sv->Scroll(2);
    // Horizontal steps count to the left, so 2 steps of 80 give -160. The 80 from the vertical
    // step stays: changing the movement does not reset the other axis.
    EXPECT_EQ(sv->scrolled(), Vector3(-160, 80, 0));
    sv->ResetPosition();
    EXPECT_EQ(sv->scrolled(), Vector3::zero());
}

TEST_F(UITest, DragObjectsFollowTheFinger) {
    GameObject* item = Box("Pedal", 0, 0, 100, 100, 1);
    item->AddComponent<UIDragObject>();
    // The finger has to land on the box's collider first. A frame runs after each change of the
    // touch so that the press, the move and the release are seen as separate events.
    InputSystem::Current().TouchBegin(1, At(0, 0));
    Frames(1);
    InputSystem::Current().TouchMove(1, At(150, -60));
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    // The box started at the origin under the finger, and one pixel is one local unit, so it ends
    // at the finger's own offset.
    EXPECT_TRUE(mathtest::Near(item->transform()->localPosition(), Vector3(150, -60, 0), 1e-2f));
}
