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
#include "game/vehicle/DrawPowerGraph.h"
#include "game/vehicle/LightSystem.h"
#include "game/vehicle/UpgradeSystem.h"

namespace content {

namespace {

using namespace engine;

// kW at the top of the power line: the strongest car with every engine and boost step bought, and a
// little room above it.
float GraphFullScale() {
    float top = 0;
    for (const auto& [name, f] : Cars().cars) {
        float power = f.maxPower, boost = 1;
        for (const UpgradeLine& u : f.upgrades) {
            if (u.type == int(Vardo::UpgradeType::ENGINE)) power += u.stepValue * float(u.steps);
            if (u.type == int(Vardo::UpgradeType::GEARBOX)) boost += u.stepValue * float(u.steps);
        }
        top = std::max(top, power * boost);
    }
    return top * 1.1f;
}

std::function<void()> Gui(void (MainGUI::*op)()) {
    return [op] {
        if (MainGUI::Instance) (MainGUI::Instance.get()->*op)();
    };
}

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
    auto buttons = std::make_shared<std::map<std::string, Ref<UpgradeButton>>>();
    UIActions actions{{"UpgradePage.Close", Gui(&MainGUI::Close_CarUpgrade)}};
    for (const Line& l : kLines)
        actions[std::string("Upgrade.") + l.name] = [buttons, name = std::string(l.name)] {
            if (UpgradeButton* b = (*buttons)[name].get()) b->OnClick();
        };
    ui::BuildLayout(kFile, uiRoot, actions);
    GameObject* page = UIFind(uiRoot, "UpgradePage", kFile);
    for (const Line& l : kLines) {
        GameObject* row = UIFind(page, l.name, kFile);
        auto* b = row->AddComponent<UpgradeButton>();
        b->UpgradeType = l.type;
        b->InfoKey = l.key;
        b->InfoLB = UIFind<UILabel>(row, "Info", kFile);
        b->UpSlide = UIFind<UIProgressBar>(row, "Bar", kFile);
        b->stepLB = UIFind<UILabel>(row, "Step", kFile);
        b->stepPriceLB = UIFind<UILabel>(row, "Price", kFile);
        b->upButtonBack = row->GetComponent<UISprite>();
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
    struct Row {
        const char* name;
        Vardo::LightType type;
        int colours;
    };
    const Row rows[] = {{"Front", Vardo::LightType::FrontLight, 4}, {"Back", Vardo::LightType::BackLight, 3}};
    for (const Row& r : rows) {
        for (int i = 0; i < kShapes; ++i) {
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
            b->SetColor = Color32(UIFind<UISprite>(g, "Swatch", kFile)->color);
            (*colours)[std::string(r.name) + ".Colour" + std::to_string(i)] = b;
        }
    }
    return page;
}

}  // namespace

void CarSystemPages(GameObject* uiRoot, GaragePageRoots& pages) {
    pages.upgrade = UpgradePage(uiRoot);
    pages.lights = LightsPage(uiRoot);
}

void CarMenu(GameObject* powerGraphGroup) {
    constexpr const char* kFile = "garage_car_menu.json";
    GameObject* menu = ui::BuildLayout(kFile, powerGraphGroup,
                                       {{"Click_CarUpgrade", Gui(&MainGUI::Click_CarUpgrade)},
                                        {"Click_Lights", Gui(&MainGUI::Click_Lights)}});
    // On the column, not on the picture it hides while it draws.
    auto* graph = menu->AddComponent<DrawPowerGraph>();
    graph->SourceTextureUI = UIFind<UITexture>(menu, "Graph", kFile);
    graph->fullScale = GraphFullScale();
    // Two texels of line stay about two pixels thick on the widget.
    graph->textSize = 80;
}

}  // namespace content
