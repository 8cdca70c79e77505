/*
 * Builds a map's quick settings panel and wires its sound and controls tabs. The layout's buttons
 * act through a shared Bound that is filled as the components are added, so a click before then
 * has no effect. The controls tab joins three type buttons, a sensitivity slider and two toggles;
 * the ControlStyleGroup holds the type buttons and the slider, and the MiniSetting on the same
 * panel holds the volumes, the toggles and the group. The order in which those two are added to
 * the panel matters.
 */
#include "content/ui/MiniSettings.h"

#include <memory>

#include "content/ui/Layouts.h"
#include "content/ui/SharedWidgets.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/controls/ControlStyleGroup.h"
#include "game/garage/GUITab.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/MiniSettingPanel.h"
#include "game/vehicle/TuningSlider.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "mini_settings.json";
constexpr int kSteps = 10;
// Shared by both tabs, which makes them one group in which ButtonID tells them apart.
constexpr int kTabGroup = 30;
const Color32 kActive{255, 170, 40, 255}, kPassive{150, 160, 175, 255};
const Color32 kTypeOff{41, 51, 66, 242};

// What the buttons reach once everything is built.
struct Bound {
    Ref<MiniSettingPanel> panel;
    Ref<ControlStyleGroup> group;
    Ref<TuningSlider> sensitivity;
};

// Joins a tab button to the page it shows. Both paths are searched below the panel, the button
// under Tabs and the page directly.
GUITab* Tab(GameObject* panel, const char* button, const char* page, int id) {
    GameObject* g = UIFind(panel, std::string("Tabs/") + button, kFile);
    auto* tab = g->AddComponent<GUITab>();
    tab->GroupID = kTabGroup;
    tab->ButtonID = id;
    tab->TabPanel = UIFind(panel, page, kFile);
    tab->ColorWidget = g->GetComponent<UISprite>();
    tab->ActiveColor = kActive;
    tab->PassiveColor = kPassive;
    // Coloured by hand so the first picture is right before any tab logic runs: id 0 is drawn
    // active, matching the tab that MiniSettings marks as the default.
    tab->ColorWidget->color = Color(id == 0 ? kActive : kPassive);
    return tab;
}

// The sprite is taken from the named object itself, so the layout must give each type button its
// own UISprite.
ControlSelectButton* TypeButton(GameObject* panel, const char* name, Vardo::ControlType type) {
    GameObject* g = UIFind(panel, std::string("ControlsTab/Type/") + name, kFile);
    auto* b = g->AddComponent<ControlSelectButton>();
    b->uISprite = g->GetComponent<UISprite>();
    b->controlType = type;
    b->activateColor = Color(kActive);
    b->deactivateColor = Color(kTypeOff);
    return b;
}

// A button that alternates between two captions and two mark colours. The texts are localisation
// keys, not words, so the caption follows the language.
GUITogleButton* TwoStates(GameObject* panel, const char* name, Vardo::Buttontype type, const char* normal,
                          const char* pressed) {
    GameObject* g = UIFind(panel, std::string("ControlsTab/") + name, kFile);
    auto* b = g->AddComponent<GUITogleButton>();
    b->buttontype = type;
    b->buttonText = UIFind<UILabel>(g, "Label", kFile);
    b->buttonSprite = UIFind<UISprite>(g, "Mark", kFile);
    b->localize = b->buttonText->gameObject()->GetComponent<UILocalize>();
    // The caption needs a localiser to take the keys, so one is added when the layout gives it
    // none.
    if (!b->localize) b->localize = b->buttonText->gameObject()->AddComponent<UILocalize>();
    b->normalKey = normal;
    b->pressedKey = pressed;
    b->normalColor = Color32(120, 200, 255, 255);
    b->pressedColor = kActive;
    return b;
}

}  // namespace

void MiniSettings(GameObject* uiRoot) {
    auto b = std::make_shared<Bound>();
    // Makes a click action for the control chooser. It keeps the Bound rather than the chooser,
    // which is created only after the layout's buttons.
    auto group = [b](void (ControlStyleGroup::*op)()) {
        return [b, op] {
            if (b->group) (b->group.get()->*op)();
        };
    };
    // The same for the sensitivity slider; it serves the two arrow buttons and, further down, the
    // slider's own change event.
    auto step = [b](void (TuningSlider::*op)()) {
        return [b, op] {
            if (b->sensitivity) (b->sensitivity.get()->*op)();
        };
    };
    const UILayout layout = ui::ReadLayout(kFile);
    layout.Build(uiRoot, {{"MiniSetting.Close",
                           [b] {
                               if (b->panel) b->panel->Close();
                           }},
                          {"Type.Wheel", group(&ControlStyleGroup::OnClickSteering)},
                          {"Type.Tilt", group(&ControlStyleGroup::OnClickGyro)},
                          {"Type.Arrows", group(&ControlStyleGroup::OnClickArrow)},
                          {"Sensitivity.Back", step(&TuningSlider::ClickBack)},
                          {"Sensitivity.Next", step(&TuningSlider::ClickNext)}});
    GameObject* panel = UIFind(uiRoot, "MiniSetting", kFile);
    // Lives on an object of its own rather than under the panel it shows, so hiding the panel does
    // not switch it off.
    b->panel = GameObject::Create("MiniSettingPanel")->AddComponent<MiniSettingPanel>();
    b->panel->minisettingPanel = panel;

    Tab(panel, "Sound", "SoundTab", 0)->IsDefault = true;
    Tab(panel, "Controls", "ControlsTab", 1);

    GameObject* row = UIFind(panel, "ControlsTab/Sensitivity", kFile);
    auto* sensitivity = row->AddComponent<TuningSlider>();
    sensitivity->slider = UIFind<UISlider>(row, "Slider/Background", kFile);
    sensitivity->valueLB = UIFind<UILabel>(row, "Value", kFile);
    sensitivity->infoLB = UIFind<UILabel>(row, "Info", kFile);
    sensitivity->infoText = Localization::Get("SENSITIVITY");
    sensitivity->step = kSteps;
    // Ten steps have eleven stops, both ends included: 0, 0.1 and so on up to 1. With only ten
    // stops, the slider's positions would not match the steps of the arrow buttons.
    sensitivity->slider->numberOfSteps = kSteps + 1;
    sensitivity->slider->onChange.push_back(step(&TuningSlider::OnChangeSlide));
    b->sensitivity = sensitivity;

    // The chooser comes before the content on the panel, so the content sets the type after the
    // chooser has read its sensitivities.
    auto* chooser = panel->AddComponent<ControlStyleGroup>();
    // The chooser gets its buttons and slider straight after it is added, before the content
    // component that refers to it is made.
    chooser->steeringButton = TypeButton(panel, "Wheel", Vardo::ControlType::STEERINGWHEEL);
    chooser->gyroButton = TypeButton(panel, "Tilt", Vardo::ControlType::ACCELERATION);
    chooser->arrowButton = TypeButton(panel, "Arrows", Vardo::ControlType::BUTTONS);
    chooser->sensitivitySlider = sensitivity;
    b->group = chooser;

    auto* content = panel->AddComponent<MiniSetting>();
    content->sfxSoundSlider = SteppedSliderIn(UIFind(panel, "SoundTab/Sfx", kFile), "SFX_VOLUME", kSteps);
    content->carSoundSlider = SteppedSliderIn(UIFind(panel, "SoundTab/Car", kFile), "CAR_VOLUME", kSteps);
    content->ambianceSoundSlider = SteppedSliderIn(UIFind(panel, "SoundTab/Atmos", kFile), "ATMOSPHERIC_VOLUME", kSteps);
    content->acButton = TwoStates(panel, "Accelerator", Vardo::Buttontype::ACSLIDE, "ACCELERATOR_SLIDE", "ACCELERATOR_PEDAL");
    content->controlStyle = TwoStates(panel, "Hand", Vardo::Buttontype::CONTROLSTYLE, "CONTROL_LEFT", "CONTROL_RIGHT");
    // Ties the content to the chooser on the same panel, so both work on one control type.
    content->controlStyleGroup = chooser;
}

}  // namespace content
