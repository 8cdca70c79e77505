#pragma once
// The ads service: initialise with the game's identifier, then show adverts. Here initialisation takes
// "ads.initDelay" seconds; an advert is available when "ads.fill" is on and plays for "ads.duration"
// seconds, after which the caller hears that it finished (a rewarded advert earns its reward then);
// the player may close it early (Close), which reports it skipped. Without initialisation, while another
// advert plays or without fill, Show reports a failure at the next frame start. Times are real time
// (simulated when headless); callbacks run on the main thread at a frame start.
#include <functional>
#include <string>

#include "engine/services/ServiceSystem.h"

namespace engine {

enum class AdShowResult { Finished, Skipped, Failed };
const char* ToString(AdShowResult r);

class AdsService : public ServiceSystem {
  public:
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kDurationSetting = "ads.duration";
    static constexpr double kDefaultDuration = 5;

    AdsService() : ServiceSystem("ads") {}
    static AdsService& Current() { return Engine::Current().System<AdsService>(); }

    // The build's game identifier: the setting "ads.gameId", else the application identifier.
    static std::string ConfiguredGameId();

    // Starts the initialisation; a second call changes nothing. An empty identifier is refused.
    void Initialize(const std::string& gameId, bool testMode);
    bool initializing() const { return initializing_; }
    bool isInitialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // An advert could start now.
    bool IsReady() const;
    void Show(const std::string& placement = kDefaultPlacement,
              std::function<void(AdShowResult)> onFinish = {});
    bool isShowing() const { return showing_; }
    // The player closes the advert before its end.
    void Close();
    int advertsStarted() const { return started_; }

  private:
    void End(AdShowResult result);

    bool initializing_ = false;
    bool initialized_ = false;
    bool showing_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::string placement_;
    std::function<void(AdShowResult)> onFinish_;
    int started_ = 0;
};

}  // namespace engine
