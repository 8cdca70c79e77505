/*
 * Builds the garage's pages out of one layout: list entries, car cards and map cards are stamped
 * from templates for the cars of Showroom and the maps of GameMapList. Buttons reach their targets
 * through a shared Bound that GarageMenu fills after the layout is built. CarSelectV3, CarInfoView
 * and MainGUI share one holder object; MainGUI is then given the page roots, bars and camera
 * points it works with. The coins widget belongs to another layout, which has to be under the same
 * root before GarageMenu runs.
 */
#include "content/ui/GarageMenu.h"

#include <map>
#include <memory>
#include <string>

#include "content/cars/CarData.h"
#include "content/cars/Showroom.h"
#include "content/maps/MapList.h"
#include "content/ui/CarSystemPages.h"
#include "content/ui/DrivingControls.h"
#include "content/ui/Layouts.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SceneLoader.h"
#include "game/garage/CarSelect.h"
#include "game/garage/MainGUI.h"
#include "game/garage/MapSelectV2.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "garage.json";
constexpr float kEntrySpacing = 160;
constexpr float kCardSpacing = 180;

// What the buttons reach once everything is built.
struct Bound {
    Ref<MainGUI> gui;
    Ref<CarSelectV3> selector;
    Ref<GameObject> exitPopup;
};

// The method is chosen here, the object at the click: the action keeps Bound alive and does
// nothing while gui is empty.
std::function<void()> Gui(const std::shared_ptr<Bound>& b, void (MainGUI::*op)()) {
    return [b, op] {
        if (b->gui) (b->gui.get()->*op)();
    };
}

std::function<void()> Selector(const std::shared_ptr<Bound>& b, void (CarSelectV3::*op)()) {
    return [b, op] {
        if (b->selector) (b->selector.get()->*op)();
    };
}

UIActions Actions(const std::shared_ptr<Bound>& b) {
    return {
        {"Click_CarSelect", Gui(b, &MainGUI::Click_CarSelect)},
        {"Click_Tuning", Gui(b, &MainGUI::Click_Tuning)},
        {"Click_Wheels", Gui(b, &MainGUI::Click_Wheels)},
        {"Click_Setting", Gui(b, &MainGUI::Click_Setting)},
        {"Click_Play", Gui(b, &MainGUI::Click_Play)},
        {"Click_OnlinePlay", Gui(b, &MainGUI::Click_OnlinePlay)},
        {"Close_CarSelect", Gui(b, &MainGUI::Close_CarSelect)},
        {"Close_Play", Gui(b, &MainGUI::Close_Play)},
        {"OpenLobby",
         [] {
             if (SceneLoader::Instance) SceneLoader::Instance->GoBattleLoby();
         }},
        {"CarSelect.Back", Selector(b, &CarSelectV3::ClickBack)},
        {"CarSelect.Next", Selector(b, &CarSelectV3::ClickNext)},
        {"CarSelect.Confirm", Selector(b, &CarSelectV3::PurchaseConfirm)},
        {"CarSelect.Cancel", Selector(b, &CarSelectV3::PurchaseCancel)},
        {"Exit.Yes",
         [b] {
             // Bound holds the popup's object, so the component is looked up at each click;
             // GarageMenu adds it before storing the object.
             if (b->exitPopup) b->exitPopup->GetComponent<ExitPopup>()->ClickExit();
         }},
        {"Exit.No",
         [b] {
             if (b->exitPopup) b->exitPopup->GetComponent<ExitPopup>()->ClickCancel();
         }},
    };
}

// The centre selector over the home page's group, with one list entry per car. It lives on the
// always-active holder, so it hears the first car announced while the home page is still hidden.
CarSelectV3* CentreSelector(const UILayout& layout, GameObject* group, GameObject* holder) {
    auto* s = holder->AddComponent<CarSelectV3>();
    s->BottomGuiPanel = UIFind(group, "Owned", kFile);
    s->BuyButtonPanel = UIFind(group, "BuyPanel", kFile);
    s->PConfirmPanel = UIFind(group, "ConfirmPanel", kFile);
    s->prcLB = UIFind<UILabel>(group, "BuyPanel/Price", kFile);
    // The price itself flashes when the coins fall short.
    s->shopBlink = s->prcLB;
    // Copied before any flash, while the label still has its layout's colour, so that there is one
    // to go back to.
    s->shopBlinkOff = Color32(s->shopBlink->color);
    s->nameLB = UIFind<UILabel>(group, "CarName", kFile);
    auto* buy = UIFind(group, "BuyPanel/BuyNow", kFile)->AddComponent<BuyBtnPanel>();
    buy->_CarSelectV3 = s;

    GameObject* entries = UIFind(group, "Entries", kFile);
    const auto& cars = Showroom();
    // Centres the row: five cars give -160 * 4 / 2 = -320, so the entries stand at -320, -160, 0,
    // 160 and 320. With no cars the unsigned size() - 1 wraps round, but the loop then makes no
    // entry that would use the value.
    const float first = -kEntrySpacing * float(cars.size() - 1) / 2;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        // Showroom gives the order and the titles, Cars the figures; at throws when a showroom car
        // has no figures.
        const CarFigures& f = Cars().cars.at(cars[i].car);
        s->CarList.push_back({f.name, f.price, false});
        // The code knows the car by f.name, and the title is what the player reads; this pair
        // leads from one to the other.
        s->displayNames.emplace_back(f.name, cars[i].title);
        GameObject* face = layout.BuildTemplate("CarEntry", entries, {}, f.name);
        face->transform()->SetLocalPosition({first + kEntrySpacing * float(i), 0, 0});
        auto* item = face->AddComponent<CarItemV4>();
        item->_CsV3 = s;
        item->CarName = f.name;
        item->PriceSTR = f.price;
        item->CarSprite = UIFind<UISprite>(face, "Sprite", kFile);
        item->CarSprite->color = f.bodyColor;
        item->PriceLB = UIFind<UILabel>(face, "Price", kFile);
        UIFind<UILabel>(face, "Name", kFile)->SetText(cars[i].title);
    }
    return s;
}

// A card per car on the car selection page.
void CarCards(const UILayout& layout, GameObject* page) {
    GameObject* cards = UIFind(page, "Cards", kFile);
    const auto& cars = Showroom();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const CarFigures& f = Cars().cars.at(cars[i].car);
        // A holder for each card, made inside the loop, so that a click reaches its own card and
        // not the last one built.
        auto card = std::make_shared<Ref<CarSelectItemV2>>();
        GameObject* g = layout.BuildTemplate("CarCard", cards,
                                             {{"Card",
                                               [card] {
                                                   if (*card) (*card)->OnClick();
                                               }}},
                                             f.name);
        // Starts at 0 and runs to the right, 0, 180, 360, instead of being centred like the home
        // page's entries.
        g->transform()->SetLocalPosition({kCardSpacing * float(i), 0, 0});
        // Built switched off, so the card first shows itself with its fields set.
        g->SetActive(false);
        auto* c = g->AddComponent<CarSelectItemV2>();
        *card = c;
        c->PriceLB = UIFind<UILabel>(g, "Price", kFile);
        c->CarSprite = UIFind<UISprite>(g, "Sprite", kFile);
        c->LevelLB = UIFind<UILabel>(g, "LevelBadge/Level", kFile);
        c->CarInfoLB = UIFind<UILabel>(g, "Info", kFile);
        c->CarBonusLB = UIFind<UILabel>(g, "Bonus", kFile);
        c->LevelView = UIFind<UISprite>(g, "LevelBadge", kFile);
        c->SelectBtn = UIFind(g, "Select", kFile);
        c->LockedBtn = UIFind(g, "Locked", kFile);
        c->BuyNowBtn = UIFind(g, "BuyNow", kFile);
        c->CarPrice = f.price;
        c->LevelLimit = cars[i].levelLimit;
        c->CarName = f.name;
        c->CarInfo = cars[i].info;
        c->CarBonus = f.bonus;
        c->spriteColor = f.bodyColor;
        UIFind<UILabel>(g, "Name", kFile)->SetText(cars[i].title);
        // A new field has to be set above this line, as the card can show itself from here on.
        g->SetActive(true);
    }
    auto* buy = UIFind(page, "BuyOrPlay", kFile)->AddComponent<CarPurchaseButton>();
    buy->PurchaseBody = UIFind(page, "BuyOrPlay/Purchase", kFile);
    buy->GoPlayBody = UIFind(page, "BuyOrPlay/GoPlay", kFile);
    buy->PriceLB = UIFind<UILabel>(page, "BuyOrPlay/Purchase/Price", kFile);
}

// The map cards of one list under its grid.
void MapCards(const UILayout& layout, GameObject* grid, const std::vector<MapCard>& list, MapSelectV2* page,
              const std::map<std::string, GameObject*>& categoryGrids = {}) {
    // Serves both kinds of list. A card with a map gets a MapItem for that scene; one without
    // stands for a category and is named after it.
    for (const MapCard& card : list) {
        GameObject* g = layout.BuildTemplate("MapCard", grid, {}, card.map.empty() ? card.category : card.map);
        UIFind<UISprite>(g, "Picture", kFile)->color = card.color;
        UIFind(g, "Title", kFile)->AddComponent<UILocalize>()->key = card.title;
        // Info is optional: an empty key leaves the layout's label as it is. Title and info are
        // localisation keys, while car titles are set as plain text.
        if (!card.info.empty()) UIFind(g, "Info", kFile)->AddComponent<UILocalize>()->key = card.info;
        auto* data = g->AddComponent<MapData>();
        data->mapName = card.map;
        data->myP = UIFind(g, "Players/Me", kFile);
        data->yourP = UIFind(g, "Players/Other", kFile);
        data->PGrid = UIFind<UIGrid>(g, "Players", kFile);
        if (!card.map.empty()) {
            auto* item = g->AddComponent<MapItem>();
            item->SceneName = card.map;
        } else {
            // Each category has a list of its own: the page's small-map list becomes that one.
            auto* category = g->AddComponent<MapCategory>();
            Ref<MapSelectV2> maps = page;
            // Null when the category has no grid; the click then opens the list the page already
            // has. The grid is looked up now, not at the click.
            Ref<GameObject> own = categoryGrids.count(card.category) ? categoryGrids.at(card.category) : nullptr;
            category->onClick.push_back([maps, own] {
                if (!maps) return;
                // Has to come before Click_MiniMaps, which would otherwise run with the list
                // chosen earlier.
                if (own) maps->MiniMapsGrid = own;
                maps->Click_MiniMaps();
            });
        }
    }
}

void MapSelection(const UILayout& layout, GameObject* page) {
    auto* maps = page->AddComponent<MapSelectV2>();
    maps->MainGrid = UIFind(page, "MainGrid", kFile);
    maps->MiniMapsGrid = UIFind(page, "MiniMapsGrid", kFile);
    const MapList& list = GameMapList();
    // The first category's maps in the layout's small-map list, each further category's in a list like it.
    std::map<std::string, GameObject*> grids;
    for (const MapCard& card : list.top) {
        // Cards without a category, or whose category has no list, get no grid.
        if (card.category.empty() || !list.categories.count(card.category)) continue;
        // grids is empty for the first category alone: with categories A and B, A takes
        // MiniMapsGrid and B gets a new object named BGrid.
        GameObject* grid = grids.empty() ? maps->MiniMapsGrid.get()
                                         : layout.BuildTemplate("CategoryGrid", page, {}, card.category + "Grid");
        grids.emplace(card.category, grid);
        MapCards(layout, grid, list.categories.at(card.category), maps);
    }
    // Comes last because a category card copies its grid out of grids while it is being made.
    MapCards(layout, maps->MainGrid.get(), list.top, maps, grids);
}

}  // namespace

void GarageMenu(GameObject* uiRoot, const GaragePageRoots& pages, const GarageCameraRig& camera) {
    // Read before anything is added, so a broken file leaves the root as it was.
    const UILayout layout = ui::ReadLayout(kFile);
    auto bound = std::make_shared<Bound>();
    layout.Build(uiRoot, Actions(bound));
    BindControlSetup(uiRoot, UIFind(uiRoot, "BottomBar/ControlSetup", kFile));

    // Kept apart from the pages, so that hiding one does not switch off the selector, the car info
    // or MainGUI.
    GameObject* holder = AddUIChild(uiRoot, "MainGUI");
    GameObject* centre = UIFind(uiRoot, "CenterCarSelectV3", kFile);
    bound->selector = CentreSelector(layout, centre, holder);
    GameObject* carPage = UIFind(uiRoot, "CarSelectPage", kFile);
    CarCards(layout, carPage);
    GameObject* mapPage = UIFind(uiRoot, "MapSelectPage", kFile);
    MapSelection(layout, mapPage);
    GameObject* exitPopup = UIFind(uiRoot, "ExitPopup", kFile);
    exitPopup->AddComponent<ExitPopup>();
    bound->exitPopup = exitPopup;
    holder->AddComponent<CarInfoView>()->InfoCarMainLB = UIFind<UILabel>(uiRoot, "PowerGraph/Info", kFile);

    auto* gui = holder->AddComponent<MainGUI>();
    bound->gui = gui;
    gui->garageCam = camera.rig;
    gui->NormCamPoint = camera.normal;
    gui->CarSelectCamPoint = camera.carSelect;
    gui->BottomBar = UIFind(uiRoot, "BottomBar", kFile);
    gui->RightBar = UIFind(uiRoot, "RightBar", kFile);
    gui->PowerGraph = UIFind(uiRoot, "PowerGraph", kFile);
    gui->CenterCarSelectV3 = centre;
    // The coins are the home page's top-right group and the money bar of the pages that spend them.
    GameObject* coins = UIFind(uiRoot, "Coins", "garage_status.json");
    // One object in two roles: hiding it as TopRight hides it as MoneyBar too, so the order in
    // which a page switches them counts.
    gui->TopRight = coins;
    gui->MoneyBar = coins;
    gui->CarSelectPanel = carPage;
    gui->MapSelectPanel = mapPage;
    // A page that the caller left out is null here and is passed on as null.
    gui->TuningPanel = pages.tuning;
    gui->WheelsPanel = pages.wheels;
    gui->SettingPanel = pages.settings;
    gui->CarUpgradePanel = pages.upgrade;
    gui->LightPanel = pages.lights;
    gui->CarPartsPanel = pages.parts;
    // Takes the graph from the field set above, so it cannot move before that.
    CarMenu(gui->PowerGraph.get());
    gui->ExitPopup = exitPopup;
}

}  // namespace content
