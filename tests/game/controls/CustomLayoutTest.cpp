// The player's layout of the driving controls: stored by the setup screen, read by the driving controls.
#include <gtest/gtest.h>

#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UITestSupport.h"
#include "game/controls/CustomControl.h"
#include "game/data/DB.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Follows a player's control layout from the setup screen to the driving controls. A setup item
// and a driving control are linked only by a key: saving writes the item's position to PlayerPrefs
// under that key, and a ReadCustomControl with the same key later moves its own object there. The
// fixture keeps the prefs in a temporary directory and supplies the setup screen as a template.
// Opening, closing and placing take frames or seconds, so the tests advance time between an action
// and its check.
class LayoutTest : public uitest::UITest {
  protected:
    LayoutTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        setupTemplate.build = [this] { return BuildSetup(); };
        GameObject* g = GameObject::Create("ControlSetupInterface");
        setup = g->AddComponent<ControlSetupInterface>();
        setup->MainGUICamera = root->transform()->Find("Camera")->gameObject();
        setup->ControlSetupGUI = &setupTemplate;
        Frames(1);
    }
    // The destructor body runs before the members go, so the prefs file is closed while its
    // temporary directory still exists.
    ~LayoutTest() override { PlayerPrefs::Close(); }

    // An anchored control at the bottom right of the screen (local (300 - left, -200)).
    GameObject* Control(GameObject* parent, const std::string& name, float left = 0) {
        GameObject* g = AddUIChild(parent, name);
        g->AddComponent<UISprite>()->SetDimensions(120, 120);
        g->AddComponent<UICollider>();
        auto* anchor = g->AddComponent<UIAnchor>();
        anchor->side = UIAnchor::Side::BottomRight;
        // The corner lies at local (640, -360), measured from the centre of the screen, so an
        // offset of (-340, 160) gives (300, -200).
        anchor->pixelOffset = {-340 - left, 160};
        return g;
    }

    GameObject* BuildSetup() {
        GameObject* r = CreateUIRoot("ControlSetup");
        auto* manager = r->AddComponent<CustomControlManager>();
        float left = 0;
        // The order matters twice: it sets the child order that the shown lists are compared with,
        // and each item sits 150 further left than the one before. Brake is fourth, so its x is
        // 300 - 450 = -150.
        for (const char* name : {"Gas", "Wheel", "Arrows", "Brake", "Slide", "HandBrake"}) {
            GameObject* item = Control(r, name, left);
            left += 150;
            item->AddComponent<UIDragObject>();
            auto* drag = item->AddComponent<CustomControlDragItem>();
            drag->AnchorItem = item->GetComponent<UIAnchor>();
            // The key is also the stem of the stored names: CC_Gas holds the flag, CC_Gasx and
            // CC_Gasy the position.
            drag->Key = std::string("CC_") + name;
            manager->itemList.push_back(drag);
        }
        auto at = [r](const char* n) { return r->transform()->Find(n)->gameObject(); };
        manager->steeringWheel = at("Wheel");
        manager->arrowGroup = at("Arrows");
        manager->GPedal = at("Gas");
        manager->BPedal = at("Brake");
        manager->SlideGaz = at("Slide");
        manager->HandBrakePdl = at("HandBrake");
        return r;
    }

    // The pointer is good only while the screen is open. Once the screen has been closed and a
    // frame has run, tempGUI is empty, so a test must fetch the screen and its items again after
    // reopening.
    GameObject* Open() {
        setup->OpenSetup();
        Frames(1);
        return setup->tempGUI.get();
    }
    static Vector3 Local(GameObject* g) { return g->transform()->localPosition(); }
    static GameObject* Child(GameObject* g, const char* name) {
        return g->transform()->Find(name)->gameObject();
    }

    // Moves one finger in ten equal steps with a frame after each, so press, movement and release
    // arrive in separate frames. A drag by (-200, 100) advances (-20, 10) per frame. The cast to
    // float keeps the fraction from being cut to zero by integer division.
    void Drag(Vector2 from, Vector2 by) {
        InputSystem::Current().TouchBegin(5, from);
        Frames(1);
        for (int i = 1; i <= 10; ++i) {
            InputSystem::Current().TouchMove(5, from + by * (float(i) / 10));
            Frames(1);
        }
        InputSystem::Current().TouchEnd(5);
        Frames(1);
    }

    testsupport::TempDir dir;
    Template setupTemplate{"UI/TestControlSetup", nullptr};
    ControlSetupInterface* setup = nullptr;
};

TEST_F(LayoutTest, TheSetupScreenShowsTheControlsOfTheStoredSettings) {
    struct Case {
        Vardo::ControlType type;
        bool slide;
        std::vector<std::string> shown;
    };
    // Brake and HandBrake appear in each case. The control type picks Wheel, Arrows or neither,
    // and the slide accelerator puts Slide in the place of Gas.
    const Case cases[] = {
        {Vardo::ControlType::STEERINGWHEEL, false, {"Gas", "Wheel", "Brake", "HandBrake"}},
        {Vardo::ControlType::BUTTONS, false, {"Gas", "Arrows", "Brake", "HandBrake"}},
        {Vardo::ControlType::ACCELERATION, true, {"Brake", "Slide", "HandBrake"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Data::GameSetting s;
        s.ControlType = c.type;
        s.EnSlideAccelerator = c.slide;
        // The settings have to be stored before Open(), since the screen is expected to show what
        // was stored when it opened.
        DB::Save_Setting(s);
        GameObject* screen = Open();
        ASSERT_NE(screen, nullptr);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < screen->transform()->childCount(); ++i)
            if (GameObject* g = screen->transform()->GetChild(i)->gameObject();
                g->activeSelf() && g->name != "Camera")
                shown.push_back(g->name);
        EXPECT_EQ(shown, c.shown);
        // The screen must be gone before the next case, which opens a new one for its own
        // settings.
        screen->GetComponent<CustomControlManager>()->Exit();
        Frames(1);
    }
}

TEST_F(LayoutTest, OpeningHidesTheMainUIAndClosingBringsItBack) {
    GameObject* button = AddUIChild(root, "OpenSetup");
    button->AddComponent<UISprite>();
    button->AddComponent<UICollider>();
    auto* open = button->AddComponent<OpenControlSetupButton>();
    open->coloredWidget = button->GetComponent<UISprite>();
    // The touch colours the button at once, but the screen opens only within the following 0.25 s,
    // by which time the button is white again.
    Touch(At(0, 0));
    EXPECT_EQ(open->coloredWidget->color, Color(1, 0, 0, 1));
    EXPECT_FALSE(setup->tempGUI);
    Seconds(0.25);
    EXPECT_EQ(open->coloredWidget->color, Color::white());
    ASSERT_TRUE(setup->tempGUI);
    EXPECT_FALSE(setup->MainGUICamera->activeSelf());

    setup->tempGUI->GetComponent<CustomControlManager>()->Exit();
    Frames(1);
    EXPECT_FALSE(setup->tempGUI);
    EXPECT_EQ(GameObject::Find("ControlSetup"), nullptr);
    EXPECT_TRUE(setup->MainGUICamera->activeSelf());
}

TEST_F(LayoutTest, AControlNeverMovedKeepsItsAnchoredPlace) {
    GameObject* gas = Control(root, "DrivingGas");
    gas->AddComponent<ReadCustomControl>()->Key = "CC_Gas";
    Frames(1);
    Vector3 anchored = Local(gas);
    EXPECT_NEAR(anchored.x, 300, 0.5);
    EXPECT_NEAR(anchored.y, -200, 0.5);
    // A stored position would be applied within 0.35 s, so an unchanged place after a full second
    // shows that none is coming.
    Seconds(1);
    EXPECT_EQ(Local(gas), anchored);
    EXPECT_TRUE(gas->GetComponent<UIAnchor>()->enabled());
}

TEST_F(LayoutTest, ASavedPositionPlacesTheDrivingControlAfterAShortDelay) {
    GameObject* screen = Open();
    GameObject* item = Child(screen, "Gas");
    Vector3 before = Local(item);
    Drag(At(before.x, before.y), {-200, 100});
    Frames(3);
    Vector3 dragged = Local(item);
    // The bounds are half the drag, 100 of 200 and 50 of 100. The later checks compare with the
    // place actually reached, so they don't depend on how exactly the item follows the finger.
    EXPECT_LT(dragged.x, before.x - 100);
    EXPECT_GT(dragged.y, before.y + 50);
    screen->GetComponent<CustomControlManager>()->SaveControl();
    Frames(1);
    EXPECT_FALSE(setup->tempGUI);
    EXPECT_EQ(PlayerPrefs::GetInt("CC_Gas"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CC_Gasx"), dragged.x);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CC_Gasy"), dragged.y);

    // The next driving scene's gas pedal.
    GameObject* gas = Control(root, "DrivingGas");
    gas->AddComponent<ReadCustomControl>()->Key = "CC_Gas";
    // The two waits bracket the delay: the pedal is still at its anchor after 0.25 s and at the
    // stored place by 0.35 s.
    Seconds(0.25);
    EXPECT_NEAR(Local(gas).x, 300, 0.5);
    Seconds(0.1);
    EXPECT_EQ(Local(gas), Vector3(dragged.x, dragged.y, 0));
    Seconds(1);
    EXPECT_EQ(Local(gas), Vector3(dragged.x, dragged.y, 0));  // the anchor no longer moves it

    // Opened again, the setup item moves to its stored place 1 s after the screen starts.
    screen = Open();
    item = Child(screen, "Gas");
    Seconds(0.9);
    EXPECT_NEAR(Local(item).x, 300, 0.5);
    Seconds(0.15);
    EXPECT_EQ(Local(item), Vector3(dragged.x, dragged.y, 0));
}

TEST_F(LayoutTest, ResetSnapsTheItemsBackAndLeavesMovedDrivingControlsForNow) {
    // Stores a position directly, as if an earlier setup had saved it, without opening the screen.
    StoredControlPosition::Write("CC_Brake", {-100, 50, 0});
    GameObject* brake = Control(root, "DrivingBrake");
    brake->AddComponent<ReadCustomControl>()->Key = "CC_Brake";
    Seconds(0.5);
    ASSERT_EQ(Local(brake), Vector3(-100, 50, 0));

    GameObject* screen = Open();
    auto* manager = screen->GetComponent<CustomControlManager>();
    GameObject* item = Child(screen, "Brake");
    GameObject* wheelItem = Child(screen, "Wheel");
    // With enDefPos set, a reset sends the item to DefPos. The brake item leaves it alone and goes
    // back to its anchored place, so both ways are covered.
    wheelItem->GetComponent<CustomControlDragItem>()->enDefPos = true;
    wheelItem->GetComponent<CustomControlDragItem>()->DefPos = {10, 20, 0};
    // Waits past the 1 s delay so that the item really has moved to its stored place before the
    // reset is tried.
    Seconds(1.1);
    ASSERT_EQ(Local(item), Vector3(-100, 50, 0));

    manager->SetDefaults();
    EXPECT_NEAR(Local(item).x, 300 - 450, 0.5);  // at once
    EXPECT_EQ(Local(wheelItem), Vector3(10, 20, 0));
    // The flag alone decides whether a position counts as stored, so the old x may stay behind
    // without moving the next scene's pedal.
    EXPECT_EQ(PlayerPrefs::GetInt("CC_Brake"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("CC_Brakex"), -100);  // only the flag changes

    manager->Exit();
    Seconds(1);
    EXPECT_EQ(Local(brake), Vector3(-100, 50, 0));
    // The next scene's brake pedal sits in its anchored place.
    GameObject* next = Control(root, "NextBrake");
    next->AddComponent<ReadCustomControl>()->Key = "CC_Brake";
    Seconds(1);
    EXPECT_NEAR(Local(next).x, 300, 0.5);
}

}  // namespace
