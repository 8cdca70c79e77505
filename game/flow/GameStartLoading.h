#pragma once
// The start-up driver of the first scene: counts the session, waits for the location code, the
// social SDK (at most 4 s) and the expansion file, then loads the garage behind a progress bar.
#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Widgets.h"
#include "game/flow/GetLocaleCode.h"
#include "game/flow/ObbDownloader.h"

class GameStartLoading : public engine::Component {
  public:
    static constexpr float kSdkTimeOut = 4;

    engine::Ref<engine::UILabel> initLB;
    engine::Ref<engine::UIProgressBar> loadingP;
    engine::Ref<engine::UILabel> lbVal;
    std::shared_ptr<engine::AsyncOperation> asyn;
    bool en = false;
    engine::Ref<GetLocaleCode> getLocaleCode;
    bool locationvalid = false;
    bool fbsdkvalid = false;
    bool fbOk = false;
    engine::Ref<ObbDownloader> ObbDownload;
    bool isLoadOk = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnInitComplete();
    void TimeOutFBSdk();

  private:
    void Show(const std::string& text);
    engine::Routine LoadMain();
};
