/*
 * Builds the tuning and wheels pages from one layout and connects their widgets to the vehicle
 * components. The buttons are created first, with actions that hold a shared Bound; BindTuning and
 * BindWheels then add the components and record them there. A moved tuning slider informs its own
 * row and then the TuningSystem, while a clicked wheel entry passes its index to the
 * WheelSelectPanel. Closing goes through the garage menu rather than hiding the page here.
 */
#include "content/ui/GaragePages.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/cars/CarData.h"
#include "content/cars/GroundParts.h"
#include "content/ui/Layouts.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/garage/MainGUI.h"
#include "game/vehicle/TuningSlider.h"
#include "game/vehicle/TuningSystem.h"
#include "game/vehicle/WheelItem.h"
#include "game/vehicle/WheelSelectPanel.h"

namespace content {

namespace {

using namespace engine;

constexpr float kSteps = 20;
constexpr const char* kFile = "garage_pages.json";

// The tuning rows: the slider row's name in the layout, its caption's key, what a change updates and
// where the page keeps it.
struct Row {
    const char* name;
    const char* key;
    // Pointers to TuningSystem's members let one loop bind every row: update runs when the row's
    // slider changes, and field receives the row's TuningSlider.
    void (TuningSystem::*update)();
    Ref<TuningSlider> TuningSystem::*field;
};
const Row kRows[] = {
    {"WheelSize", "WHEEL_SIZE", &TuningSystem::UpdateWheelSize, &TuningSystem::SLD_Wsize},
    {"WheelOffset", "WHEEL_TRACK", &TuningSystem::UpdateWheelOffset, &TuningSystem::SLD_Woffset},
    {"SpringLength", "SUSPENSION_TRAVEL", &TuningSystem::UpdateSpringLong, &TuningSystem::SLD_Slength},
    {"SpringForce", "SUSPENSION_STIFFNESS", &TuningSystem::UpdateSpringForce, &TuningSystem::SLD_Sforce},
    {"FrontPressure", "FRONT_PRESSURE", &TuningSystem::UpdateFrontPressure,
     &TuningSystem::Tyre_FrontPressure},
    {"RearPressure", "REAR_PRESSURE", &TuningSystem::UpdateRearPressure, &TuningSystem::Tyre_RearPressure},
};

// What the page's buttons reach, filled in once the widgets stand.
struct Bound {
    Ref<GameObject> tuning, wheels;
    Ref<TuningSystem> tuningSystem;
    Ref<WheelSelectPanel> wheelPanel;
    // Keyed by the row's layout name, which also prefixes its actions: WheelSize answers to
    // WheelSize.Back and WheelSize.Next.
    std::map<std::string, Ref<TuningSlider>> rows;
};

// The pages close through the garage menu, which stores the tuning as the page goes.
std::function<void()> Close(void (MainGUI::*close)()) {
    // The menu is looked up at the click, not when the action is made, so the pages can be built
    // before the menu exists.
    return [close] {
        if (MainGUI::Instance) (MainGUI::Instance.get()->*close)();
    };
}

UIActions Actions(const std::shared_ptr<Bound>& b) {
    UIActions a{
        {"TuningPage.Close", Close(&MainGUI::Close_Tuning)},
        {"TuningPage.Defaults",
         [b] {
             if (b->tuningSystem) b->tuningSystem->SetDefaults();
         }},
        {"WheelsPage.Close", Close(&MainGUI::Close_Wheels)},
        {"WheelsPage.Defaults",
         [b] {
             if (b->wheelPanel) b->wheelPanel->SetDefault();
         }},
    };
    for (const Row& r : kRows) {
        // Both actions keep their own copy of the name because they run long after this loop. A
        // row that is not bound yet yields an empty Ref, and the click does nothing.
        const std::string name = r.name;
        a[name + ".Back"] = [b, name] {
            if (TuningSlider* ts = b->rows[name].get()) ts->ClickBack();
        };
        a[name + ".Next"] = [b, name] {
            if (TuningSlider* ts = b->rows[name].get()) ts->ClickNext();
        };
    }
    return a;
}

void BindTuning(GameObject* page, Bound& b) {
    auto* tuning = page->AddComponent<TuningSystem>();
    b.tuningSystem = tuning;
    for (const Row& r : kRows) {
        GameObject* row = UIFind(page, r.name, kFile);
        auto* slider = UIFind<UISlider>(row, "Slider/Background", kFile);
        auto* ts = row->AddComponent<TuningSlider>();
        ts->slider = slider;
        ts->infoLB = UIFind<UILabel>(row, "Info", kFile);
        ts->valueLB = UIFind<UILabel>(row, "Value", kFile);
        ts->step = kSteps;
        ts->infoText = Localization::Get(r.key);
        // The row's own handler is added ahead of the page's update. Both hold plain pointers, so
        // the row and the page's TuningSystem have to last as long as the slider can change.
        slider->onChange.push_back([ts] { ts->OnChangeSlide(); });
        slider->onChange.push_back([tuning, update = r.update] { (tuning->*update)(); });
        tuning->*r.field = ts;
        b.rows[r.name] = ts;
    }
}

void BindWheels(const UILayout& layout, GameObject* page, Bound& b) {
    auto* panel = page->AddComponent<WheelSelectPanel>();
    b.wheelPanel = panel;
    // The entries of the game's tyre and rim choices (every car offers the same ones).
    const GroundPartFigures g = GroundPartsFor(Cars().defaultCar);
    // Fills one scrolling grid with an entry per name. It is shared by tyres and rims, which
    // differ only in the grid's path, the names and the panel method that takes the choice.
    auto list = [&](const char* name, const std::vector<std::string>& names,
                    void (WheelSelectPanel::*select)(int)) {
        GameObject* grid = UIFind(page, std::string(name) + "/Scroll/Grid", kFile);
        for (std::size_t i = 0; i < names.size(); ++i) {
            GameObject* face = layout.BuildTemplate("WheelItem", grid, {}, names[i]);
            auto* item = face->AddComponent<WheelItem>();
            // The index is the entry's place in the car's own tyre or rim list, so names must keep
            // that list's order with none left out: a click on the third tyre calls
            // OnSelectTire(2).
            item->ItemIndex = int(i);
            item->rect = face->GetComponent<UISprite>();
            // Captures by value, unlike the enclosing lambda, because it runs after BindWheels has
            // returned.
            item->onClick.push_back([panel, item, select] { (panel->*select)(item->ItemIndex); });
            UIFind<UILabel>(face, "Name", kFile)->SetText(names[i]);
        }
    };
    std::vector<std::string> tyres, rims;
    for (const auto& t : g.tyres) tyres.push_back(t.name);
    for (const auto& r : g.rims) rims.push_back(r.name);
    list("Tyres", tyres, &WheelSelectPanel::OnSelectTire);
    list("Rims", rims, &WheelSelectPanel::OnSelectRim);
}

}  // namespace

GaragePageRoots GaragePages(GameObject* uiRoot) {
    const UILayout layout = ui::ReadLayout(kFile);
    auto bound = std::make_shared<Bound>();
    layout.Build(uiRoot, Actions(bound));
    bound->tuning = UIFind(uiRoot, "TuningPage", kFile);
    bound->wheels = UIFind(uiRoot, "WheelsPage", kFile);
    BindTuning(bound->tuning.get(), *bound);
    BindWheels(layout, bound->wheels.get(), *bound);
    // Only two pages are made here, so the last root is null.
    return {bound->tuning.get(), bound->wheels.get(), nullptr};
}

}  // namespace content
