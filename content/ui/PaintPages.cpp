/*
 * Builds the garage's paint and decal pages and the camera rig used to place decals. PaintPages
 * makes one action table over a shared Bound and uses it for both the pages and the home buttons,
 * then binds the widgets. The paint page feeds four sliders into one CarPaintPanel. The decal page
 * combines a projector stamp, a category switcher, a colour mixer and the tool buttons, with the
 * stamp made first because the rig is filled into it. When a MainGUI is found, it receives the
 * pages, the rig and the current main camera.
 */
#include "content/ui/PaintPages.h"

#include <memory>
#include <string>

#include "content/ui/DecalPictures.h"
#include "content/ui/Layouts.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "game/garage/CarDecals.h"
#include "game/garage/CarDecalsV2.h"
#include "game/garage/CarPaint.h"
#include "game/garage/MainGUI.h"
#include "game/garage/ToogleGroupButton.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "paint_pages.json";
// The category buttons' radio group.
constexpr int kCategoryGroup = 70;

// The decal colours on offer before the player mixes any.
const Color32 kPalette[] = {
    {255, 255, 255, 255}, {20, 20, 20, 255},   {200, 30, 30, 255},  {240, 120, 20, 255}, {250, 205, 40, 255},
    {60, 170, 60, 255},   {20, 90, 50, 255},   {40, 120, 220, 255}, {20, 40, 110, 255},  {120, 60, 170, 255},
    {230, 90, 160, 255},  {120, 80, 45, 255},  {150, 150, 150, 255}, {90, 200, 200, 255}, {190, 160, 100, 255},
    {255, 60, 60, 255},   {100, 230, 100, 255}, {60, 60, 60, 255},
};

// Holds only the components that are made per page and have no Instance of their own to go
// through; the actions test each one before use.
struct Bound {
    Ref<CarPaintPanel> paint;
    Ref<CarDecalsMain> categories;
    Ref<BrushColorSelect> mixer;
};

// The menu is looked up at each click, so the action can be made before the menu exists.
std::function<void()> Gui(void (MainGUI::*op)()) {
    return [op] {
        if (MainGUI::Instance) (MainGUI::Instance.get()->*op)();
    };
}

UIActions Actions(const std::shared_ptr<Bound>& b) {
    return {
        {"Click_CarPaint", Gui(&MainGUI::Click_CarPaint)},
        {"Click_Decals", Gui(&MainGUI::Click_Decals)},
        {"Close_Decals", Gui(&MainGUI::Close_Decals)},
        {"Paint.Cancel",
         [b] {
             if (b->paint) b->paint->Click_Cancel();
         }},
        {"Paint.Save",
         [b] {
             if (b->paint) b->paint->Click_SaveExit();
         }},
        {"Decals.ColorSelect",
         [b] {
             if (b->categories) b->categories->ClickColorSelect();
         }},
        {"Decals.AddColor",
         [b] {
             if (b->mixer) b->mixer->AddColor();
         }},
        {"Decals.Clear",
         [] {
             if (PaintV2Control::PAINT) PaintV2Control::PAINT->ClickClear();
         }},
        {"Decals.Export",
         [] {
             if (CarDecalsV2::Instance) CarDecalsV2::Instance->SaveExitTexture();
         }},
        {"Decals.Flip",
         [] {
             // Passes the opposite of the current state, so one button turns the mirror on and
             // off.
             if (CarDecalsV2::Instance) CarDecalsV2::Instance->OnTogleMirror(!CarDecalsV2::Instance->isMirror);
         }},
        {"Decals.NewPaint",
         [] {
             if (CarDecalsV2::Instance) CarDecalsV2::Instance->NewPaint();
         }},
    };
}

// Rows share one layout shape, in which the slider component sits on the Background object and not
// on the row.
UISlider* Slider(GameObject* page, const std::string& row) {
    return UIFind<UISlider>(page, row + "/Slider/Background", kFile);
}

void BindPaintPage(GameObject* page, Bound& b) {
    auto* panel = page->AddComponent<CarPaintPanel>();
    b.paint = panel;
    panel->HSlider = Slider(page, "Hue");
    panel->SSlider = Slider(page, "Shade");
    panel->SmoothnessSlider = Slider(page, "Smoothness");
    panel->MetallicSlider = Slider(page, "Metallic");
    panel->colorTest = UIFind<UIWidget>(page, "Swatch", kFile);
    panel->tintColor = UIFind<UIWidget>(page, "Tint", kFile);
    // The handlers go on after all four sliders are assigned, since a change to any of them runs
    // the same method for the whole set.
    for (UISlider* s : {panel->HSlider.get(), panel->SSlider.get(), panel->SmoothnessSlider.get(), panel->MetallicSlider.get()})
        s->onChange.push_back([panel] { panel->OnChangeSliders(); });
}

// Makes one swatch of the colour grid, for the starting palette and for the mixer's new colours
// alike. The colour is set both on the item, as the brush to use, and on the widget, as what the
// player sees.
BrushColorItem* ColorItem(const UILayout& layout, GameObject* grid, const Color32& c) {
    // Named by their place, so each can be found by its path.
    GameObject* g = layout.BuildTemplate("ColorItem", grid, {}, "Colour" + std::to_string(grid->transform()->childCount() + 1));
    auto* item = g->AddComponent<BrushColorItem>();
    item->brushColor = c;
    item->ColorSprite = UIFind<UIWidget>(g, "Swatch", kFile);
    item->ColorSprite->color = c;
    item->rect = g->GetComponent<UISprite>();
    return item;
}

// The decal camera's rig at the car, with its projector and the mirror projector; built switched off.
GameObject* DecalCameraRig(CarDecalsV2* stamp) {
    GameObject* rig = GameObject::Create("DecalCamera");
    GameObject* pivot = GameObject::Create("Center");
    pivot->transform()->SetParent(rig->transform(), false);
    pivot->transform()->SetLocalPosition({0, 0.8f, 0.2f});
    // The driver's door to begin with: the side the garage's home view shows.
    pivot->transform()->SetLocalEulerAngles({4, 90, 0});
    GameObject* eye = GameObject::Create("ShootCamera");
    eye->transform()->SetParent(pivot->transform(), false);
    // Set back 5 units from the pivot, so turning the pivot swings the camera round the car at
    // that distance.
    eye->transform()->SetLocalPosition({0, 0, -5});
    eye->tag = "MainCamera";
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 45;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 300;
    auto* screen = eye->AddComponent<HitScreenPainter>();
    screen->camera = cam;
    // Sits on the pivot, which is what it turns, and not on the camera.
    auto* control = pivot->AddComponent<PaintCamera>();
    control->camera = cam;
    control->center = pivot->transform();

    // The projector looks where the camera looks, so its preview sits under the cross-hair.
    GameObject* projector = GameObject::Create("Projector");
    projector->transform()->SetParent(eye->transform(), false);
    auto* prj = projector->AddComponent<Projector>();
    prj->orthographic = true;
    prj->orthographicSize = 0.3f;
    prj->nearClipPlane = 0.5f;
    prj->farClipPlane = 12;
    // Each projector gets a material of its own, so a change to one side's picture or colour does
    // not show on the other.
    prj->material = std::make_shared<Material>("Projector", MaterialKind::Transparent);
    GameObject* mirror = GameObject::Create("MirrorProjector");
    mirror->transform()->SetParent(rig->transform(), false);
    auto* mprj = mirror->AddComponent<Projector>();
    mprj->orthographic = true;
    // Copied from the main projector so that both reach equally deep.
    mprj->nearClipPlane = prj->nearClipPlane;
    mprj->farClipPlane = prj->farClipPlane;
    mprj->material = std::make_shared<Material>("Projector", MaterialKind::Transparent);
    // Given the main projector's transform to work from, as it is no child of it.
    mirror->AddComponent<ProjectorMinor>()->TargetProjector = projector->transform();
    // Off from the start, so a new decal goes on one side until mirroring is turned on.
    mirror->SetActive(false);

    stamp->prj = prj;
    stamp->ProjectorObj = projector;
    stamp->ProjectorMaterial = prj->material;
    stamp->MirrorProjectorObj = mirror;
    stamp->MirrorProjectorMaterial = mprj->material;
    // A small blank texture for the stamp to hold when there is no picture to project.
    stamp->NullTexture = std::make_shared<Texture2D>(4, 4);
    // Switched off last, once everything is attached. Later searches in the rig must include
    // inactive objects.
    rig->SetActive(false);
    return rig;
}

void BindDecalPage(const UILayout& layout, GameObject* page, Bound& b, MainGUI* gui) {
    // The projector stamp's component goes first: the rig it steers is made for it below.
    auto* stamp = page->AddComponent<CarDecalsV2>();
    GameObject* rig = DecalCameraRig(stamp);
    auto* control = page->AddComponent<PaintV2Control>();
    // The true includes inactive objects, which is needed because the rig has just been switched
    // off.
    control->ShootCamera = rig->GetComponentInChildren<Camera>(true);
    GameObject* colorButton = UIFind(page, "ColorButton", kFile);
    control->ColorSelectRect = colorButton->GetComponent<UISprite>();
    // The button wears the decal's colour; its caption stays dark on it.
    UIFind<UILabel>(colorButton, "Label", kFile)->color = Color(0.08f, 0.08f, 0.1f, 1);
    // One colour button serves both tools; the category switcher shows and hides it.
    control->CameraRig = rig->transform();

    auto* cats = page->AddComponent<CarDecalsMain>();
    b.categories = cats;
    cats->ColorButton = colorButton;
    cats->ColorGrid = UIFind(page, "ColorGrid", kFile);
    cats->CustomColorPanel = UIFind(page, "CustomColor", kFile);
    const std::vector<DecalCategory>& categories = DecalCategories();
    GameObject* buttons = UIFind(page, "Categories", kFile);
    // Paired with DecalCategories() by position: entry i names both the button and, with Grid
    // added, its grid, as in Basic and BasicGrid. The categories must keep this order and not
    // outnumber these six names.
    static const char* kButtons[] = {"Basic", "Sport", "Badges", "Flags", "Animals", "Letters"};
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const DecalCategory& c = categories[i];
        GameObject* grid = UIFind(page, std::string(kButtons[i]) + "Grid", kFile);
        auto* layoutGrid = grid->GetComponent<UIGrid>();
        if (layoutGrid) layoutGrid->animateSmoothly = true;
        // Hands each grid to the switcher by the category's type, not its position, so the right
        // field is filled whatever the button is called.
        switch (c.type) {
            case Vardo::DecalButtonType::BASIC: cats->BasicGrid = grid; break;
            case Vardo::DecalButtonType::DECAL1: cats->Decals_1_Grid = grid; break;
            case Vardo::DecalButtonType::DECAL2: cats->Decals_2_Grid = grid; break;
            case Vardo::DecalButtonType::FLAGS: cats->FlagsGrid = grid; break;
            case Vardo::DecalButtonType::ANIMALS: cats->AnimalsGrid = grid; break;
            case Vardo::DecalButtonType::ALPHABET: cats->AlphabetGrid = grid; break;
        }
        for (const DecalPicture& d : c.decals) {
            GameObject* item = layout.BuildTemplate("DecalItem", grid, {}, d.name);
            UIFind<UITexture>(item, "Picture", kFile)->mainTexture = d.texture;
            auto* brush = item->AddComponent<BrushSprite>();
            brush->rectSprite = item->GetComponent<UISprite>();
            brush->brushTexture = d.texture;
            // Carried over from the picture's data: whether the brush takes the chosen colour and
            // whether it may be mirrored.
            brush->isColor = d.tintable;
            brush->isMirror = d.mirror;
            // The first picture of the basic category becomes the brush in use before the player
            // picks one; the null test keeps later ones from replacing it.
            if (c.type == Vardo::DecalButtonType::BASIC && !stamp->defaultBrushSprite) stamp->defaultBrushSprite = brush;
        }
        // Laid out once all the category's items are in, rather than after each one.
        if (layoutGrid) layoutGrid->Reposition();
        auto* toggle = UIFind(buttons, kButtons[i], kFile)->AddComponent<ToogleGroupButton>();
        toggle->groupID = kCategoryGroup;
        toggle->buttonID = int(i);
        toggle->DecalButtonType = c.type;
        // The first category is the one open at the start.
        toggle->defaultButton = i == 0;
    }

    // The palette goes in before the mixer is set up, so mixed colours follow it in the same grid.
    for (const Color32& c : kPalette) ColorItem(layout, cats->ColorGrid.get(), c);
    auto* mixer = UIFind(page, "CustomColor", kFile)->AddComponent<BrushColorSelect>();
    b.mixer = mixer;
    GameObject* mix = mixer->gameObject();
    mixer->HSlider = Slider(mix, "Hue");
    mixer->SSlider = Slider(mix, "Shade");
    mixer->ColorView = UIFind<UIWidget>(mix, "View", kFile);
    mixer->GridParent = cats->ColorGrid;
    // The layout is captured by value because the mixer may ask for an item long after this
    // function and the caller's layout are gone. A new item starts out white.
    mixer->ColorItemPref = [layout](GameObject* grid) { return ColorItem(layout, grid, Color32(255, 255, 255, 255)); };
    for (UISlider* s : {mixer->HSlider.get(), mixer->SSlider.get()}) s->onChange.push_back([mixer] { mixer->ChangeColor(); });

    GameObject* mirror = UIFind(page, "Mirror", kFile);
    mirror->AddComponent<BrushMirrorTogleButton>()->togleSprite = UIFind<UIWidget>(mirror, "Light", kFile);
    auto* angle = UIFind(page, "Angle", kFile)->AddComponent<PaintV2AngleSlider>();
    angle->slider = Slider(page, "Angle");
    angle->valLB = UIFind<UILabel>(page, "Angle/Value", kFile);
    angle->minVal = 0;
    angle->maxVal = 360;
    // The starting value is set before the handler is added, so setting it does not call OnChange
    // while the page is still being built. The size slider below does the same.
    angle->slider->SetValue(0);
    angle->slider->onChange.push_back([angle] { angle->OnChange(); });
    auto* size = UIFind(page, "Size", kFile)->AddComponent<PaintV2ResizeSlider>();
    size->slider = Slider(page, "Size");
    size->valLB = UIFind<UILabel>(page, "Size/Value", kFile);
    // The limits belong to the PaintV2ResizeSlider, while SetValue below gives the position of the
    // slider itself.
    size->minVal = 0.1f;
    size->maxVal = 0.9f;
    size->slider->SetValue(0.35f);
    size->slider->onChange.push_back([size] { size->OnChange(); });

    GameObject* shoot = UIFind(page, "Shoot", kFile);
    auto* shootButton = shoot->AddComponent<PaintV2ShootButton>();
    shootButton->widget = shoot->GetComponent<UISprite>();
    // Remembers the colour the layout gave the button, so the button can return to it.
    shootButton->normColor = shootButton->widget->color;
    shootButton->ShootCursor = UIFind(page, "Cursor", kFile);
    GameObject* paint = UIFind(page, "Stamp", kFile);
    paint->AddComponent<PaintButton>()->rect = paint->GetComponent<UISprite>();
    GameObject* design = UIFind(page, "MirrorDesign", kFile);
    design->AddComponent<MirrorDesignTogleButton>()->togleSprite = UIFind<UIWidget>(design, "Light", kFile);
    UIFind(page, "Resize", kFile)->AddComponent<ResizeCursor>();
    UIFind(page, "Rotate", kFile)->AddComponent<RotateCursor>();

    // Without a menu the page and the rig still stand, but nothing is told of them.
    if (gui) {
        gui->DecalPanel = page;
        gui->DecalCamera = rig;
        // The rig's camera carries the MainCamera tag as well; the rig has been switched off
        // before this lookup for the garage's own camera.
        if (Camera* main = Camera::main()) gui->MainCamera = main->gameObject();
    }
}

}  // namespace

void PaintPages(GameObject* uiRoot) {
    const UILayout layout = ui::ReadLayout(kFile);
    auto bound = std::make_shared<Bound>();
    const UIActions actions = Actions(bound);
    layout.Build(uiRoot, actions);
    // The buttons that open these pages go into the garage menu's right bar, so the garage layout
    // must have been built under this root first.
    layout.BuildTemplate("HomeButtons", UIFind(uiRoot, "RightBar", "garage.json"), actions);
    // Inactive objects are searched too, so a menu that is switched off at this point is still
    // found.
    MainGUI* gui = uiRoot->GetComponentInChildren<MainGUI>(true);
    GameObject* paint = UIFind(uiRoot, "PaintPage", kFile);
    BindPaintPage(paint, *bound);
    if (gui) gui->CarPaintPanel = paint;
    BindDecalPage(layout, UIFind(uiRoot, "DecalPage", kFile), *bound, gui);
}

}  // namespace content
