// The loader scene: the bar, its value and the continue button that opens SCENES::OPEN_NAME.
#include "content/Content.h"
#include "content/ui/UIBuild.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/LoadingPage.h"
#include "game/flow/SCENES.h"

namespace content {

void RegisterLoaderPage() {
    engine::SceneManager::RegisterScene(SCENES::LOADER, [](engine::Scene&) {
        using namespace engine;
        GameObject* root = CreateUIRoot();
        GameObject* page = ui::Panel(root, "Loading");
        ui::Box(page, "Backdrop", 0, 0, 1280, 720, Color(0.08f, 0.09f, 0.1f, 1), 0);
        ui::LocalizedLabel(page, "Title", "LOADING", 0, 60, 40);
        auto* loading = page->AddComponent<LoadingPage>();
        loading->loadingBar = ui::Bar(page, "Bar", 0, -40, 800, 24);
        loading->lbLoadingInfo = ui::Label(page, "Info", "0.0", 0, -80, 24);
        UIButton* cont = ui::Button(
            page, "Continue", "TAP_TO_CONTINUE", 0, -200,
            [loading = Ref<LoadingPage>(loading)] {
                if (loading) loading->Click_To();
            },
            420, 72);
        loading->ClickItem = cont->gameObject();
        cont->gameObject()->SetActive(false);
    });
}

}  // namespace content
