/*
 * Checks how touches and the mouse find a widget and what the widget, its buttons and its sliders
 * then do. The tests place boxes by centre, size and depth, feed input, and compare the fixture's
 * log, where events stand in the order they were sent as "name event". Touch plays a whole tap,
 * while tests that need a drag or two pointers call InputSystem themselves and run a frame between
 * the steps. The last two tests reach the same widgets through scenario text, which can tap by
 * path and check labels.
 */
#include <gtest/gtest.h>

#include "engine/core/LayerMask.h"
#include "engine/headless/Scenario.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;
using uitest::UITest;
using Log = std::vector<std::string>;

TEST_F(UITest, PressReleaseAndClickGoToTheTopWidgetOnly) {
    // Low covers x from -100 to 100 and High from -30 to 70, so x = 20 lies in both and the
    // greater depth wins. Elsewhere has the greatest depth but starts at x = 350: depth counts
    // only among widgets under the touch.
    Box("Low", 0, 0, 200, 200, 1);
    Box("High", 20, 0, 100, 100, 5);
    Box("Elsewhere", 400, 0, 100, 100, 9);
    Touch(At(20, 0));
    EXPECT_EQ(log, (Log{"High press", "High release", "High click"}));

    log.clear();
    Touch(At(-80, 0));  // only the low one lies there
    EXPECT_EQ(log, (Log{"Low press", "Low release", "Low click"}));

    log.clear();
    Touch(At(0, 300));  // nothing there
    EXPECT_TRUE(log.empty());
}

TEST_F(UITest, HiddenWidgetsGetNothing) {
    Box("Low", 0, 0, 200, 200, 1);
    GameObject* high = Box("High", 0, 0, 200, 200, 5);

    // One way to hide High and the way to undo it. The lambdas capture nothing, which lets them
    // convert to these plain function pointers.
    struct Case {
        const char* how;
        void (*hide)(GameObject*);
        void (*show)(GameObject*);
    };
    const Case cases[] = {
        {"inactive", [](GameObject* g) { g->SetActive(false); }, [](GameObject* g) { g->SetActive(true); }},
        {"transparent", [](GameObject* g) { g->GetComponent<UIWidget>()->SetAlpha(0); },
         [](GameObject* g) { g->GetComponent<UIWidget>()->SetAlpha(1); }},
        {"widget off", [](GameObject* g) { g->GetComponent<UIWidget>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<UIWidget>()->SetEnabled(true); }},
        {"collider off", [](GameObject* g) { g->GetComponent<UICollider>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<UICollider>()->SetEnabled(true); }},
        {"parent panel faded", [](GameObject* g) { g->AddComponent<UIPanel>()->alpha = 0; },
         [](GameObject* g) { g->GetComponent<UIPanel>()->alpha = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        log.clear();
        c.hide(high);
        Touch(At(0, 0));
        EXPECT_EQ(log, (Log{"Low press", "Low release", "Low click"}));
        // High has to be restored before the next case, since the same widget goes through the
        // whole table. The second touch proves it: a High left hidden would make the next case
        // pass without testing anything.
        c.show(high);
        log.clear();
        Touch(At(0, 0));
        EXPECT_EQ(log, (Log{"High press", "High release", "High click"}));
    }
}

TEST_F(UITest, ADragGoesToThePressedObjectAndIsAnnounced) {
    Box("Item", 0, 0, 100, 100, 1);
    Box("Target", 300, 0, 100, 100, 1);
    std::vector<std::string> started;
    auto sub = UICamera::onDragStart().Subscribe([&](GameObject* g) { started.push_back(g->name); });

    InputSystem::Current().TouchBegin(1, At(0, 0));
    Frames(1);
    InputSystem::Current().TouchMove(1, At(20, 0));  // within the touch threshold: still a press
    Frames(1);
    // This move passes the threshold and starts the drag. From here Item keeps getting the events
    // although the finger is over Target, which hears only of the drop, with Item's name. A drag
    // ends without a click.
    InputSystem::Current().TouchMove(1, At(300, 0));
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_EQ(log, (Log{"Item press", "Item dragstart", "Item drag", "Item release", "Item dragend", "Target drop Item"}));
    EXPECT_EQ(started, (std::vector<std::string>{"Item"}));
    // The handler writes to the local started and the event is not owned by this test, so it is
    // taken off before started goes away.
    sub.Disconnect();

    // A small wobble is still a click.
    log.clear();
    InputSystem::Current().TouchBegin(2, At(0, 0));
    Frames(1);
    // A move of (10, 10) is about 14 units long, less than the 20 that still counted as a press
    // above.
    InputSystem::Current().TouchMove(2, At(10, 10));
    Frames(1);
    InputSystem::Current().TouchEnd(2);
    Frames(1);
    EXPECT_EQ(log, (Log{"Item press", "Item release", "Item click"}));
}

TEST_F(UITest, ATouchOnNothingFallsThroughToTheMenuRoot) {
    GameObject* menu = uitest::UITest::Box("MainGUI", 0, 0, 10, 10, 0);
    menu->GetComponent<UICollider>()->SetEnabled(false);  // a root that covers nothing itself
    // With this set, a touch that hits nothing is sent to menu. Without it such a touch leaves the
    // log empty, as the first test shows.
    root->GetComponentInChildren<UICamera>()->fallThrough = menu;
    std::string dragged;
    ScopedConnection sub = UICamera::onDragStart().Subscribe([&](GameObject* g) { dragged = g->name; });
    InputSystem::Current().TouchBegin(1, At(-300, 200));
    Frames(1);
    InputSystem::Current().TouchMove(1, At(0, 200));
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_EQ(dragged, "MainGUI");
    EXPECT_EQ(log.front(), "MainGUI press");
}

TEST_F(UITest, MouseAndTwoFingersAreFollowedApart) {
    Box("A", -200, 0, 100, 100, 1);
    Box("B", 200, 0, 100, 100, 1);
    InputSystem::Current().TouchBegin(1, At(-200, 0));
    // The mouse is moved before its button goes down, so that the press lands on B. Both presses
    // fall in one frame; the releases get a frame each, which fixes their order in the log. Each
    // pointer must remember its own pressed widget, or A's release would go to B.
    InputSystem::Current().MouseMove(At(200, 0));
    InputSystem::Current().MouseButtonDown(0);
    Frames(1);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    InputSystem::Current().MouseButtonUp(0);
    Frames(1);
    EXPECT_EQ(log, (Log{"A press", "B press", "A release", "A click", "B release", "B click"}));
}

TEST_F(UITest, OverTheUIMeansAHitOnTheUILayerWithinReach) {
    GameObject* b = Box("B", 0, 0, 100, 100, 1);
    EXPECT_TRUE(UICamera::IsOverUI(At(0, 0)));
    EXPECT_FALSE(UICamera::IsOverUI(At(200, 0)));
    b->layer = 0;  // not on the UI layer any more
    EXPECT_FALSE(UICamera::IsOverUI(At(0, 0)));
    // Back on the UI layer, so that the next miss can only come from the short reach.
    b->layer = LayerMask::NameToLayer("UI");
    EXPECT_FALSE(UICamera::IsOverUI(At(0, 0), 0.5f));  // the box lies 1 unit in front of the cast's start

    UIHit hit;
    ASSERT_TRUE(root->GetComponentInChildren<UICamera>()->Raycast(At(10, 10), hit));
    EXPECT_EQ(hit.gameObject, b);
}

TEST_F(UITest, ButtonsRunTheirCallbackListsUnlessDisabled) {
    GameObject* g = Box("Button", 0, 0, 100, 100, 1);
    auto* button = g->AddComponent<UIButton>();
    std::vector<std::string> calls;
    button->onPress.push_back([&] { calls.push_back("press"); });
    button->onRelease.push_back([&] { calls.push_back("release"); });
    button->onClick.push_back([&] { calls.push_back(UIButton::current == button ? "click" : "?"); });
    // A callback that throws must not stop the list: its error goes to the console and the
    // callback after it still runs.
    button->onClick.push_back([&] { throw std::runtime_error("broken"); });
    button->onClick.push_back([&] { calls.push_back("after"); });
    Touch(At(0, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click", "after"}));
    EXPECT_TRUE(ConsoleHas("broken"));

    calls.clear();
    // Only the button is switched off here; the box and its collider stay as they were.
    button->SetEnabled(false);
    Touch(At(0, 0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(UITest, SlidersFollowTheTouchAndReportChanges) {
    GameObject* g = AddUIChild(root, "Slider");
    auto* back = g->AddComponent<UISprite>();
    back->SetDimensions(200, 20);
    g->AddComponent<UICollider>();
    auto* slider = g->AddComponent<UISlider>();
    slider->backgroundWidget = back;
    int changes = 0;
    slider->onChange.push_back([&] { ++changes; });
    Frames(1);

    // The bar is 200 wide and centred on 0, so it runs from -100 to 100 and x = 50 gives (50 +
    // 100) / 200 = 0.75.
    InputSystem::Current().TouchBegin(1, At(50, 0));  // three quarters along
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    InputSystem::Current().TouchMove(1, At(-100, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    InputSystem::Current().TouchMove(1, At(500, 0));  // beyond the end: held at 1
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    // One call for each new value: 0.75, 0 and 1. Letting go changes nothing and adds no call.
    EXPECT_EQ(changes, 3);

    slider->SetValue(0.4f);  // from code too
    slider->SetValue(0.4f);  // no change, no call
    EXPECT_EQ(changes, 4);
    slider->numberOfSteps = 5;
    // Five steps means five stops, 0, 0.25, 0.5, 0.75 and 1, not five intervals. The nearest stop
    // to 0.3 is 0.25.
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

TEST_F(UITest, ScenariosTapWidgetsAndReadLabelsByPath) {
    GameObject* label = AddUIChild(root, "Label");
    label->AddComponent<UILabel>()->SetText("Ready");
    GameObject* ok = Box("Ok", 0, 0, 100, 100, 1);
    ok->AddComponent<UIButton>()->onClick.push_back([label] { label->GetComponent<UILabel>()->SetText("Done"); });
    GameObject* hidden = Box("Hidden", 300, 0, 100, 100, 1);
    hidden->SetActive(false);

    EXPECT_FALSE(UICamera::Tap(hidden));
    EXPECT_FALSE(UICamera::Tap(label));  // nothing there takes a tap
    // The box exists but carries no label, so the check fails. The failure text gives the file,
    // the line within it, the command as written and the reason.
    Scenario sprite = Scenario::Parse("0 expect text \"UI Root/Ok\" Ok\n", "sprite.scenario");
    EXPECT_FALSE(sprite.RunDue(e));
    EXPECT_EQ(sprite.failure(), "sprite.scenario:1: check failed: 0 expect text \"UI Root/Ok\" Ok (the object shows no text)");

    // The three commands are due at time 0 and run in file order within one RunDue. The last one
    // finds "Done" only because the tap has gone through press, release and click before the next
    // command runs.
    Scenario s = Scenario::Parse("0 expect text \"UI Root/Label\" Ready\n"
                                 "0 tap \"UI Root/Ok\"\n"
                                 "0 expect text \"UI Root/Label\" Done\n",
                                 "tap.scenario");
    EXPECT_TRUE(s.RunDue(e)) << s.failure();
    // One set of events in the log shows that the two refused taps above sent nothing.
    EXPECT_EQ(log, (Log{"Ok press", "Ok release", "Ok click"}));
}

TEST(UISystem, ScenariosTapAndReadOnlyWhileTheWidgetToolkitRuns) {
    Engine e;
    GameObject* label = GameObject::Create("Label");
    label->AddComponent<UILabel>()->SetText("Ready");
    Scenario before = Scenario::Parse("0 tap Label\n", "before.scenario");
    EXPECT_FALSE(before.RunDue(e));
    EXPECT_EQ(before.failure(), "before.scenario:1: check failed: 0 tap Label (no widget toolkit is running to tap with)");

    // The label was made before the root and is not under it, yet the scenario finds it by its
    // bare name.
    CreateUIRoot();
    Scenario after = Scenario::Parse("0 expect text Label Ready\n", "after.scenario");
    EXPECT_TRUE(after.RunDue(e)) << after.failure();
}
