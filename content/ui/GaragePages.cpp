#include "content/ui/GaragePages.h"

#include <string>

#include "content/cars/CarData.h"
#include "content/cars/GroundParts.h"
#include "content/ui/UIBuild.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/TuningSlider.h"
#include "game/vehicle/TuningSystem.h"
#include "game/vehicle/WheelItem.h"
#include "game/vehicle/WheelSelectPanel.h"

namespace content {

namespace {

using namespace engine;

constexpr float kSteps = 20;

// A stepped slider row: caption, bar, value and the two step buttons.
TuningSlider* SliderRow(GameObject* parent, const std::string& name, const std::string& key, float y,
                        void (TuningSystem::*update)(), TuningSystem* page) {
    GameObject* row = ui::Panel(parent, name, 0, y);
    UILabel* info = ui::Label(row, "Info", "", -170, 22, 20);
    UILabel* value = ui::Label(row, "Value", "0.00", 230, 0, 22);
    GameObject* bar = AddUIChild(row, "Slider");
    UISprite* back = ui::Box(bar, "Background", 0, 0, 300, 18, Color(0.15f, 0.15f, 0.15f, 0.9f), 1);
    UISprite* fill = ui::Box(bar, "Foreground", 0, 0, 300, 18, Color(0.95f, 0.6f, 0.1f, 1), 2);
    fill->type = UISprite::Type::Filled;
    UISprite* thumb = ui::Box(bar, "Thumb", 0, 0, 16, 30, Color::white(), 3);
    back->gameObject()->AddComponent<UICollider>();
    auto* slider = back->gameObject()->AddComponent<UISlider>();
    slider->backgroundWidget = back;
    slider->foregroundWidget = fill;
    slider->thumb = thumb->transform();
    thumb->gameObject()->AddComponent<UICollider>();
    thumb->gameObject()->AddComponent<UISliderForward>()->slider = slider;
    auto* ts = row->AddComponent<TuningSlider>();
    ts->slider = slider;
    ts->infoLB = info;
    ts->valueLB = value;
    ts->step = kSteps;
    ts->infoText = Localization::Get(key);
    slider->onChange.push_back([ts] { ts->OnChangeSlide(); });
    slider->onChange.push_back([page, update] { (page->*update)(); });
    ui::Button(
        row, "Back", "<", -190, 0, [ts] { ts->ClickBack(); }, 44, 40);
    ui::Button(
        row, "Next", ">", 190, 0, [ts] { ts->ClickNext(); }, 44, 40);
    return ts;
}

GameObject* Page(GameObject* root, const std::string& name, const std::string& title) {
    GameObject* page = ui::Panel(root, name, 0, 0);
    ui::Box(page, "Background", 0, 0, 660, 560, Color(0.05f, 0.06f, 0.07f, 0.85f), 0);
    ui::LocalizedLabel(page, "Title", title, 0, 240, 30);
    page->SetActive(false);
    return page;
}

void TuningPage(GameObject* page) {
    auto* tuning = page->AddComponent<TuningSystem>();
    struct Row {
        const char* name;
        const char* key;
        void (TuningSystem::*update)();
        Ref<TuningSlider> TuningSystem::*field;
    };
    const Row rows[] = {
        {"WheelSize", "WHEEL_SIZE", &TuningSystem::UpdateWheelSize, &TuningSystem::SLD_Wsize},
        {"WheelOffset", "WHEEL_TRACK", &TuningSystem::UpdateWheelOffset, &TuningSystem::SLD_Woffset},
        {"SpringLength", "SUSPENSION_TRAVEL", &TuningSystem::UpdateSpringLong, &TuningSystem::SLD_Slength},
        {"SpringForce", "SUSPENSION_STIFFNESS", &TuningSystem::UpdateSpringForce, &TuningSystem::SLD_Sforce},
        {"FrontPressure", "FRONT_PRESSURE", &TuningSystem::UpdateFrontPressure,
         &TuningSystem::Tyre_FrontPressure},
        {"RearPressure", "REAR_PRESSURE", &TuningSystem::UpdateRearPressure,
         &TuningSystem::Tyre_RearPressure},
    };
    float y = 170;
    for (const Row& r : rows) {
        tuning->*r.field = SliderRow(page, r.name, r.key, y, r.update, tuning);
        y -= 66;
    }
    ui::Button(
        page, "Defaults", "RESET", -150, -240, [tuning] { tuning->SetDefaults(); }, 200, 52);
}

void WheelsPage(GameObject* page) {
    auto* panel = page->AddComponent<WheelSelectPanel>();
    // The entries of the game's tyre and rim choices (every car offers the same ones).
    const GroundPartFigures g = GroundPartsFor(Cars().defaultCar);
    auto list = [&](const char* name, const char* key, float y, int count,
                    const std::vector<std::string>& names, void (WheelSelectPanel::*select)(int)) {
        GameObject* group = ui::Panel(page, name, 0, y);
        ui::LocalizedLabel(group, "Caption", key, 0, 60, 22);
        GameObject* view = AddUIChild(group, "Scroll");
        view->AddComponent<UIScrollView>()->movement = UIScrollView::Movement::Horizontal;
        GameObject* items = AddUIChild(view, "Grid");
        auto* grid = items->AddComponent<UIGrid>();
        grid->cellWidth = 180;
        grid->cellHeight = 80;
        items->transform()->SetLocalPosition({-180, 0, 0});
        for (int i = 0; i < count; ++i) {
            UISprite* face = ui::Box(items, names[std::size_t(i)], 0, 0, 170, 70, Color::white(), 4);
            face->gameObject()->AddComponent<UICollider>();
            face->gameObject()->AddComponent<UIDragScrollView>();
            auto* item = face->gameObject()->AddComponent<WheelItem>();
            item->ItemIndex = i;
            item->rect = face;
            item->onClick.push_back([panel, item, select] { (panel->*select)(item->ItemIndex); });
            ui::Label(face->gameObject(), "Name", names[std::size_t(i)], 0, 0, 20)->color = Color::black();
        }
    };
    std::vector<std::string> tyres, rims;
    for (const auto& t : g.tyres) tyres.push_back(t.name);
    for (const auto& r : g.rims) rims.push_back(r.name);
    list("Tyres", "TYRES", 110, int(tyres.size()), tyres, &WheelSelectPanel::OnSelectTire);
    list("Rims", "RIMS", -80, int(rims.size()), rims, &WheelSelectPanel::OnSelectRim);
    ui::Button(
        page, "Defaults", "RESET", -150, -240, [panel] { panel->SetDefault(); }, 200, 52);
}

void SaveTuning() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    if (CarBuilder* b = car ? car->GetComponentInChildren<CarBuilder>(true) : nullptr) b->SaveTuningData();
}

}  // namespace

void GaragePages(GameObject* uiRoot) {
    GameObject* tuning = Page(uiRoot, "TuningPage", "TUNING");
    TuningPage(tuning);
    GameObject* wheels = Page(uiRoot, "WheelsPage", "WHEELS");
    WheelsPage(wheels);
    Ref<GameObject> t = tuning, w = wheels;
    auto closeTuning = [t] {
        if (t && t->activeSelf()) {
            t->SetActive(false);
            SaveTuning();
        }
    };
    auto closeWheels = [w] {
        if (w) w->SetActive(false);
    };
    ui::Button(tuning, "Close", "CLOSE", 150, -240, closeTuning, 200, 52);
    ui::Button(wheels, "Close", "CLOSE", 150, -240, closeWheels, 200, 52);
    GameObject* menu = ui::Panel(uiRoot, "Garage", -470, 0);
    ui::Button(menu, "Tuning", "TUNING", 0, 150, [t, closeWheels] {
        closeWheels();
        if (t) t->SetActive(true);
    });
    ui::Button(menu, "Wheels", "WHEELS", 0, 70, [w, closeTuning] {
        closeTuning();
        if (w) w->SetActive(true);
    });
}

}  // namespace content
