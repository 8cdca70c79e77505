#pragma once
// The expansion-file downloader. On Android the game's large assets come as a separate expansion file
// ("main.<version>.<identifier>.obb") that the store delivers next to the game; the start-up waits until
// it is there. Elsewhere no expansion file is needed. Here the file is looked for in the data folder:
// ready at once when it is there, when the platform needs none, or with the pass switch (the setting
// "obb.pass" or Start(true)); otherwise looked for again every second until it appears.
#include <string>

#include "engine/core/Event.h"
#include "engine/services/ServiceSystem.h"

namespace engine {

class ExpansionFileDownloader : public ServiceSystem {
  public:
    ExpansionFileDownloader() : ServiceSystem("expansion file") {}
    static ExpansionFileDownloader& Current() { return Engine::Current().System<ExpansionFileDownloader>(); }

    // Starts looking (once); the ready flag may be set before it returns.
    void Start(bool pass = false);
    bool started() const { return started_; }
    bool ready() const { return ready_; }
    // Where the main expansion file is expected.
    static std::string MainFilePath();

    Event<void()> becameReady;

  protected:
    void Tick() override;

  private:
    void SetReady(const std::string& why);

    bool started_ = false;
    bool ready_ = false;
    double nextLook_ = 0;
};

}  // namespace engine
