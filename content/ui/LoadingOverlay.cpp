// The loading overlay that a scene's SceneLoader puts over its UI: a bar, its value, a "loading"
// caption and the blinking continue button.
#include "content/Content.h"
#include "content/ui/UIBuild.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Templates.h"
#include "game/flow/GUILoadingProgressBar.h"
#include "game/flow/GUILoadingSlider.h"

namespace content {

void RegisterLoadingOverlay() {
    engine::Templates::Register("UI/LoadingOverlay", [] {
        using namespace engine;
        GameObject* root = GameObject::Create("LoadingOverlay");
        root->layer = LayerMask::NameToLayer("UI");
        root->AddComponent<UIPanel>()->depth = 50;
        ui::Box(root, "Shade", 0, 0, 1280, 720, Color(0, 0, 0, 0.8f), 40);
        auto* bar = ui::Bar(root, "Bar", 0, -120, 800, 24);
        auto* slider = root->AddComponent<GUILoadingSlider>();
        slider->slider = bar;
        slider->lbVal = ui::Label(root, "Value", "0.0", 0, -160, 24);
        auto* overlay = root->AddComponent<GUILoadingProgressBar>();
        overlay->slider = slider;
        overlay->thumpObj =
            ui::Box(bar->gameObject(), "Thumb", -400, 0, 32, 32, Color::white(), 45)->gameObject();
        bar->thumb = overlay->thumpObj->transform();
        overlay->loadingLB = ui::LocalizedLabel(root, "Loading", "LOADING", 0, -80, 28)->gameObject();
        UIButton* cont = ui::Button(root, "Continue", "TAP_TO_CONTINUE", 0, -240, {}, 420, 72);
        cont->onClick[0] = [overlay = Ref<GUILoadingProgressBar>(overlay)] {
            if (overlay) overlay->ClickContinue();
        };
        overlay->contunieButton = cont->gameObject();
        overlay->continueBlink = cont->transform()->Find("Label")->gameObject();
        cont->gameObject()->SetActive(false);
        return root;
    });
}

}  // namespace content
