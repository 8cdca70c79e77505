#include "content/ui/HaulingHud.h"

#include <memory>

#include "content/ui/Layouts.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/vehicle/FuelSystem.h"
#include "game/vehicle/FuelView.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFuelFile = "fuel_hud.json";

template <class C>
std::function<void()> On(std::shared_ptr<Ref<C>> holder, void (C::*call)()) {
    return [holder, call] {
        if (*holder) ((*holder).get()->*call)();
    };
}

GameObject* Child(GameObject* root, const char* name) {
    Transform* t = root->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

// The map's panel switcher: the events' one, or one of its own on a map without events.
Panels* MapPanels(GameObject* uiRoot) {
    if (GameObject* g = Child(uiRoot, "Panels"))
        if (auto* p = g->GetComponent<Panels>()) return p;
    auto* p = AddUIChild(uiRoot, "Panels")->AddComponent<Panels>();
    p->InputPanel = Child(uiRoot, "InputPanel");
    p->ButtonsPanel = Child(uiRoot, "HudButtons");
    return p;
}

void FuelHud(GameObject* uiRoot) {
    auto gui = std::make_shared<Ref<FuelGui>>();
    const UILayout layout = ui::ReadLayout(kFuelFile);
    layout.Build(uiRoot, {{"Fuel25", On(gui, &FuelGui::Click25LT)},
                          {"Fuel50", On(gui, &FuelGui::Click50LT)},
                          {"Fuel10", On(gui, &FuelGui::Video10LT)}});
    auto find = [&](const std::string& path) { return UIFind(uiRoot, path, layout.file()); };
    auto* view = find("FuelView")->AddComponent<FuelView>();
    view->FullSlide = UIFind<UISprite>(uiRoot, "FuelView/Bar", layout.file());
    view->InfoLB = UIFind<UILabel>(uiRoot, "FuelView/Info", layout.file());
    view->WarningMessage = find("FuelView/Warning");
    auto* stats = find("FuelStats")->AddComponent<FuelStats>();
    stats->amount = UIFind<UILabel>(uiRoot, "FuelStats/Amount", layout.file());
    stats->Consumption = UIFind<UILabel>(uiRoot, "FuelStats/Tank", layout.file());
    GameObject* menu = find("FuelMenu");
    *gui = menu->AddComponent<FuelGui>();
    MapPanels(uiRoot)->FuelMenu = menu;
}

}  // namespace

void HaulingHud(GameObject* uiRoot) {
    FuelHud(uiRoot);
}

}  // namespace content
