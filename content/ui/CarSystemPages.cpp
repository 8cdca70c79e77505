/*
 * Builds the garage's car pages and the car column, and joins their widgets to the components that
 * run them. BuildLayout needs the click actions before any widget exists, so each page builder
 * shares a table of Ref slots with its click handlers, builds the layout, then adds the components
 * and stores them in the slots. Clicks for the garage as a whole go to MainGUI::Instance instead.
 * Figures from Cars() supply the kit prices and the scale of the power graph.
 */
#include "content/ui/CarSystemPages.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/cars/CarData.h"
#include "content/ui/Layouts.h"
#include "engine/ui/Widgets.h"
#include "game/garage/MainGUI.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/GUIMechanicSelect.h"
#include "game/garage/GUIPartSelectButton.h"
#include "game/vehicle/BodyParts.h"
#include "game/vehicle/DrawPowerGraph.h"
#include "game/vehicle/LightSystem.h"
#include "game/vehicle/MechanicSystem.h"
#include "game/vehicle/UpgradeSystem.h"

namespace content {

namespace {

using namespace engine;

// kW at the top of the power line: the strongest car with every engine and boost step bought, and a
// little room above it.
float GraphFullScale() {
    float top = 0;
    for (const auto& [name, f] : Cars().cars) {
        // ENGINE steps add to the power, while GEARBOX steps add to a factor on it. With maxPower
        // 100, five engine steps of 10 and five gearbox steps of 0.02, the car reaches 150 * 1.1 =
        // 165.
        float power = f.maxPower, boost = 1;
        for (const UpgradeLine& u : f.upgrades) {
            if (u.type == int(Vardo::UpgradeType::ENGINE)) power += u.stepValue * float(u.steps);
            if (u.type == int(Vardo::UpgradeType::GEARBOX)) boost += u.stepValue * float(u.steps);
        }
        // Multiplied only after all the lines are summed, so the order of a car's upgrades does
        // not change the result.
        top = std::max(top, power * boost);
    }
    // With 165 as the strongest car this gives 181.5. An empty car table gives 0.
    return top * 1.1f;
}

// Wraps a MainGUI method as a click action. The instance is looked up at each click, not here, so
// a page can be built before MainGUI exists; a click without an instance does nothing.
std::function<void()> Gui(void (MainGUI::*op)()) {
    return [op] {
        if (MainGUI::Instance) (MainGUI::Instance.get()->*op)();
    };
}

// One upgrade row. The name does double duty: it is the row's widget name in the layout and the
// tail of its action name, so ENGINE answers to "Upgrade.ENGINE". Renaming it here means renaming
// both in the layout file.
struct Line {
    Vardo::UpgradeType type;
    const char* name;
    const char* key;
};
const Line kLines[] = {
    {Vardo::UpgradeType::ENGINE, "ENGINE", "UPGRADE_ENGINE"},
    {Vardo::UpgradeType::GEARBOX, "GEARBOX", "UPGRADE_GEARBOX"},
    {Vardo::UpgradeType::DAMAGE, "DAMAGE", "UPGRADE_DAMAGE"},
};

GameObject* UpgradePage(GameObject* uiRoot) {
    constexpr const char* kFile = "garage_upgrades.json";
    // Held by shared_ptr because the click handlers outlive this function and must see the buttons
    // that are stored after they were created.
    auto buttons = std::make_shared<std::map<std::string, Ref<UpgradeButton>>>();
    UIActions actions{{"UpgradePage.Close", Gui(&MainGUI::Close_CarUpgrade)}};
    for (const Line& l : kLines)
        actions[std::string("Upgrade.") + l.name] = [buttons, name = std::string(l.name)] {
            // A name without a stored button yields an empty Ref here, and the click is ignored.
            if (UpgradeButton* b = (*buttons)[name].get()) b->OnClick();
        };
    ui::BuildLayout(kFile, uiRoot, actions);
    GameObject* page = UIFind(uiRoot, "UpgradePage", kFile);
    for (const Line& l : kLines) {
        GameObject* row = UIFind(page, l.name, kFile);
        // The row must exist in the layout and carry a UISprite itself, as both are used below
        // without a null check.
        auto* b = row->AddComponent<UpgradeButton>();
        b->UpgradeType = l.type;
        b->InfoKey = l.key;
        b->InfoLB = UIFind<UILabel>(row, "Info", kFile);
        b->UpSlide = UIFind<UIProgressBar>(row, "Bar", kFile);
        b->stepLB = UIFind<UILabel>(row, "Step", kFile);
        b->stepPriceLB = UIFind<UILabel>(row, "Price", kFile);
        b->upButtonBack = row->GetComponent<UISprite>();
        // Taken from the sprite just assigned, so the layout's own colour becomes the normal one.
        b->normColor = Color32(b->upButtonBack->color);
        (*buttons)[l.name] = b;
    }
    return page;
}

GameObject* LightsPage(GameObject* uiRoot) {
    constexpr const char* kFile = "garage_lights.json";
    constexpr int kShapes = 3;
    // The buttons' components, filled in once the widgets stand.
    auto shapes = std::make_shared<std::map<std::string, Ref<GUILightItem>>>();
    auto colours = std::make_shared<std::map<std::string, Ref<GUIFlareColorButton>>>();
    UIActions actions{{"LightsPage.Close", Gui(&MainGUI::Close_Lights)},
                      {"LightsPage.Defaults", Gui(&MainGUI::Click_Lights_New)}};
    // One group of light buttons. The number of colours differs between front and back, and the
    // layout must hold exactly the children these counts ask for.
    struct Row {
        const char* name;
        Vardo::LightType type;
        int colours;
    };
    const Row rows[] = {{"Front", Vardo::LightType::FrontLight, 4}, {"Back", Vardo::LightType::BackLight, 3}};
    for (const Row& r : rows) {
        for (int i = 0; i < kShapes; ++i) {
            // Gives names such as "Front.Shape0" to "Front.Shape2". The same string is put
            // together again when the components are stored, and the two must match or the click
            // finds an empty slot.
            const std::string name = std::string(r.name) + ".Shape" + std::to_string(i);
            actions[name] = [shapes, name] {
                if (GUILightItem* b = (*shapes)[name].get()) b->OnClick();
            };
        }
        for (int i = 0; i < r.colours; ++i) {
            const std::string name = std::string(r.name) + ".Colour" + std::to_string(i);
            actions[name] = [colours, name] {
                if (GUIFlareColorButton* b = (*colours)[name].get()) b->OnClick();
            };
        }
    }
    ui::BuildLayout(kFile, uiRoot, actions);
    GameObject* page = UIFind(uiRoot, "LightsPage", kFile);
    for (const Row& r : rows) {
        GameObject* row = UIFind(page, r.name, kFile);
        for (int i = 0; i < kShapes; ++i) {
            // Searched from the row, so Front and Back can both have a child called Shape0.
            GameObject* g = UIFind(row, "Shape" + std::to_string(i), kFile);
            auto* b = g->AddComponent<GUILightItem>();
            b->lightType = r.type;
            b->lightIndex = i;
            b->rect = g->GetComponent<UISprite>();
            b->startColor = b->rect->color;
            (*shapes)[std::string(r.name) + ".Shape" + std::to_string(i)] = b;
        }
        for (int i = 0; i < r.colours; ++i) {
            GameObject* g = UIFind(row, "Colour" + std::to_string(i), kFile);
            auto* b = g->AddComponent<GUIFlareColorButton>();
            b->LightType = r.type;
            b->Rect_ = g->GetComponent<UISprite>();
            // The colour a button applies is that of its Swatch child, so a new choice of colour
            // is made in the layout and not in code.
            b->SetColor = Color32(UIFind<UISprite>(g, "Swatch", kFile)->color);
            (*colours)[std::string(r.name) + ".Colour" + std::to_string(i)] = b;
        }
    }
    return page;
}

// The kit prices of the previewed car, from its figures.
std::vector<int> KitPrices(Vardo::CarPart part) {
    // Gives an empty list when there is no loader, no loaded car, or no entry for it in the car
    // data. The car object's name must equal its key in Cars().cars to be found.
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    if (!car) return {};
    auto it = Cars().cars.find(car->name);
    // The enum value is the index, so kitPrices has to follow the order of CarPart.
    return it == Cars().cars.end() ? std::vector<int>{} : it->second.kitPrices[std::size_t(part)];
}

GameObject* PartsPage(GameObject* uiRoot) {
    constexpr const char* kFile = "garage_parts.json";
    struct Kind {
        const char* name;
        Vardo::CarPart part;
    };
    const Kind kinds[] = {{"FrontKit", Vardo::CarPart::FrontKit},
                          {"BackKit", Vardo::CarPart::BackKit},
                          {"SnorkelKit", Vardo::CarPart::SnorkelKit},
                          {"LightKit", Vardo::CarPart::LightKit}};
    auto selectors = std::make_shared<std::map<std::string, Ref<GUIPartSelectButton>>>();
    // A single slot with the same purpose as the selectors table: the handlers hold it now and the
    // component is put in further down.
    auto mechanic = std::make_shared<Ref<GUIMechanicSelect>>();
    UIActions actions{{"PartsPage.Close", Gui(&MainGUI::Close_CarParts)},
                      {"Mechanic.Drive",
                       [mechanic] {
                           if (*mechanic) (*mechanic)->Click_DriveWheels();
                       }},
                      {"Mechanic.Differential", [mechanic] {
                           if (*mechanic) (*mechanic)->Click_Differantial();
                       }}};
    for (const Kind& k : kinds) {
        const std::string name = k.name;
        // Makes a handler for one method of this kind's button. Name and method pointer are
        // captured by value because the loop variables are gone by the time of a click.
        auto on = [selectors, name](void (GUIPartSelectButton::*op)()) {
            return [selectors, name, op] {
                if (GUIPartSelectButton* b = (*selectors)[name].get()) (b->*op)();
            };
        };
        actions[name + ".Back"] = on(&GUIPartSelectButton::Back);
        actions[name + ".Next"] = on(&GUIPartSelectButton::Next);
        // Written out instead of using the helper, since ClickPurchase takes an argument. The
        // price is asked for at the click, so it belongs to the part shown at that moment.
        actions[name + ".Buy"] = [selectors, name] {
            if (GUIPartSelectButton* b = (*selectors)[name].get()) b->ClickPurchase(b->Price());
        };
    }
    ui::BuildLayout(kFile, uiRoot, actions);
    GameObject* page = UIFind(uiRoot, "PartsPage", kFile);
    page->AddComponent<BodyPartPurchaseControl>();
    for (const Kind& k : kinds) {
        GameObject* row = UIFind(page, k.name, kFile);
        auto* b = row->AddComponent<GUIPartSelectButton>();
        b->CarPartType = k.part;
        b->Body = UIFind(row, "Body", kFile);
        b->partNo = UIFind<UILabel>(row, "Body/No", kFile);
        b->BuyButton = UIFind(row, "Body/Buy", kFile);
        b->priceLB = UIFind<UILabel>(row, "Body/Buy/Price", kFile);
        // Stored as a function, not as a list, so that a call looks up the car loaded at that
        // time.
        b->pricesOf = &KitPrices;
        (*selectors)[k.name] = b;
    }
    GameObject* m = UIFind(page, "Mechanic", kFile);
    auto* select = m->AddComponent<GUIMechanicSelect>();
    select->FWD_Arrow = UIFind(m, "FWD_Arrow", kFile);
    select->RWD_Arrow = UIFind(m, "RWD_Arrow", kFile);
    select->FWD_Lock = UIFind(m, "FWD_Lock", kFile);
    select->RWD_Lock = UIFind(m, "RWD_Lock", kFile);
    select->driveStyleLB = UIFind<UILabel>(m, "Drive/Value", kFile);
    select->differantialTypeLB = UIFind<UILabel>(m, "Differential/Value", kFile);
    *mechanic = select;
    // While one drivetrain button is held the other fades and takes no touch.
    GameObject* drive = UIFind(m, "Drive", kFile);
    GameObject* diff = UIFind(m, "Differential", kFile);
    // Runs twice with the roles swapped: first Drive locks Differential, then Differential locks
    // Drive.
    for (auto [held, other] : {std::pair{drive, diff}, std::pair{diff, drive}}) {
        auto* lock = held->AddComponent<MechanicLockControl>();
        lock->ColoredItems.emplace_back(other->GetComponent<UISprite>());
        lock->ItemsCollider.emplace_back(other->GetComponent<UICollider>());
    }
    // Looked up from the UI root and not returned, so the caller receives only the page. FWD_Lock
    // and RWD_Lock also occur under Mechanic; searching from the overlay keeps the two sets apart.
    GameObject* overlay = UIFind(uiRoot, "MechanicOverlay", kFile);
    auto* views = overlay->AddComponent<MechanicViews>();
    views->FWD_Drive = UIFind(overlay, "FWD_Drive", kFile);
    views->RWD_Drive = UIFind(overlay, "RWD_Drive", kFile);
    views->FWD_Lock = UIFind(overlay, "FWD_Lock", kFile);
    views->RWD_Lock = UIFind(overlay, "RWD_Lock", kFile);
    views->FWD_UnLock = UIFind(overlay, "FWD_UnLock", kFile);
    views->RWD_UnLock = UIFind(overlay, "RWD_UnLock", kFile);
    return page;
}

}  // namespace

// Each builder adds its own layout under uiRoot and finds its page there by name, so page names
// must stay distinct across the three layouts.
void CarSystemPages(GameObject* uiRoot, GaragePageRoots& pages) {
    pages.upgrade = UpgradePage(uiRoot);
    pages.lights = LightsPage(uiRoot);
    pages.parts = PartsPage(uiRoot);
}

// Works from the object BuildLayout returns. These actions need no slots, as all three go straight
// to MainGUI.
void CarMenu(GameObject* powerGraphGroup) {
    constexpr const char* kFile = "garage_car_menu.json";
    GameObject* menu = ui::BuildLayout(kFile, powerGraphGroup,
                                       {{"Click_CarUpgrade", Gui(&MainGUI::Click_CarUpgrade)},
                                        {"Click_Lights", Gui(&MainGUI::Click_Lights)},
                                        {"Click_CarParts", Gui(&MainGUI::Click_CarParts)}});
    // On the column, not on the picture it hides while it draws.
    auto* graph = menu->AddComponent<DrawPowerGraph>();
    graph->SourceTextureUI = UIFind<UITexture>(menu, "Graph", kFile);
    // Worked out once, when the menu is built. One scale for all cars keeps their power lines
    // comparable.
    graph->fullScale = GraphFullScale();
    // Two texels of line stay about two pixels thick on the widget.
    graph->textSize = 80;
}

}  // namespace content
