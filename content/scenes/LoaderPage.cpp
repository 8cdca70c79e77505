// The loader scene: the bar, its value and the continue button that opens SCENES::OPEN_NAME.
#include <memory>

#include "content/Content.h"
#include "content/ui/Layouts.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/LoadingPage.h"
#include "game/flow/SCENES.h"

namespace content {

void RegisterLoaderPage() {
    engine::SceneManager::RegisterScene(SCENES::LOADER, [](engine::Scene&) {
        using namespace engine;
        GameObject* root = CreateUIRoot();
        // Build needs the click handler before the page it acts on exists, so the handler captures
        // a shared holder that is filled once LoadingPage has been added. A click while the holder
        // is empty does nothing.
        auto loading = std::make_shared<Ref<LoadingPage>>();
        const UILayout layout = ui::ReadLayout("loader_page.json");
        GameObject* page = layout
                               .Build(root, {{"Continue",
                                              [loading] {
                                                  if (*loading) (*loading)->Click_To();
                                              }}})
                               .front();
        auto* l = page->AddComponent<LoadingPage>();
        *loading = l;
        // The three lookups go through the page just built, so the names here must match those in
        // loader_page.json when that layout is changed.
        l->loadingBar = UIFind<UIProgressBar>(page, "Bar", layout.file());
        l->lbLoadingInfo = UIFind<UILabel>(page, "Info", layout.file());
        l->ClickItem = UIFind(page, "Continue", layout.file());
    });
}

}  // namespace content
