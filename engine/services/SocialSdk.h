#pragma once
// The social SDK, as far as the game uses it: one initialisation whose completion is reported back.
// Here it completes "social.initDelay" seconds after Init (real time, simulated when headless), at a
// frame start on the main thread; with the setting "never" (or a negative delay) it never answers, as
// an SDK without network may.
#include <functional>
#include <vector>

#include "engine/services/ServiceSystem.h"

namespace engine {

class SocialSdk : public ServiceSystem {
  public:
    SocialSdk() : ServiceSystem("social") {}
    static SocialSdk& Current() { return Engine::Current().System<SocialSdk>(); }

    // Starts the initialisation the first time; every onComplete given runs once when it has finished
    // (at the next frame start if it already has).
    void Init(std::function<void()> onComplete = {});
    bool isInitialized() const { return initialized_; }
    bool initializing() const { return started_ && !initialized_; }

  private:
    void Finish();

    bool started_ = false;
    bool initialized_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace engine
