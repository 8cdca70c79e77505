/*
 * Builds the garage's settings page from its layout and ties every control to one MainSetting
 * component. SettingsPage builds the layout with its button actions first, then adds the
 * components those actions need, and last fills the rows with sliders, toggles and switches. The
 * helpers Slider, Toggle and Switch each find an object by path, set up its component and return
 * it to be stored in a MainSetting field. Toggles call MainSetting when pressed, while sliders and
 * switches get no callback here and are reached through those fields.
 */
#include "content/ui/SettingsPage.h"

#include <memory>

#include "content/ui/Layouts.h"
#include "content/ui/SharedWidgets.h"
#include "engine/core/Templates.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/MainGUI.h"
#include "game/garage/MainSetting.h"
#include "game/online/PlatformButtons.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "settings.json";
// Shared by the four sliders of the page, so one step moves each of them by a tenth of its range.
constexpr int kSteps = 10;
// Toggle group ids, counting on from 20, so kControlType is 23. They must differ from one another,
// or buttons of separate rows would carry the same group.
enum Group { kShadows = 20, kSoftBody, kTerrain, kControlType };

// The row is only a place in the page: the slider is a separate widget instantiated into it, and
// key selects its caption text.
GUIMySlider* Slider(GameObject* page, const char* row, const char* key) {
    return SteppedSliderIn(UIFind(page, row, kFile), key, kSteps);
}

// The path must lead to the object that carries the sprite itself, since RectSprite is taken from
// that object and not from a child. The id tells the button from the others of its group.
GuiToggleButton* Toggle(GameObject* page, const std::string& path, int group, int id, std::function<void()> act) {
    GameObject* g = UIFind(page, path, kFile);
    auto* t = g->AddComponent<GuiToggleButton>();
    t->GroupID = group;
    t->ButtonID = id;
    t->RectSprite = g->GetComponent<UISprite>();
    t->buttonClick.push_back(std::move(act));
    return t;
}

// Needs a child named "Label" under the path, because the caption is looked up from the switch's
// own object. The on and off arguments are the keys for its two states.
GUISwitchButton* Switch(GameObject* page, const std::string& path, const char* on = "ON", const char* off = "OFF") {
    GameObject* g = UIFind(page, path, kFile);
    auto* s = g->AddComponent<GUISwitchButton>();
    s->Rect = g->GetComponent<UISprite>();
    s->KeyLB = UIFind<UILabel>(g, "Label", kFile);
    // The switch writes its own caption.
    if (auto* l = s->KeyLB->gameObject()->GetComponent<UILocalize>()) l->SetEnabled(false);
    s->ONKEY = on;
    s->OFFKEY = off;
    // Caption and face take the same tint: light enough to read on the dark face.
    s->OnColor = Color32(110, 220, 120, 255);
    s->OffColor = Color32(170, 176, 186, 255);
    return s;
}

}  // namespace

GameObject* SettingsPage(GameObject* uiRoot) {
    // Build wants the button actions before the components they call exist. Each action therefore
    // captures a shared holder that starts empty and is filled further down, and a press on an
    // empty holder is ignored.
    auto setting = std::make_shared<Ref<MainSetting>>();
    auto feedback = std::make_shared<Ref<FeedBackButton>>();
    auto signIn = std::make_shared<Ref<GPLogin>>();
    const UILayout layout = ui::ReadLayout(kFile);
    // The first object that Build returns is taken as the page, so the page must stay first in the
    // layout.
    GameObject* page = layout
                           .Build(uiRoot, {{"Settings.SaveExit",
                                            [setting] {
                                                // Saving comes before closing. The two tests are
                                                // separate, so the page can still close without a
                                                // MainSetting, and the settings are still saved
                                                // without a MainGUI.
                                                if (*setting) (*setting)->SaveExit();
                                                if (MainGUI::Instance) MainGUI::Instance->Close_Setting();
                                            }},
                                           {"Settings.Feedback",
                                            [feedback] {
                                                if (*feedback) (*feedback)->OnClick();
                                            }},
                                           {"Settings.SignIn",
                                            [signIn] {
                                                if (*signIn) (*signIn)->ClickLogin();
                                            }}})
                           .front();
    *feedback = UIFind(page, "Account/Feedback", kFile)->AddComponent<FeedBackButton>();
    GameObject* login = UIFind(page, "Account/SignIn", kFile);
    *signIn = login->AddComponent<GPLogin>();
    // The sign-in writes its own caption and status.
    (*signIn)->buttonLB = UIFind<UILabel>(login, "Label", kFile);
    // An enabled UILocalize would be a second writer of the same label. The label may have none,
    // hence the test.
    if (auto* l = (*signIn)->buttonLB->gameObject()->GetComponent<UILocalize>()) l->SetEnabled(false);
    (*signIn)->statusLB = UIFind<UILabel>(page, "Account/SignInStatus", kFile);
    auto* m = page->AddComponent<MainSetting>();
    *setting = m;
    Ref<MainSetting> s = m;
    // Turns a function taking a MainSetting into the callback without arguments that Toggle
    // expects. The callback keeps its own copy of the Ref, tests it at every press and does
    // nothing if it is empty.
    auto call = [s](auto fn) {
        return [s, fn] {
            if (s) fn(*s.get());
        };
    };
    m->LoadingPanel = UIFind(page, "Loading", kFile);
    m->GraphicsQualitySlider = Slider(page, "Graphics", "GRAPHICS_QUALITY");
    m->SfxSlider = Slider(page, "Sfx", "SFX_VOLUME");
    m->CarSlider = Slider(page, "Car", "CAR_VOLUME");
    m->AtmosSlider = Slider(page, "Atmos", "ATMOSPHERIC_VOLUME");
    // The button id and the value given to ClickShadow are separate numbers: "Short" has id 1 but
    // passes 0.3, and "Long" has id 2 but passes 0.7.
    m->ShadowOFF = Toggle(page, "Shadows/None", kShadows, 0, call([](MainSetting& x) { x.ClickShadow(0); }));
    m->ShadowLOW = Toggle(page, "Shadows/Short", kShadows, 1, call([](MainSetting& x) { x.ClickShadow(0.3f); }));
    m->ShadowHIGH = Toggle(page, "Shadows/Long", kShadows, 2, call([](MainSetting& x) { x.ClickShadow(0.7f); }));
    m->ShowFPSCounter = Switch(page, "ShowFps/Switch");
    m->Fixed30Fps = Switch(page, "Fixed30/Switch");
    // In both on/off pairs the On button has id 1 and the Off button id 0.
    m->SoftBodyON = Toggle(page, "SoftBody/On", kSoftBody, 1, call([](MainSetting& x) { x.ClickSoftBodyON(); }));
    m->SoftBodyOFF = Toggle(page, "SoftBody/Off", kSoftBody, 0, call([](MainSetting& x) { x.ClickSoftBodyOFF(); }));
    m->TerrainDeformON =
        Toggle(page, "TerrainDeform/On", kTerrain, 1, call([](MainSetting& x) { x.ClickTerDeformON(); }));
    m->TerrainDeformOFF =
        Toggle(page, "TerrainDeform/Off", kTerrain, 0, call([](MainSetting& x) { x.ClickTerDeformOFF(); }));
    // Three choices in one group with ids 0 to 2. Each calls its own method and does not pass its
    // id, so id and method have to be kept in step by hand.
    m->TogleSTEERINGWHEEL = Toggle(page, "ControlType/Wheel", kControlType, 0,
                                   call([](MainSetting& x) { x.ChangeControlSelect_SteeringWheel(); }));
    m->TogleACCELERATION = Toggle(page, "ControlType/Tilt", kControlType, 1,
                                  call([](MainSetting& x) { x.ChangeControlSelect_Acceleration(); }));
    m->TogleBUTTONS = Toggle(page, "ControlType/Arrows", kControlType, 2,
                             call([](MainSetting& x) { x.ChangeControlSelect_Buttons(); }));
    // The only switch here with its own keys: its on state uses CONTROL_LEFT and its off state
    // CONTROL_RIGHT.
    m->ControlStyle = Switch(page, "ControlStyle/Switch", "CONTROL_LEFT", "CONTROL_RIGHT");
    m->AcceleratorSlide = Switch(page, "AcceleratorSlide/Switch");
    return page;
}

}  // namespace content
