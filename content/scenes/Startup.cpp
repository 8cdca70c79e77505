// The first scene: the start-up driver with its status line and the garage's load bar, the location
// resolver, the expansion-file check and the telemetry client that lives on through the run.
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/UIBuild.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/FixedFPS.h"
#include "game/flow/GameStartLoading.h"
#include "game/flow/GetLocaleCode.h"
#include "game/flow/ObbDownloader.h"
#include "game/online/VardoServices.h"

namespace content {

void RegisterStartup() {
    engine::SceneManager::RegisterScene(FirstScene(), [](engine::Scene&) {
        using namespace engine;
        GameObject::Create("VardoServices")->AddComponent<VardoServices>();

        GameObject* root = CreateUIRoot();
        GameObject* page = ui::Panel(root, "Startup");
        ui::Box(page, "Backdrop", 0, 0, 1280, 720, Color(0.08f, 0.09f, 0.1f, 1), 0);
        ui::Label(page, "Title", "RUTMARK", 0, 120, 64);

        GameObject* services = GameObject::Create("Startup");
        auto* locale = services->AddComponent<GetLocaleCode>();
        auto* obb = services->AddComponent<ObbDownloader>();
        services->AddComponent<FixedFPS>()->FPS = 60;
        auto* start = services->AddComponent<GameStartLoading>();
        start->initLB = ui::Label(page, "Status", "", 0, -60, 28);
        start->loadingP = ui::Bar(page, "Progress", 0, -120, 800, 20);
        start->lbVal = ui::Label(page, "Value", "0.0", 0, -160, 22);
        start->getLocaleCode = locale;
        start->ObbDownload = obb;
    });
}

}  // namespace content
