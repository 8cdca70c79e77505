// The first scene: the start-up driver with its status line and the garage's load bar, the location
// resolver, the expansion-file check and the telemetry client that lives on through the run.
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/Layouts.h"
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
        const UILayout layout = ui::ReadLayout("startup.json");
        GameObject* page = layout.Build(root).front();

        GameObject* services = GameObject::Create("Startup");
        auto* locale = services->AddComponent<GetLocaleCode>();
        auto* obb = services->AddComponent<ObbDownloader>();
        services->AddComponent<FixedFPS>()->FPS = 60;
        auto* start = services->AddComponent<GameStartLoading>();
        start->initLB = UIFind<UILabel>(page, "Status", layout.file());
        start->loadingP = UIFind<UIProgressBar>(page, "Progress", layout.file());
        start->lbVal = UIFind<UILabel>(page, "Value", layout.file());
        start->getLocaleCode = locale;
        start->ObbDownload = obb;
    });
}

}  // namespace content
