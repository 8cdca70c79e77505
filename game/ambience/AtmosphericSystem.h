#pragma once
// The ambient schedule of a map: on its first frame it draws 30 entries (a sound of the list, a second
// of the loop, how long to hold it); a one-second timer walks the loop's seconds on a pool thread, and
// each frame after a tick the entries of the current second start. The loop repeats with the same
// entries.
#include <atomic>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "game/ambience/AtmosphericRandomData.h"

class AtmosphericSystem : public engine::Component {
  public:
    static constexpr int kEntries = 30;
    static constexpr int kTickMs = 1000;

    std::vector<engine::Ref<AtmosphericItem>> SoundItemList;
    // Seconds in the loop.
    int LoopTime = 60;
    std::vector<AtmosphericRandomData> atmosphericRandomDatas;
    engine::PeriodicTimer scTimer;
    std::atomic<bool> Sc{false};
    std::atomic<int> Second{0};

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Tick();
};
