/*
 * Builds the on-screen driving controls by adding game components to the widgets of a JSON layout
 * and wiring them to each other. ReadFigures supplies the numbers, colours and layout keys; Wheel,
 * Arrows, HandBrake and Slide fit out one control apiece, and DrivingHud hands the results to one
 * InputAPI. A layout takes its button actions before its widgets exist, so the actions hold shared
 * references that are filled once the components have been added. The control setup screen works
 * the same way and uses the same keys.
 */
#include "content/ui/DrivingControls.h"

#include <map>
#include <memory>
#include <vector>

#include "content/Content.h"
#include "content/ui/Layouts.h"
#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/cameras/Cameras.h"
#include "game/controls/ArrowGroup.h"
#include "game/controls/Buttons.h"
#include "game/controls/CustomControl.h"
#include "game/controls/DifferentialIndicator.h"
#include "game/controls/DrivingBot.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InpuApiPanel.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/vehicle/HILOSystem.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kHudFile = "driving_hud.json";
constexpr const char* kSetupFile = "control_setup.json";

// The figures of ui/driving_controls.json; the file gives every one of them.
struct Figures {
    float gyroIntensity = 0;
    float arrowSmoothing = 0;
    float leverDegrees = 0;
    Color32 pressColor;
    // The RPM bar's colour below and at the top of the range.
    Color32 rpmColor, maxRpmColor;
    // The player's layout key of each control.
    std::map<std::string, std::string> keys;
};

// One spelling serves as the key in the figures file, the widget's name in both layouts and the
// name the builders below ask for, so a rename has to reach all of them.
const std::vector<std::string> kControlNames{"SteeringWheel", "Arrows", "HandBrake", "Brake", "Gas", "Slide"};

// Read for every build, so that a broken file keeps the scene that needs it from opening.
Figures ReadFigures() {
    const engine::DataFile file = engine::DataFile::Read(ContentDir() + "/ui/driving_controls.json");
    const engine::DataValue j = file.root();
    Figures f;
    f.gyroIntensity = j.Number("gyroIntensity", 0, 100);
    f.arrowSmoothing = j.Number("arrowSmoothing", 0, 1);
    f.leverDegrees = j.Number("handBrakeLeverDegrees", -180, 180);
    f.pressColor = j.Get("pressColor").AsColor32();
    f.rpmColor = j.Get("rpmColor").AsColor32();
    f.maxRpmColor = j.Get("maxRpmColor").AsColor32();
    const engine::DataValue keys = j.Object("keys");
    // Fills an entry for each control name, which the keys.at calls later rely on: at throws for a
    // name that is not there.
    for (const std::string& name : kControlNames) f.keys[name] = keys.Text(name);
    return f;
}

// A driving control: the player's layout moves it from where its anchor puts it.
GameObject* DrivingControl(GameObject* controls, const std::string& name, const Figures& f) {
    GameObject* g = UIFind(controls, name, kHudFile);
    // The setup screen gives the drag item of this name the same key, which ties a dragged item to
    // the control it stands for.
    g->AddComponent<ReadCustomControl>()->Key = f.keys.at(name);
    return g;
}

template <class T>
T* Pressable(GameObject* g, UISprite* face, const Figures& f) {
    auto* b = g->AddComponent<T>();
    b->pressObj = face;
    b->pressColor = f.pressColor;
    return b;
}

SteeringWheel_V1* Wheel(GameObject* controls, const Figures& f) {
    GameObject* g = DrivingControl(controls, "SteeringWheel", f);
    auto* wheel = g->AddComponent<SteeringWheel_V1>();
    wheel->direksiyon = UIFind(g, "Handle", kHudFile);
    wheel->direksiyonTexture = UIFind(g, "Image", kHudFile);
    return wheel;
}

ArrowGroup* Arrows(GameObject* controls, const Figures& f) {
    GameObject* g = DrivingControl(controls, "Arrows", f);
    auto* group = g->AddComponent<ArrowGroup>();
    group->PresedSmooth = f.arrowSmoothing;
    // The side's name picks both the widget and the field it fills. It is wrapped in std::string
    // for the test because == on two char pointers would compare addresses, not letters.
    for (const char* side : {"Left", "Right"}) {
        auto* face = UIFind<UISprite>(g, side, kHudFile);
        (std::string(side) == "Left" ? group->Left : group->Right) =
            Pressable<ArrowButton>(face->gameObject(), face, f);
    }
    return group;
}

SlidePedalButton* Slide(GameObject* controls, const Figures& f) {
    GameObject* g = DrivingControl(controls, "Slide", f);
    // The fill shows the press colour.
    UIFind<UISprite>(g, "Fill", kHudFile)->color = f.pressColor;
    // The slider is part of the layout and is fetched, not added. The thumb's press component and
    // the pedal get the same one, so they work on a single slider.
    auto* slider = g->GetComponent<UISlider>();
    UIFind(g, "Thumb", kHudFile)->AddComponent<AcOnPress>()->slider = slider;
    auto* slide = g->AddComponent<SlidePedalButton>();
    slide->gazSlide = slider;
    return slide;
}

HandBrakePedal* HandBrake(GameObject* controls, const Figures& f) {
    GameObject* g = DrivingControl(controls, "HandBrake", f);
    // Pulling plays the tween back to `from`; releasing plays it on to `to`.
    auto* tween = UIFind(g, "Lever", kHudFile)->AddComponent<TweenRotation>();
    // With a figure of 30 the lever stands at 30 degrees when pulled and at 0 when released, and
    // the way between takes 0.2 seconds.
    tween->from = {0, 0, f.leverDegrees};
    tween->to = {0, 0, 0};
    tween->duration = 0.2f;
    // Factor 1 is the end of the tween, so the lever starts released. Switched off, the tween
    // stays there until something plays it.
    tween->SetTweenFactor(1);
    tween->SetEnabled(false);
    auto* hb = Pressable<HandBrakePedal>(g, g->GetComponent<UISprite>(), f);
    hb->TRotation = tween;
    return hb;
}

void Readout(GameObject* root, const Figures& f) {
    GameObject* g = UIFind(root, "CarHud", kHudFile);
    auto* hud = g->AddComponent<GUICarHUD>();
    hud->SpeedLB = UIFind<UILabel>(g, "Speed", kHudFile);
    hud->GearLB = UIFind<UILabel>(g, "Gear", kHudFile);
    hud->RpmSlide = UIFind<UISprite>(g, "Rpm", kHudFile);
    hud->RpmLB = UIFind<UILabel>(g, "RpmValue", kHudFile);
    hud->NormRPMColor = f.rpmColor;
    hud->MaxRPMColor = f.maxRpmColor;
}

// Both files are read before the root is created, so a broken one leaves no half-built screen
// behind.
GameObject* BuildSetupScreen() {
    const Figures f = ReadFigures();
    const UILayout layout = ui::ReadLayout(kSetupFile);
    GameObject* root = CreateUIRoot("ControlSetup");
    auto manager = std::make_shared<Ref<CustomControlManager>>();
    // Makes a click action out of a manager method. The holder is copied now but looked into at
    // the click, so it may still be empty while the layout is being built.
    auto run = [manager](void (CustomControlManager::*fn)()) {
        return [manager, fn] {
            if (*manager) ((*manager).get()->*fn)();
        };
    };
    layout.Build(root, {{"Save", run(&CustomControlManager::SaveControl)},
                        {"Reset", run(&CustomControlManager::SetDefaults)},
                        {"Close", run(&CustomControlManager::Exit)}});
    auto* m = root->AddComponent<CustomControlManager>();
    *manager = m;
    GameObject* items = UIFind(root, "Items", kSetupFile);
    for (const std::string& name : kControlNames) {
        GameObject* g = UIFind(items, name, kSetupFile);
        auto* item = g->AddComponent<CustomControlDragItem>();
        item->AnchorItem = UIFind<UIAnchor>(items, name, kSetupFile);
        item->Key = f.keys.at(name);
        m->itemList.push_back(item);
    }
    // The same six widgets again, now by role. The loop follows kControlNames on its own, but
    // these fields do not: a new control would need a line here as well.
    m->steeringWheel = UIFind(items, "SteeringWheel", kSetupFile);
    m->arrowGroup = UIFind(items, "Arrows", kSetupFile);
    m->HandBrakePdl = UIFind(items, "HandBrake", kSetupFile);
    m->BPedal = UIFind(items, "Brake", kSetupFile);
    m->GPedal = UIFind(items, "Gas", kSetupFile);
    m->SlideGaz = UIFind(items, "Slide", kSetupFile);
    return root;
}

}  // namespace

// Returns the input panel, not the whole HUD. The order matters: files, empty holders, the actions
// that copy them, widgets, and then the components that fill the holders.
GameObject* DrivingHud(GameObject* uiRoot) {
    // Everything is read before anything is built: a broken file builds nothing.
    const Figures f = ReadFigures();
    const UILayout layout = ui::ReadLayout(kHudFile);
    auto hilo = std::make_shared<Ref<HILOSystem>>();
    auto differential = std::make_shared<Ref<DifferentialIndicator>>();
    auto buttons = std::make_shared<Ref<Buttons>>();
    const UIActions actions{{"LO",
                             [hilo] {
                                 if (*hilo) (*hilo)->Click_LO();
                             }},
                            {"HI",
                             [hilo] {
                                 if (*hilo) (*hilo)->Click_HI();
                             }},
                            {"Differential",
                             [differential] {
                                 if (*differential) (*differential)->Toggle();
                             }},
                            {"Camera",
                             [buttons] {
                                 if (*buttons) (*buttons)->CamButton();
                             }},
                            {"Respawn",
                             [buttons] {
                                 if (*buttons) (*buttons)->ReSpawnButton();
                             }},
                            {"Pause",
                             [buttons] {
                                 if (*buttons) (*buttons)->PauseButton();
                             }},
                            {"Setting", [buttons] {
                                 if (*buttons) (*buttons)->SettingButton();
                             }}};
    // Components are added first and get their fields afterwards, so building and wiring both
    // belong between this call and EndConstruction.
    Engine::Current().BeginConstruction();
    layout.Build(uiRoot, actions);
    GameObject* panel = UIFind(uiRoot, "InputPanel", kHudFile);
    GameObject* controls = UIFind(panel, "Controls", kHudFile);
    panel->AddComponent<InpuApiPanel>();

    // On the panel's first child: hidden for the in-map settings and shown again on continue, the facade
    // is enabled anew and takes the settings just stored.
    auto* api = controls->AddComponent<InputAPI>();
    api->gyroIntensity = f.gyroIntensity;
    api->steeringWheel = Wheel(controls, f);
    api->arrowGroup = Arrows(controls, f);
    api->HandBrakePdl = HandBrake(controls, f);
    // Brake and gas are the same component; what tells them apart is the key and the InputAPI
    // field they are put in. Their face is the sprite on the control's own widget.
    api->BPedal = Pressable<PedalButton>(DrivingControl(controls, "Brake", f),
                                         UIFind<UISprite>(controls, "Brake", kHudFile), f);
    api->GPedal = Pressable<PedalButton>(DrivingControl(controls, "Gas", f),
                                         UIFind<UISprite>(controls, "Gas", kHudFile), f);
    api->SlideGaz = Slide(controls, f);

    Readout(uiRoot, f);
    *hilo = UIFind(uiRoot, "HILO", kHudFile)->AddComponent<HILOSystem>();
    hilo->get()->LOLabel = UIFind<UILabel>(uiRoot, "HILO/LO", kHudFile);
    hilo->get()->HILabel = UIFind<UILabel>(uiRoot, "HILO/HI", kHudFile);
    *differential = UIFind(uiRoot, "Differential", kHudFile)->AddComponent<DifferentialIndicator>();
    differential->get()->label = UIFind<UILabel>(uiRoot, "Differential/Lock", kHudFile);
    GameObject* bar = UIFind(uiRoot, "HudButtons", kHudFile);
    *buttons = bar->AddComponent<Buttons>();
    // The component sits on HudButtons and is given the Bar below it, so hiding the bar leaves the
    // component's own object switched on.
    buttons->get()->buttonsObject = UIFind(bar, "Bar", kHudFile);
    Engine::Current().EndConstruction();
    return panel;
}

// A scene without an entry gets no route object and no message. A broken file is logged and also
// ends without one, unlike the layouts, whose errors go up to the caller. An entry with an empty
// list still makes a BotRoute, with no waypoints.
void BotRouteFor(const std::string& scene) {
    std::vector<Vector3> points;
    try {
        const engine::DataFile file = engine::DataFile::Read(ContentDir() + "/scenes/bot_routes.json");
        auto route = file.root().Find(scene);
        if (!route) return;
        for (const engine::DataValue& p : route->Items()) {
            // The file holds pairs of x and z, and the height is set to 0: the pair 120, -45
            // becomes the point (120, 0, -45).
            auto xz = p.AsNumbers(2, -1e6f, 1e6f);
            points.emplace_back(xz[0], 0.0f, xz[1]);
        }
    } catch (const engine::DataError& e) {
        Debug::LogError(e.what());
        return;
    }
    // Reached after the whole list has been read, so an error halfway never leaves a route with
    // part of its points.
    GameObject::Create("BotRoute")->AddComponent<BotRoute>()->waypoints = std::move(points);
}

void RegisterControlSetup() {
    Templates::Register(kControlSetupTemplate, BuildSetupScreen);
}

void BindControlSetup(GameObject* uiRoot, GameObject* button) {
    // The screen is built when it opens; a broken layout of it keeps the garage from opening.
    ui::ReadLayout(kSetupFile);
    // The results of both reads are dropped: they are there to throw now, before anything is
    // created. BuildSetupScreen reads the files again.
    ReadFigures();
    Engine::Current().BeginConstruction();
    auto* setup = GameObject::Create("ControlSetupInterface")->AddComponent<ControlSetupInterface>();
    if (Transform* cam = uiRoot->transform()->Find("Camera")) setup->MainGUICamera = cam->gameObject();
    // Must be the name that RegisterControlSetup registers the builder under.
    setup->ControlSetupGUI = Resources::Load(kControlSetupTemplate);
    auto* open = button->AddComponent<OpenControlSetupButton>();
    open->coloredWidget = button->GetComponent<UISprite>();
    Engine::Current().EndConstruction();
}

}  // namespace content
