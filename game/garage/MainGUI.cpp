/*
 * Switches the garage between its home page and its sub-pages, with PageIndex recording which one
 * is up. Page buttons go through Open(), except the paint page, which runs the same steps itself;
 * the close methods go through Close() and add their own saving or camera work. Back() picks the
 * close method from PageIndex, so the back key does the same page-specific work. The home groups
 * return through a delayed InvokeOpenAllGroup(), which checks PageIndex again when it fires.
 */
#include "game/garage/MainGUI.h"

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game/data/Sfx.h"
#include "game/flow/GUiLoading.h"
#include "game/flow/SceneCarLoader.h"
#include "game/flow/SceneLoader.h"
#include "game/garage/CarDecals.h"
#include "game/garage/MapSelectV2.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/LightSystem.h"

using namespace engine;
using Page = Vardo::MainGuiPageIndex;

namespace {

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void Play(Vardo::Sfx s) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(s);
}

}  // namespace

void MainGUI::Awake() {
    // Hidden before Start, so the home groups stay away for the two seconds until
    // InvokeOpenAllGroup() runs.
    Close_AllGroup();
    Instance = this;
}

void MainGUI::Start() {
    Invoke("InvokeOpenAllGroup", kFirstShowDelay, &MainGUI::InvokeOpenAllGroup);
}

void MainGUI::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Back();
}

void MainGUI::Back() {
    switch (PageIndex) {
        // PageIndex stays at MAINGUI while the question is up, so pressing back again only shows
        // it again.
        case Page::MAINGUI: Show(ExitPopup.get(), true); break;
        case Page::CARPAINTPANEL: Close_CarPaint(); break;
        case Page::SETTINGPANEL: Close_Setting(); break;
        case Page::CARSELECT: Close_CarSelect(); break;
        case Page::TUNING: Close_Tuning(); break;
        case Page::WHEELSELECT: Close_Wheels(); break;
        case Page::LIGHTSELECT: Close_Lights(); break;
        case Page::CARDECALS: Close_Decals(); break;
        case Page::MAPSELECT: Close_Play(); break;
        case Page::UPGRADE: Close_CarUpgrade(); break;
        case Page::CARPARTS: Close_CarParts(); break;
    }
}

void MainGUI::Open(Page page, GameObject* root) {
    // A home-page return still pending from an earlier Close() reads this value and gives up.
    PageIndex = page;
    Play(Vardo::Sfx::BUTTON);
    Close_AllGroup();
    Show(root, true);
}

void MainGUI::Close(GameObject* root) {
    // InvokeOpenAllGroup() returns early on any other value, so without this reset the home groups
    // would stay hidden.
    PageIndex = Page::MAINGUI;
    Play(Vardo::Sfx::SAVE);
    if (GUiLoading::Instance) GUiLoading::Instance->OpenLoading();
    Open_AllGroup();
    Show(root, false);
}

void MainGUI::MoveCamera(GameObject* point) {
    // Local positions are copied, so the rig lands on the point only if both sit in the same
    // parent space; its rotation is left as it is.
    if (garageCam && point) garageCam->transform()->SetLocalPosition(point->transform()->localPosition());
}

void MainGUI::Click_CarPaint() {
    // The paint page comes up first and the groups go after it; the end is the same.
    PageIndex = Page::CARPAINTPANEL;
    Play(Vardo::Sfx::BUTTON);
    Show(CarPaintPanel.get(), true);
    Close_AllGroup();
}

void MainGUI::Click_Decals() {
    Open(Page::CARDECALS, DecalPanel.get());
    Show(MainCamera.get(), false);
    Show(DecalCamera.get(), true);
    if (PaintV2Control::PAINT) PaintV2Control::PAINT->OpenDecalPanel();
}

void MainGUI::Click_Tuning() { Open(Page::TUNING, TuningPanel.get()); }
void MainGUI::Click_Lights() { Open(Page::LIGHTSELECT, LightPanel.get()); }
void MainGUI::Click_Wheels() { Open(Page::WHEELSELECT, WheelsPanel.get()); }

void MainGUI::Click_CarSelect() {
    Open(Page::CARSELECT, CarSelectPanel.get());
    MoveCamera(CarSelectCamPoint.get());
    // The money bar isn't one of the home groups, so a page that shows it must also hide it on
    // closing.
    Show(MoneyBar.get(), true);
}

void MainGUI::Click_Setting() { Open(Page::SETTINGPANEL, SettingPanel.get()); }
void MainGUI::Click_Play() { Open(Page::MAPSELECT, MapSelectPanel.get()); }

void MainGUI::Click_CarUpgrade() {
    Open(Page::UPGRADE, CarUpgradePanel.get());
    Show(MoneyBar.get(), true);
}

void MainGUI::Click_CarParts() {
    Open(Page::CARPARTS, CarPartsPanel.get());
    Show(MoneyBar.get(), true);
}

void MainGUI::Close_CarPaint() { Close(CarPaintPanel.get()); }

void MainGUI::Close_Decals() {
    Close(DecalPanel.get());
    Show(MainCamera.get(), true);
    Show(DecalCamera.get(), false);
    if (PaintV2Control::PAINT) PaintV2Control::PAINT->CloseDecalPanel();
}

void MainGUI::Close_Tuning() {
    Close(TuningPanel.get());
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    // With no loaded car, or no CarBuilder under it, the page still closes and nothing is saved.
    if (CarBuilder* b = car ? car->GetComponentInChildren<CarBuilder>(true) : nullptr) b->SaveTuningData();
}

void MainGUI::Close_Lights() {
    Close(LightPanel.get());
    if (LightSystem* lights = LoadedCarLights()) lights->SaveSetting();
}

void MainGUI::Click_Lights_New() {
    Play(Vardo::Sfx::BUTTON2);
    if (LightSystem* lights = LoadedCarLights()) lights->SetDefaults();
}
void MainGUI::Close_Wheels() { Close(WheelsPanel.get()); }

void MainGUI::CloseCarSelect(bool keepChoice) {
    // Leaving without a choice ends the preview before the page closes;
    // Close_CarSelect_OnSelection() skips this step.
    if (!keepChoice && SceneCarLoader::Instance) SceneCarLoader::Instance->EscCarPreview();
    Close(CarSelectPanel.get());
    MoveCamera(NormCamPoint.get());
    Show(MoneyBar.get(), false);
}

void MainGUI::Close_CarSelect() { CloseCarSelect(false); }
void MainGUI::Close_CarSelect_OnSelection() { CloseCarSelect(true); }
void MainGUI::Close_Setting() { Close(SettingPanel.get()); }

void MainGUI::Close_Play() {
    // The map list steps back from its sub-list first; only its top list closes the page.
    auto* maps = MapSelectPanel ? MapSelectPanel->GetComponent<MapSelectV2>() : nullptr;
    // A false from Back() leaves the page open with PageIndex at MAPSELECT, so the next back press
    // comes here again. Without a MapSelectV2 the page closes at once.
    if (maps && !maps->Back()) return;
    Close(MapSelectPanel.get());
}

void MainGUI::Close_CarUpgrade() {
    Close(CarUpgradePanel.get());
    Show(MoneyBar.get(), false);
}

void MainGUI::Close_CarParts() {
    Close(CarPartsPanel.get());
    Show(MoneyBar.get(), false);
}

void MainGUI::Click_OnlinePlay() {
    if (SceneLoader::Instance) SceneLoader::Instance->GoDemo();
}

void MainGUI::Open_AllGroup() {
    Invoke("InvokeOpenAllGroup", kGroupsBackDelay, &MainGUI::InvokeOpenAllGroup);
}

void MainGUI::InvokeOpenAllGroup() {
    // A page opened meanwhile keeps the home page away.
    if (PageIndex != Page::MAINGUI) return;
    for (GameObject* g : {BottomBar.get(), RightBar.get(), PowerGraph.get(), TopRight.get(), CenterCarSelectV3.get()})
        Show(g, true);
}

void MainGUI::Close_AllGroup() {
    // The same five groups as in InvokeOpenAllGroup(); one added to a single list would either
    // stay visible over the pages or not come back after them.
    for (GameObject* g : {BottomBar.get(), RightBar.get(), PowerGraph.get(), TopRight.get(), CenterCarSelectV3.get()})
        Show(g, false);
}

void ExitPopup::ClickExit() { Application::Quit(); }
void ExitPopup::ClickCancel() { gameObject()->SetActive(false); }
