/*
 * Builds the language buttons and the stepped slider as templates that pages can place by name.
 * RegisterSharedWidgets stores the two builders, and SteppedSliderIn loads the slider's template
 * by its name, so registration has to come first. It then copies the template into a page's row
 * and sets the steps, caption and depth on that copy.
 */
#include "content/ui/SharedWidgets.h"

#include <memory>

#include "content/ui/Layouts.h"
#include "engine/core/Templates.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GUILanguageButton.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/ToogleGroupButton.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "widgets.json";
// The toggle group of the language buttons.
constexpr int kLanguageGroup = 8;

GameObject* LanguageButtons() {
    const UILayout layout = ui::ReadLayout(kFile);
    GameObject* panel = layout.BuildTemplate("LanguageButtons", nullptr);
    // Every button child is a language, named as the texts file names it; toggle ids count from 1.
    int id = 1;
    for (std::size_t i = 0; i < panel->transform()->childCount(); ++i) {
        GameObject* g = panel->transform()->GetChild(i)->gameObject();
        // Skipped children do not use up an id: with a plain caption at index 0, the button at
        // index 1 still gets id 1.
        if (!g->GetComponent<UIButton>()) continue;
        auto* toggle = g->AddComponent<ToogleGroupButton>();
        toggle->groupID = kLanguageGroup;
        toggle->buttonID = id++;
        g->AddComponent<GUILanguageButton>()->LanguageName = g->name;
    }
    return panel;
}

GameObject* SteppedSlider() {
    // Filled after the slider component is added, because BuildTemplate needs the Back and Next
    // callbacks earlier than that. The step helper wraps a GUIMySlider method into a callback that
    // does nothing while the holder is empty.
    auto row = std::make_shared<Ref<GUIMySlider>>();
    auto step = [row](void (GUIMySlider::*click)()) {
        return [row, click] {
            if (*row) ((*row).get()->*click)();
        };
    };
    const UILayout layout = ui::ReadLayout(kFile);
    GameObject* g = layout.BuildTemplate("SteppedSlider", nullptr,
                                         {{"Back", step(&GUIMySlider::ClickBack)}, {"Next", step(&GUIMySlider::ClickNext)}});
    auto* slider = g->AddComponent<GUIMySlider>();
    *row = slider;
    slider->slider = UIFind<UISlider>(g, "Slider/Background", layout.file());
    slider->infoLB = UIFind<UILabel>(g, "Info", layout.file());
    slider->valueLB = UIFind<UILabel>(g, "Value", layout.file());
    // Added after the slider and both labels are set, so a change cannot reach OnChange while
    // those fields are still unset.
    slider->slider->onChange.push_back(step(&GUIMySlider::OnChange));
    return g;
}

}  // namespace

GUIMySlider* SteppedSliderIn(GameObject* row, const std::string& key, int steps) {
    GameObject* g = Instantiate(*Resources::Load("UI/Widgets/SteppedSlider"), row->transform());
    auto* s = g->GetComponent<GUIMySlider>();
    s->step = steps;
    // With 4 steps the step value is 0.25 and the slider has 5 positions, as both ends count. The
    // number of steps must be above zero, since it is the divisor.
    s->stepValue = 1.0f / float(steps);
    s->slider->numberOfSteps = steps + 1;
    s->infoText = Localization::Get(key);
    // Drawn over the page it sits on, not under the page's backdrop.
    if (auto* page = row->GetComponentInParent<UIPanel>()) g->GetComponent<UIPanel>()->depth = page->depth + 1;
    return s;
}

void RegisterSharedWidgets() {
    Templates::Register("UI/Widgets/LanguageButtons", &LanguageButtons);
    Templates::Register("UI/Widgets/SteppedSlider", &SteppedSlider);
}

}  // namespace content
