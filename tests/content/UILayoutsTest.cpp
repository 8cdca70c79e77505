// The game's own layout files: each one reads, and the control setup screen starts every control where
// the driving HUD puts it (the player's layout is kept as moves from there).
#include <gtest/gtest.h>

#include <filesystem>

#include "content/Content.h"
#include "content/ui/Layouts.h"
#include "content/ui/Sprites.h"
#include "engine/ui/Widgets.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// Reads the layout files from the content folder, first one by one and then two of them built side
// by side. The second test compares the driving HUD with the setup screen, matching controls by
// name under two separate roots. A control moved or resized in one file must therefore be changed
// in the other as well.
class UILayoutsTest : public testsupport::EngineTest {};

TEST_F(UILayoutsTest, EveryLayoutOfTheGameReads) {
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content::ContentDir() + "/ui")) {
        const std::string file = entry.path().filename().string();
        // These two lie in the same folder but aren't handed to ReadLayout.
        if (entry.path().extension() != ".json" || file == "driving_controls.json" || file == "sprites.json") continue;
        ++layouts;
        SCOPED_TRACE(file);
        EXPECT_NO_THROW(content::ui::ReadLayout(file));
    }
    // Guards against a wrong or empty folder, where the loop would pass without reading anything.
    EXPECT_GE(layouts, 9);
}

TEST_F(UILayoutsTest, TheSetupScreenStartsEachControlWhereTheHudPutsIt) {
    ASSERT_TRUE(content::LoadSprites());
    GameObject* hud = CreateUIRoot("Hud Root");
    GameObject* setup = CreateUIRoot("Setup Root");
    // The actions are empty because nothing is tapped here; only places and sizes matter.
    content::ui::ReadLayout("driving_hud.json")
        .Build(hud, {{"LO", [] {}},
                     {"HI", [] {}},
                     {"Differential", [] {}},
                     {"Camera", [] {}},
                     {"Respawn", [] {}},
                     {"Pause", [] {}},
                     {"Setting", [] {}}});
    content::ui::ReadLayout("control_setup.json")
        .Build(setup, {{"Save", [] {}}, {"Reset", [] {}}, {"Close", [] {}}});
    for (const char* name : {"SteeringWheel", "Arrows", "HandBrake", "Brake", "Gas", "Slide"}) {
        SCOPED_TRACE(name);
        GameObject* control =
            hud->transform()->Find(std::string("InputPanel/Controls/") + name)->gameObject();
        GameObject* item = setup->transform()->Find(std::string("Items/") + name)->gameObject();
        auto* a = control->GetComponent<UIAnchor>();
        auto* b = item->GetComponent<UIAnchor>();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->side, b->side);
        // Side and offset must both agree, since the same offset from another side of the screen
        // is a different place.
        EXPECT_EQ(a->localOffset, b->localOffset);
        // The item is as big as what the player touches of the control.
        const Bounds touched =
            UIWidget::CalculateRelativeWidgetBounds(control->transform(), control->transform());
        auto* face = item->GetComponent<UISprite>();
        // A control with its own widget is measured by its bounds, even if it also has a collider.
        // One with only a collider counts by the collider's size, and one with neither by the
        // bounds of what lies beneath it.
        const Vector3 size = control->GetComponent<UIWidget>()     ? touched.size()
                             : control->GetComponent<UICollider>() ? control->GetComponent<UICollider>()->size
                                                                   : touched.size();
        EXPECT_FLOAT_EQ(float(face->width()), size.x);
        EXPECT_FLOAT_EQ(float(face->height()), size.y);
    }
}

}  // namespace
