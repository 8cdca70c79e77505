// Layouts: a widget tree from a data file, its buttons running named actions, and faults told with
// the file, the widget's path and what is wrong, before anything is built.
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;
using uitest::UITest;

namespace {

// The page used by the build test. Positions are relative to the parent: Go at (-100, -100) inside
// Page at (100, 50) ends up at (0, -50). "thumb" names a child of the bar itself, and the template
// is not part of the page until BuildTemplate is called.
const char* kPage = R"({
  "widgets": [
    {"name": "Page", "kind": "panel", "at": [100, 50], "depth": 3, "children": [
      {"name": "Shade", "kind": "box", "size": [400, 300], "color": [0, 0, 0, 0.5]},
      {"name": "Title", "kind": "label", "key": "TITLE", "at": [0, 120], "fontSize": 30},
      {"name": "Go", "kind": "button", "key": "GO", "at": [-100, -100], "size": [200, 52], "action": "Go"},
      {"name": "Load", "kind": "bar", "size": [300, 20], "at": [0, -40], "children": [
        {"name": "Thumb", "kind": "box", "size": [16, 16], "depth": 4}], "thumb": "Thumb"},
      {"name": "Corner", "kind": "box", "anchor": {"side": "TopRight", "offset": [-20, -20]}, "active": false},
      {"name": "List", "kind": "scroll", "children": [
        {"name": "Grid", "kind": "grid", "cell": [180, 80]}]}
    ]}
  ],
  "templates": {"Item": {"name": "Item", "kind": "box", "size": [170, 70], "collider": true, "dragScroll": true,
                          "children": [{"name": "Name", "kind": "label", "text": "", "color": [0, 0, 0, 1]}]}}
})";

TEST_F(UITest, ALayoutBuildsItsTreeAndItsButtonsRunTheirActions) {
    const UILayout layout = UILayout::Parse(kPage, "ui/page.json");
    int went = 0;
    // Build returns the top-level widgets, here just Page, and ties each button to the callback
    // listed under its action name.
    auto built = layout.Build(root, {{"Go", [&] { ++went; }}});
    ASSERT_EQ(built.size(), 1u);
    GameObject* page = built[0];
    EXPECT_EQ(page->transform()->localPosition(), Vector3(100, 50, 0));
    EXPECT_EQ(page->GetComponent<UIPanel>()->depth, 3);
    auto* shade = UIFind<UISprite>(root, "Page/Shade", layout.file());
    EXPECT_EQ(shade->width(), 400);
    EXPECT_FLOAT_EQ(shade->color.a, 0.5f);
    auto* title = UIFind<UILabel>(root, "Page/Title", layout.file());
    EXPECT_EQ(title->gameObject()->GetComponent<UILocalize>()->key, "TITLE");
    EXPECT_EQ(title->fontSize, 30);
    // The file gives Title no depth, so the 10 is filled in by the layout.
    EXPECT_EQ(title->depth, 10);
    auto* bar = UIFind<UIProgressBar>(root, "Page/Load", layout.file());
    EXPECT_EQ(bar->thumb.get(), UIFind(root, "Page/Load/Thumb", layout.file())->transform());
    EXPECT_FLOAT_EQ(bar->value(), 0);
    // Foreground does not appear in the file: the bar makes this filled sprite for itself.
    EXPECT_EQ(UIFind<UISprite>(root, "Page/Load/Foreground", layout.file())->type, UISprite::Type::Filled);
    // A widget marked inactive is still built and can be found by its path, so code can switch it
    // on later.
    GameObject* corner = UIFind(root, "Page/Corner", layout.file());
    EXPECT_FALSE(corner->activeSelf());
    EXPECT_EQ(corner->GetComponent<UIAnchor>()->side, UIAnchor::Side::TopRight);
    EXPECT_FLOAT_EQ(UIFind<UIGrid>(root, "Page/List/Grid", layout.file())->cellWidth, 180);
    // The button makes its caption as a child named Label, which likewise is not in the file and
    // gets its depth from the layout.
    EXPECT_EQ(UIFind<UIButton>(root, "Page/Go", layout.file())
                  ->gameObject()
                  ->transform()
                  ->Find("Label")
                  ->gameObject()
                  ->GetComponent<UILabel>()
                  ->depth,
              6);

    Frames(1);
    Touch(At(0, 0));  // the shade is not a button
    EXPECT_EQ(went, 0);
    // Go is centred on (0, -50) and 52 high, so it covers y from -76 to -24. This touch hits it,
    // while the one at (0, 0) passed above it and landed on the shade.
    Touch(At(0, -50));
    EXPECT_EQ(went, 1);

    GameObject* grid = UIFind(root, "Page/List/Grid", layout.file());
    // The last argument replaces the template's own name, so that many items built from one
    // template can be told apart by path. The action map is empty because this template has no
    // buttons.
    GameObject* item = layout.BuildTemplate("Item", grid, {}, "Mud");
    EXPECT_EQ(item->name, "Mud");
    EXPECT_TRUE(item->GetComponent<UICollider>());
    EXPECT_TRUE(item->GetComponent<UIDragScrollView>());
    EXPECT_FLOAT_EQ(item->transform()->Find("Name")->gameObject()->GetComponent<UILabel>()->color.r, 0);
    // A path that leads nowhere throws instead of returning null, so the lookups above need no
    // null checks.
    EXPECT_THROW(UIFind(root, "Page/Nope", layout.file()), DataError);
}

TEST(UILayoutFile, AFaultNamesTheFileTheWidgetAndWhatIsWrong) {
    struct Case {
        const char* name;
        const char* widgets;
        const char* says;
    };
    // A message reads file, widget path, field, then what is wrong. A widget without a name is
    // shown by its place among its siblings, as in P/#0, and list entries count from 0, so size[1]
    // is the second number. Names that point at other widgets, such as thumb and forwardTo, are
    // checked while parsing too.
    const Case cases[] = {
        {"UnknownKind", R"([{"name": "P", "kind": "panel", "children": [{"name": "B", "kind": "knob"}]}])",
         "p.json: P/B: kind: expected empty, panel, box, label, button, bar, slider, texture, grid or "
         "scroll, "
         "found \"knob\""},
        {"NoKind", R"([{"name": "P"}])", "p.json: P: kind: missing, expected empty, panel"},
        {"NoName", R"([{"name": "P", "kind": "panel", "children": [{"kind": "box"}]}])",
         "p.json: P/#0: name: missing, expected a text"},
        {"IllTypedSize", R"([{"name": "B", "kind": "box", "size": [10, "wide"]}])",
         "p.json: B: size[1]: expected a number 0 .. 10000, found \"wide\""},
        {"BadAnchor", R"([{"name": "B", "kind": "box", "anchor": {"side": "Middle"}}])",
         "p.json: B: anchor.side: expected BottomLeft, Left, TopLeft, Top, TopRight, Right, BottomRight, "
         "Bottom "
         "or Center, found \"Middle\""},
        {"AnchorNotObject", R"([{"name": "B", "kind": "box", "anchor": "TopLeft"}])",
         "p.json: B: anchor: expected {\"side\": <side>"},
        {"Duplicate", R"([{"name": "P", "kind": "panel", "children": [{"name": "B", "kind": "box"},
                          {"name": "B", "kind": "label"}]}])",
         "p.json: P/B: a second widget of that name under P"},
        {"UnknownField", R"([{"name": "B", "kind": "box", "colour": [1, 1, 1, 1]}])",
         "p.json: B: colour: not a widget field"},
        {"TextOnABox", R"([{"name": "B", "kind": "box", "text": "Go"}])", "p.json: B: text: only a label has a text"},
        {"MissingThumb", R"([{"name": "Bar", "kind": "bar", "size": [10, 10], "thumb": "Knob"}])",
         "p.json: Bar: thumb: no widget \"Knob\" there"},
        {"ForwardToNoSlider",
         R"([{"name": "A", "kind": "box"}, {"name": "T", "kind": "box", "forwardTo": "A"}])",
         "p.json: T: forwardTo: \"A\" is not a slider"},
        {"NotAList", R"({"name": "B"})", "p.json: widgets: expected a list"},
    };
    for (const Case& c : cases) {
        std::string said;
        try {
            // Each case supplies the value of "widgets" and is wrapped into a whole document here.
            // Build is not called, so these faults must come from Parse.
            UILayout::Parse(std::string(R"({"widgets": )") + c.widgets + "}", "p.json");
        } catch (const DataError& e) {
            said = e.what();
        }
        // Only the beginning is compared, which lets says stop early, as in NoKind. If nothing was
        // thrown, said is empty and cannot match, so a fault that goes unnoticed fails the case.
        EXPECT_EQ(said.substr(0, std::string(c.says).size()), c.says) << c.name << ": " << said;
    }
}

TEST_F(UITest, AnUnknownActionBuildsNothingAndTheSceneNeedingItDoesNotOpen) {
    const std::string text =
        R"({"widgets": [{"name": "Menu", "kind": "panel", "children": [
             {"name": "Close", "kind": "button", "key": "CLOSE", "action": "Shut"}]}]})";
    // Parse accepts this text: the known actions are handed over at Build, so an unknown one can
    // only show there.
    const UILayout layout = UILayout::Parse(text, "ui/menu.json");
    try {
        // The button is itself named Close, but its action is "Shut". Actions are matched by the
        // action field, so the widget's name does not help.
        layout.Build(root, {{"Close", [] {}}});
        ADD_FAILURE() << "built with an unknown action";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(),
                     "ui/menu.json: Menu/Close: action: expected one of the actions, found \"Shut\"");
    }
    // The throw has to come before the first widget is made; otherwise a Menu without its button
    // would be left under root.
    EXPECT_EQ(root->transform()->Find("Menu"), nullptr);

    // The layout is captured by value, because the registered scene can outlive this test's local.
    SceneManager::RegisterScene("LayoutTestMenu", [layout](Scene&) {
        // The root is made before Build throws, so the failed load also has to clear away what the
        // builder had already created. The last check of this test looks for it.
        GameObject* ui = CreateUIRoot("Menu Root");
        layout.Build(ui, {{"Close", [] {}}});
    });
    const std::string before = SceneManager::GetActiveScene()->name();
    // The fault does not reach the caller here: it is written to the console and the scene that
    // was open stays the active one.
    SceneManager::LoadScene("LayoutTestMenu");
    Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), before);
    EXPECT_TRUE(
        ConsoleHas("Scene 'LayoutTestMenu' couldn't be loaded: ui/menu.json: Menu/Close: action: expected "
                   "one of the actions, found \"Shut\""));
    EXPECT_EQ(GameObject::Find("Menu Root"), nullptr);
}

}  // namespace
