#include "content/ui/DrivingControls.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "content/Content.h"
#include "content/ui/UIBuild.h"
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
#include "game/controls/DrivingBot.h"
#include "game/controls/GUICarHUD.h"
#include "game/controls/InpuApiPanel.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"
#include "game/garage/MiniSettingPanel.h"
#include "game/vehicle/HILOSystem.h"

namespace content {

namespace {

using namespace engine;

struct Place {
    std::string key;
    UIAnchor::Side side = UIAnchor::Side::BottomLeft;
    Vector2 offset;
    int width = 0, height = 0;
};

// The figures of ui/driving_controls.json; the file gives every one of them.
struct Layout {
    float gyroIntensity = 0;
    float arrowSmoothing = 0;
    float leverDegrees = 0;
    Color32 pressColor;
    std::map<std::string, Place> controls;
    // Why the file could not be read; empty when it was.
    std::string error;
};

const std::vector<std::string> kControlNames{"SteeringWheel", "Arrows", "HandBrake", "Brake", "Gas", "Slide"};

const std::vector<std::string> kSides{"BottomLeft", "Left",        "TopLeft", "Top",   "TopRight",
                                      "Right",      "BottomRight", "Bottom",  "Center"};

Place ReadPlace(const engine::DataValue& j) {
    Place p;
    p.key = j.Text("key");
    p.side = UIAnchor::Side(j.Choice("side", kSides));
    auto offset = j.Get("offset").AsNumbers(2, -4000, 4000);
    p.offset = {offset[0], offset[1]};
    auto size = j.Get("size").AsNumbers(2, 1, 2000);
    p.width = int(size[0]);
    p.height = int(size[1]);
    return p;
}

const Layout& TheLayout() {
    static const Layout layout = [] {
        Layout l;
        try {
            const engine::DataFile file = engine::DataFile::Read(ContentDir() + "/ui/driving_controls.json");
            const engine::DataValue j = file.root();
            l.gyroIntensity = j.Number("gyroIntensity", 0, 100);
            l.arrowSmoothing = j.Number("arrowSmoothing", 0, 1);
            l.leverDegrees = j.Number("handBrakeLeverDegrees", -180, 180);
            l.pressColor = j.Get("pressColor").AsColor32();
            const engine::DataValue controls = j.Object("controls");
            for (const std::string& name : kControlNames) l.controls[name] = ReadPlace(controls.Object(name));
        } catch (const engine::DataError& e) {
            l.error = e.what();
        }
        return l;
    }();
    return layout;
}

const Color kControlFace{0.22f, 0.22f, 0.24f, 0.75f};
const Color kControlMark{0.85f, 0.85f, 0.85f, 0.9f};

GameObject* Anchored(GameObject* parent, const std::string& name) {
    const Place& p = TheLayout().controls.at(name);
    GameObject* g = AddUIChild(parent, name);
    auto* anchor = g->AddComponent<UIAnchor>();
    anchor->side = p.side;
    anchor->pixelOffset = p.offset;
    return g;
}

UISprite* Face(GameObject* g, int w, int h, const Color& c, int depth) {
    auto* s = g->AddComponent<UISprite>();
    s->SetDimensions(w, h);
    s->color = c;
    s->depth = depth;
    return s;
}

// A driving control where the anchor or the player's layout puts it.
GameObject* DrivingControl(GameObject* parent, const std::string& name) {
    GameObject* g = Anchored(parent, name);
    g->AddComponent<ReadCustomControl>()->Key = TheLayout().controls.at(name).key;
    return g;
}

PedalButton* Pedal(GameObject* parent, const std::string& name) {
    const Place& p = TheLayout().controls.at(name);
    GameObject* g = DrivingControl(parent, name);
    UISprite* face = Face(g, p.width, p.height, kControlFace, 12);
    g->AddComponent<UICollider>();
    auto* pedal = g->AddComponent<PedalButton>();
    pedal->pressObj = face;
    pedal->pressColor = TheLayout().pressColor;
    return pedal;
}

SteeringWheel_V1* Wheel(GameObject* parent) {
    const Place& p = TheLayout().controls.at("SteeringWheel");
    GameObject* g = DrivingControl(parent, "SteeringWheel");
    g->tag = "steeringwheel";
    auto* box = g->AddComponent<UICollider>();
    box->autoSize = false;
    box->size = {float(p.width), float(p.height), 0};
    GameObject* image = AddUIChild(g, "Image");
    Face(image, p.width, p.height, kControlFace, 12);
    // A spoke, so the turn shows.
    Face(AddUIChild(image, "Spoke"), 24, p.height / 2, kControlMark, 13)
        ->transform()
        ->SetLocalPosition({0, float(p.height) / 4, 0});
    GameObject* handle = AddUIChild(g, "Handle");
    auto* wheel = g->AddComponent<SteeringWheel_V1>();
    wheel->direksiyon = handle;
    wheel->direksiyonTexture = image;
    return wheel;
}

ArrowGroup* Arrows(GameObject* parent) {
    const Place& p = TheLayout().controls.at("Arrows");
    GameObject* g = DrivingControl(parent, "Arrows");
    auto* group = g->AddComponent<ArrowGroup>();
    group->PresedSmooth = TheLayout().arrowSmoothing;
    int w = p.width * 2 / 5;
    for (const char* side : {"Left", "Right"}) {
        GameObject* b = AddUIChild(g, side);
        float x = (std::string(side) == "Left" ? -1.0f : 1.0f) * float(p.width - w) / 2;
        b->transform()->SetLocalPosition({x, 0, 0});
        UISprite* face = Face(b, w, p.height, kControlFace, 12);
        b->AddComponent<UICollider>();
        auto* arrow = b->AddComponent<ArrowButton>();
        arrow->pressObj = face;
        arrow->pressColor = TheLayout().pressColor;
        (std::string(side) == "Left" ? group->Left : group->Right) = arrow;
    }
    return group;
}

SlidePedalButton* Slide(GameObject* parent) {
    const Place& p = TheLayout().controls.at("Slide");
    GameObject* g = DrivingControl(parent, "Slide");
    UISprite* track = Face(g, p.width, p.height, kControlFace, 12);
    g->AddComponent<UICollider>();
    GameObject* fill = AddUIChild(g, "Fill");
    UISprite* bar = Face(fill, p.width, p.height, TheLayout().pressColor, 13);
    bar->type = UISprite::Type::Filled;
    bar->fillDirection = UISprite::FillDirection::Vertical;
    auto* slider = g->AddComponent<UISlider>();
    slider->backgroundWidget = track;
    slider->foregroundWidget = bar;
    slider->fillDirection = UIProgressBar::FillDirection::BottomToTop;
    GameObject* thumb = AddUIChild(g, "Thumb");
    Face(thumb, p.width, p.width / 2, kControlMark, 14);
    thumb->AddComponent<UICollider>();
    thumb->AddComponent<UISliderForward>()->slider = slider;
    thumb->AddComponent<AcOnPress>()->slider = slider;
    slider->thumb = thumb->transform();
    auto* slide = g->AddComponent<SlidePedalButton>();
    slide->gazSlide = slider;
    return slide;
}

HandBrakePedal* HandBrake(GameObject* parent) {
    const Place& p = TheLayout().controls.at("HandBrake");
    GameObject* g = DrivingControl(parent, "HandBrake");
    UISprite* face = Face(g, p.width, p.height, kControlFace, 12);
    g->AddComponent<UICollider>();
    GameObject* lever = AddUIChild(g, "Lever");
    lever->transform()->SetLocalPosition({0, -float(p.height) / 2 + 10, 0});
    Face(lever, 22, p.height - 30, kControlMark, 13)->pivot = UIPivot::Bottom;
    // Pulling plays the tween back to `from`; releasing plays it on to `to`.
    auto* tween = lever->AddComponent<TweenRotation>();
    tween->from = {0, 0, TheLayout().leverDegrees};
    tween->to = {0, 0, 0};
    tween->duration = 0.2f;
    tween->SetTweenFactor(1);
    tween->SetEnabled(false);
    auto* hb = g->AddComponent<HandBrakePedal>();
    hb->TRotation = tween;
    hb->pressObj = face;
    hb->pressColor = TheLayout().pressColor;
    return hb;
}

void Readout(GameObject* root) {
    GameObject* g = ui::Panel(root, "CarHud", 0, 300);
    auto* hud = g->AddComponent<GUICarHUD>();
    hud->SpeedLB = ui::Label(g, "Speed", "000", 0, 0, 44);
    hud->GearLB = ui::Label(g, "Gear", "N", 110, 0, 36);
    ui::Box(g, "RpmBack", 0, -40, 300, 14, Color(0.1f, 0.1f, 0.1f, 0.8f), 8);
    UISprite* bar = ui::Box(g, "Rpm", 0, -40, 300, 14, Color::white(), 9);
    bar->type = UISprite::Type::Filled;
    bar->fillDirection = UISprite::FillDirection::Horizontal;
    bar->SetFillAmount(0);
    hud->RpmSlide = bar;
    hud->RpmLB = ui::Label(g, "RpmValue", "0", 210, -40, 18);
    hud->NormRPMColor = Color32(120, 220, 120, 255);
    hud->MaxRPMColor = Color32(230, 60, 40, 255);
}

void RangeSelector(GameObject* root) {
    GameObject* g = ui::Panel(root, "HILO", -330, 300);
    auto* hilo = g->AddComponent<HILOSystem>();
    auto button = [&](const char* name, float x, void (HILOSystem::*click)()) {
        UILabel* l = ui::Label(g, name, name, x, 0, 30);
        l->SetDimensions(70, 44);
        l->gameObject()->AddComponent<UICollider>();
        l->gameObject()->AddComponent<UIButton>()->onClick.push_back([hilo, click] { (hilo->*click)(); });
        return l;
    };
    hilo->LOLabel = button("LO", -40, &HILOSystem::Click_LO);
    hilo->HILabel = button("HI", 40, &HILOSystem::Click_HI);
}

void ButtonBar(GameObject* root) {
    GameObject* g = ui::Panel(root, "HudButtons");
    auto* buttons = g->AddComponent<Buttons>();
    GameObject* bar = AddUIChild(g, "Bar");
    buttons->buttonsObject = bar;
    ui::Button(
        bar, "Camera", "CAMERA", 500, 240, [buttons] { buttons->CamButton(); }, 220, 56);
    ui::Button(
        bar, "Respawn", "RESPAWN", 260, 240, [buttons] { buttons->ReSpawnButton(); }, 220, 56);
}

std::vector<std::pair<std::string, std::string>> SetupItems() {
    return {{"SteeringWheel", "STEERING_WHEEL"}, {"Arrows", "ARROWS"},
            {"HandBrake", "HAND_BRAKE"},         {"Brake", "BRAKE"},
            {"Gas", "ACCELERATOR_PEDAL"},        {"Slide", "ACCELERATOR_SLIDE"}};
}

GameObject* BuildSetupScreen() {
    GameObject* root = CreateUIRoot("ControlSetup");
    ui::Box(root, "Shade", 0, 0, 1280, 720, Color(0.05f, 0.06f, 0.08f, 0.85f), 0);
    GameObject* items = AddUIChild(root, "Items");
    auto* manager = root->AddComponent<CustomControlManager>();
    for (const auto& [name, key] : SetupItems()) {
        const Place& p = TheLayout().controls.at(name);
        GameObject* g = Anchored(items, name);
        Face(g, p.width, p.height, kControlFace, 12);
        g->AddComponent<UICollider>();
        g->AddComponent<UIDragObject>();
        ui::LocalizedLabel(g, "Label", key, 0, 0, 20)->depth = 13;
        auto* item = g->AddComponent<CustomControlDragItem>();
        item->AnchorItem = g->GetComponent<UIAnchor>();
        item->Key = p.key;
        manager->itemList.push_back(item);
    }
    auto at = [items](const char* n) { return items->transform()->Find(n)->gameObject(); };
    manager->steeringWheel = at("SteeringWheel");
    manager->arrowGroup = at("Arrows");
    manager->HandBrakePdl = at("HandBrake");
    manager->BPedal = at("Brake");
    manager->GPedal = at("Gas");
    manager->SlideGaz = at("Slide");
    GameObject* menu = ui::Panel(root, "Menu", 0, 300);
    ui::Button(
        menu, "Save", "SAVE", -260, 0, [manager] { manager->SaveControl(); }, 220, 56);
    ui::Button(
        menu, "Reset", "RESET", 0, 0, [manager] { manager->SetDefaults(); }, 220, 56);
    ui::Button(
        menu, "Close", "CLOSE", 260, 0, [manager] { manager->Exit(); }, 220, 56);
    return root;
}

}  // namespace

GameObject* DrivingHud(GameObject* uiRoot) {
    if (!TheLayout().error.empty()) throw std::runtime_error(TheLayout().error);
    Engine::Current().BeginConstruction();
    GameObject::Create("MiniSettingPanel")->AddComponent<MiniSettingPanel>();
    GameObject* panel = AddUIChild(uiRoot, "InputPanel");
    GameObject* controls = AddUIChild(panel, "Controls");
    panel->AddComponent<InpuApiPanel>();

    // On the panel's first child: hidden for the in-map settings and shown again on continue, the facade
    // is enabled anew and takes the settings just stored.
    auto* api = controls->AddComponent<InputAPI>();
    api->gyroIntensity = TheLayout().gyroIntensity;
    api->steeringWheel = Wheel(controls);
    api->arrowGroup = Arrows(controls);
    api->HandBrakePdl = HandBrake(controls);
    api->BPedal = Pedal(controls, "Brake");
    api->GPedal = Pedal(controls, "Gas");
    api->SlideGaz = Slide(controls);

    Readout(uiRoot);
    RangeSelector(uiRoot);
    ButtonBar(uiRoot);
    Engine::Current().EndConstruction();
    return panel;
}

void BotRouteFor(const std::string& scene) {
    std::vector<Vector3> points;
    try {
        const engine::DataFile file = engine::DataFile::Read(ContentDir() + "/scenes/bot_routes.json");
        auto route = file.root().Find(scene);
        if (!route) return;
        for (const engine::DataValue& p : route->Items()) {
            auto xz = p.AsNumbers(2, -1e6f, 1e6f);
            points.emplace_back(xz[0], 0.0f, xz[1]);
        }
    } catch (const engine::DataError& e) {
        Debug::LogError(e.what());
        return;
    }
    GameObject::Create("BotRoute")->AddComponent<BotRoute>()->waypoints = std::move(points);
}

void RegisterControlSetup() {
    Templates::Register(kControlSetupTemplate, BuildSetupScreen);
}

void BindControlSetup(GameObject* uiRoot, GameObject* button) {
    Engine::Current().BeginConstruction();
    auto* setup = GameObject::Create("ControlSetupInterface")->AddComponent<ControlSetupInterface>();
    if (Transform* cam = uiRoot->transform()->Find("Camera")) setup->MainGUICamera = cam->gameObject();
    setup->ControlSetupGUI = Resources::Load(kControlSetupTemplate);
    auto* open = button->AddComponent<OpenControlSetupButton>();
    open->coloredWidget = button->GetComponent<UISprite>();
    Engine::Current().EndConstruction();
}

}  // namespace content
