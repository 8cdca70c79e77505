/*
 * Builds the driving HUD's fuel, trailer and winch widgets from two layouts and attaches the game
 * components that run them. Each button's action is made before its component exists, so it goes
 * through a shared holder that is filled right after the build. The fuel menu is also handed to
 * the map's Panels, which is found under the UI root or created. Anchor markers are not built with
 * the HUD: a registered template makes one whenever it is asked for.
 */
#include "content/ui/HaulingHud.h"

#include <memory>

#include "content/maps/MapHauling.h"
#include "content/ui/Layouts.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/hauling/Crane.h"
#include "game/hauling/GridSetActive.h"
#include "game/hauling/TrailerStation.h"
#include "game/vehicle/FuelSystem.h"
#include "game/vehicle/FuelView.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFuelFile = "fuel_hud.json";
constexpr const char* kHaulingFile = "hauling_hud.json";

// The holder is shared between the action and the building function, which stores the component in
// it later. Until then, or when the Ref no longer holds a component, the click is ignored.
template <class C>
std::function<void()> On(std::shared_ptr<Ref<C>> holder, void (C::*call)()) {
    return [holder, call] {
        if (*holder) ((*holder).get()->*call)();
    };
}

// Gives null instead of failing when there is no such child, which lets MapPanels treat the
// widgets it looks for as optional.
GameObject* Child(GameObject* root, const char* name) {
    Transform* t = root->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

// The map's panel switcher: the events' one, or one of its own on a map without events.
Panels* MapPanels(GameObject* uiRoot) {
    // An existing switcher is reused so that the fuel menu joins the panels it already handles.
    // Whatever builds the events' one must therefore run before HaulingHud, or the map ends up
    // with two.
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

void TrailerAndWinchHud(GameObject* uiRoot) {
    auto grid = std::make_shared<Ref<GridSetActive>>();
    auto search = std::make_shared<Ref<ToggleCraneSearch>>();
    auto pull = std::make_shared<Ref<ToggleCranePull>>();
    const UILayout layout = ui::ReadLayout(kHaulingFile);
    layout.Build(uiRoot, {{"Detach", On(grid, &GridSetActive::ClickDetachTrailer)},
                          {"WinchSearch", On(search, &ToggleCraneSearch::OnClick)},
                          {"WinchPull", On(pull, &ToggleCranePull::OnClick)}});
    auto find = [&](const std::string& path) { return UIFind(uiRoot, path, layout.file()); };

    *grid = find("TrailerButtons")->AddComponent<GridSetActive>();
    grid->get()->atachmentButton = find("TrailerButtons/Grid/Detach");

    GameObject* winch = find("WinchButtons");
    *search = winch->AddComponent<ToggleCraneSearch>();
    search->get()->Body = find("WinchButtons/Search");
    search->get()->ColoredItem = UIFind<UISprite>(uiRoot, "WinchButtons/Search", layout.file());
    GameObject* pullButton = find("WinchButtons/Pull");
    *pull = pullButton->AddComponent<ToggleCranePull>();
    pull->get()->Body = pullButton;
    pull->get()->ColoredItem = UIFind<UISprite>(uiRoot, "WinchButtons/Pull", layout.file());
    // Turns the icon once a second, over and over, while enabled. It starts disabled and is handed
    // over as RunAnm for the pull toggle to run.
    auto* turn = find("WinchButtons/Pull/Icon")->AddComponent<TweenRotation>();
    turn->from = {0, 0, 0};
    turn->to = {0, 0, -360};
    turn->duration = 1;
    turn->style = UITweener::Style::Loop;
    turn->SetEnabled(false);
    pull->get()->RunAnm = turn;

    // The popup's component stays on the outer object and only the inner Body is its panel, so
    // hiding the panel leaves the component active.
    auto* bonus = find("TrailerBonus")->AddComponent<TrailerBonusPopup>();
    bonus->BonusPanel = find("TrailerBonus/Body");
    bonus->bonusLB = UIFind<UILabel>(uiRoot, "TrailerBonus/Body/Bonus", layout.file());
    bonus->mtInfoLB = UIFind<UILabel>(uiRoot, "TrailerBonus/Body/Distance", layout.file());
    auto* fade = bonus->BonusPanel->AddComponent<TweenAlpha>();
    fade->SetEnabled(false);
    bonus->Talpha = fade;
}

// Each call reads the layout anew and makes its own holder, so a marker's Hook button reaches that
// marker and no other. The marker is built without a parent, so placing it is left to the caller.
GameObject* BuildCraneHud() {
    auto marker = std::make_shared<Ref<CraneHud>>();
    const UILayout layout = ui::ReadLayout(kHaulingFile);
    GameObject* hud = layout.BuildTemplate("CraneHud", nullptr, {{"Hook", On(marker, &CraneHud::OnClick)}});
    auto* m = hud->AddComponent<CraneHud>();
    *marker = m;
    m->sprite = UIFind<UISprite>(hud, "Mark", layout.file());
    m->distanceLB = UIFind<UILabel>(hud, "Distance", layout.file());
    return hud;
}

}  // namespace

void HaulingHud(GameObject* uiRoot) {
    FuelHud(uiRoot);
    TrailerAndWinchHud(uiRoot);
}

// Has to run before the first anchor point asks for its marker under kCraneHudTemplate.
void RegisterHaulingTemplates() {
    Templates::Register(kCraneHudTemplate, BuildCraneHud);
}

}  // namespace content
