#include "game/online/VardoServices.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/WebRequest.h"
#include "game/data/DB.h"

void VardoServices::Awake() {
    if (Srv && Srv.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Srv = this;
    engine::DontDestroyOnLoad(gameObject());
}

void VardoServices::ExternalStart(const std::string& code) {
    try {
        LocationCode = code;
        haveCode_ = !code.empty();
        if (started_) return;
        started_ = true;
        interval_ = kStartDelayMs;
        LiveTimer = engine::PeriodicTimer([this] { OnTimer(); }, kStartDelayMs, kStartDelayMs);
        sceneChanged_ = engine::SceneManager::activeSceneChanged().Subscribe(
            [this](const std::string&, const std::string& next) {
                if (next != "LoaderPage") LiveUpdate(GUID);
            });
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("telemetry: not started: ") + e.what());
    }
}

void VardoServices::OnTimer() {
    // A stopped interval waits for the frame to re-arm the timer; setting a flag once is enough.
    int interval = interval_.load();
    if (interval == kStartDelayMs) {
        if (!haveCode_) return;  // no code yet: keep firing every 2 s, send nothing
        if (interval_.compare_exchange_strong(interval, 0)) EnSendInit = true;
    } else if (interval != 0) {
        if (interval_.compare_exchange_strong(interval, 0)) EnUpdateLive = true;
    }
}

void VardoServices::ArmTimer(int intervalMs) {
    interval_ = intervalMs;
    LiveTimer.Change(intervalMs, intervalMs);
}

void VardoServices::Update() {
    if (EnSendInit.exchange(false)) {
        try {
            Init(LocationCode, DB::GetID());
        } catch (...) {
            // A store that cannot be read leaves the install unannounced; the game goes on.
        }
        StartSession();
    }
    if (EnUpdateLive.exchange(false)) LiveUpdate(GUID);
}

void VardoServices::OnDestroy() {
    LiveTimer.Dispose();
    sceneChanged_.Disconnect();
    if (Srv.get() == this) Srv = nullptr;
}

std::string VardoServices::GetSceneName() {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene ? scene->name() : std::string();
}

void VardoServices::Init(const std::string& LCODE, const std::string& UGUID) {
    GUID = UGUID;
    ArmTimer(kLiveIntervalMs);
    engine::WebForm form;
    form.AddField("LCODE", LCODE);
    form.AddField("SCENE_NAME", GetSceneName());
    form.AddField("UGUID", UGUID);
    form.AddField("RPLATFORM", GetPlatform());
    Send("/init.aspx", form);
}

void VardoServices::StartSession() {
    engine::WebForm form;
    form.AddField("UGUID", GUID);
    form.AddField("RPLATFORM", GetPlatform());
    form.AddField("LCODE", LocationCode);
    Send("/gamesession.aspx", form);
}

void VardoServices::LiveUpdate(const std::string& UGUID) {
    engine::WebForm form;
    form.AddField("SCENE_NAME", GetSceneName());
    form.AddField("UGUID", UGUID);
    Send("/live.aspx", form);
    // Starting a running timer changes nothing: a scene change does not put off the next timed live
    // message (nor the init). A timer the last live message stopped starts a full interval.
    if (started_ && interval_ == 0) ArmTimer(kLiveIntervalMs);
}

void VardoServices::SendGameStep(const std::string& STEP_DETAIL) {
    try {
        GUID = DB::GetID();
        int step = DB::GetStep();
        engine::WebForm form;
        form.AddField("UGUID", GUID);
        form.AddField("STEP_DETAIL", STEP_DETAIL);
        form.AddField("STEP_NO", std::to_string(step));
        Send("/step.aspx", form);
    } catch (...) {
        // Without the store there is no step number to send.
    }
}

void VardoServices::SendReportData(const std::string& REPORT_CODE, const std::string& REPORT_STR) {
    engine::WebForm form;
    form.AddField("UGUID", GUID);
    form.AddField("REPORT_CODE", REPORT_CODE);
    form.AddField("REPORT_STR", REPORT_STR);
    form.AddField("RPLATFORM", GetPlatform());
    Send("/sreport.aspx", form);
}

void VardoServices::Send(const char* path, const engine::WebForm& form) {
    try {
        std::string url = online::ServiceAddress(path);
        if (url.empty()) {
            if (!std::exchange(saidNoHost_, true))
                engine::Debug::Log(std::string("telemetry: no game web service host (setting ") +
                                   online::kServiceHostSetting + "); nothing is sent");
            return;
        }
        StartCoroutine(Posting(std::move(url), form), "Posting");
    } catch (...) {
        // A request that cannot start is dropped like one that fails.
    }
}

engine::Routine VardoServices::Posting(std::string url, engine::WebForm form) {
    auto request = engine::WebRequest::Post(std::move(url), form);
    co_await request->Send();
    // The reply is not read and a failure is not retried: a message is sent once or not at all.
}
