// The loading overlay that a scene's SceneLoader puts over its UI: a bar, its value, a "loading"
// caption and the blinking continue button.
#include <memory>

#include "content/Content.h"
#include "content/ui/Layouts.h"
#include "engine/core/Templates.h"
#include "game/flow/GUILoadingProgressBar.h"
#include "game/flow/GUILoadingSlider.h"

namespace content {

// Only stores the builder; the layout is read and the widgets are made each time the template is
// asked for, so this must run before a scene wants its overlay.
void RegisterLoadingOverlay() {
    engine::Templates::Register("UI/LoadingOverlay", [] {
        using namespace engine;
        // Made afresh for each overlay, so its continue button reaches its own progress bar. It is
        // empty during the build, as the component is added to the root that the build returns.
        auto overlay = std::make_shared<Ref<GUILoadingProgressBar>>();
        const UILayout layout = ui::ReadLayout("loading_overlay.json");
        GameObject* root = layout
                               .Build(nullptr, {{"Continue",
                                                 [overlay] {
                                                     if (*overlay) (*overlay)->ClickContinue();
                                                 }}})
                               .front();
        auto* slider = root->AddComponent<GUILoadingSlider>();
        slider->slider = UIFind<UIProgressBar>(root, "Bar", layout.file());
        slider->lbVal = UIFind<UILabel>(root, "Value", layout.file());
        auto* bar = root->AddComponent<GUILoadingProgressBar>();
        *overlay = bar;
        // The progress bar reaches the bar and value widgets through this slider component.
        bar->slider = slider;
        bar->thumpObj = UIFind(root, "Bar/Thumb", layout.file());
        bar->loadingLB = UIFind(root, "Loading", layout.file());
        bar->contunieButton = UIFind(root, "Continue", layout.file());
        // The blinking part is the caption alone, so the button itself stays in place.
        bar->continueBlink = UIFind(root, "Continue/Label", layout.file());
        return root;
    });
}

}  // namespace content
