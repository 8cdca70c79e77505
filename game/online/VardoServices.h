#pragma once
// The telemetry client: one instance for the whole run, made in the first scene. Once the start-up
// hands it the player's location code it tells the game web service (the setting "service.host")
// that the install started a session (init and session 2 s later), which scene it is in (a live
// message on every scene opened and every 120 s) and what notable happened (reports, steps). Nothing
// it sends is answered or sent again; with no host set it sends nothing and says so once.
//
// The live timer calls back on a pool thread: it only sets EnSendInit or EnUpdateLive, which the
// next frame reads and clears, so every request, scene query and store read happens on the frame.
#include <atomic>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/net/WebForm.h"
#include "game/online/WebService.h"

class VardoServices : public engine::Component {
  public:
    static constexpr int kStartDelayMs = 2000;
    static constexpr int kLiveIntervalMs = 120000;

    std::string LocationCode = "ERR";
    std::string GUID;
    // First the start delay, then the live interval; made by ExternalStart.
    engine::PeriodicTimer LiveTimer;
    std::atomic<bool> EnSendInit{false};
    std::atomic<bool> EnUpdateLive{false};
    // The single instance.
    static inline engine::Ref<VardoServices> Srv;

    // A second instance (the first scene entered again) removes its object; the first survives scene
    // changes.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Takes the location code the start-up resolved and starts the timer (once; a later call only
    // takes the new code).
    void ExternalStart(const std::string& code);
    // Stores the install identifier, switches the timer to the live interval and sends the init.
    void Init(const std::string& LCODE, const std::string& UGUID);
    void StartSession();
    // Sends the active scene; starts the live interval when the timer is stopped.
    void LiveUpdate(const std::string& UGUID);
    // A numbered step of this install (1, 2, 3 ... over its life).
    void SendGameStep(const std::string& STEP_DETAIL);
    // "BUYCAR" with the car, "LOMAP" with the map's scene, "ENDEVNT" with the game mode.
    void SendReportData(const std::string& REPORT_CODE, const std::string& REPORT_STR);

    static std::string GetPlatform() { return "ANDROID"; }
    static std::string GetSceneName();

  private:
    // Pool thread.
    void OnTimer();
    void ArmTimer(int intervalMs);
    // Posts the form to the service's path from a routine of its own; never throws.
    void Send(const char* path, const engine::WebForm& form);
    static engine::Routine Posting(std::string url, engine::WebForm form);

    // The timer's interval as the callback sees it; 0 while it is stopped.
    std::atomic<int> interval_{0};
    std::atomic<bool> haveCode_{false};
    bool started_ = false;
    bool saidNoHost_ = false;  // the one instance says it once a run, not once a message
    engine::ScopedConnection sceneChanged_;
};
