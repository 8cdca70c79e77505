/*
 * Draws a random schedule once and replays it every loop. The timer's tick and the frame update
 * share only two atomics: the tick moves Second on and raises Sc, and the update lowers Sc and
 * starts the entries due.
 */
#include "game/ambience/AtmosphericSystem.h"

#include <algorithm>

#include "engine/core/Random.h"

void AtmosphericSystem::OnEnable() { scTimer = engine::PeriodicTimer([this] { Tick(); }, kTickMs, kTickMs); }

// On the pool thread: only the flag and the second.
void AtmosphericSystem::Tick() {
    const int loop = std::max(1, LoopTime);
    int next = Second.load() + 1;
    // Second is stored before the flag goes up, so an update that sees the flag reads the new
    // second. With a loop of 60, 59 is followed by 0.
    Second.store(next >= loop ? 0 : next);
    Sc.store(true);
}

void AtmosphericSystem::Start() {
    Second.store(0);
    atmosphericRandomDatas.clear();
    if (SoundItemList.empty() || LoopTime <= 0) return;
    for (int i = 0; i < kEntries; ++i) {
        AtmosphericRandomData d;
        d.SoundItm = SoundItemList[std::size_t(engine::Random::Range(0, int(SoundItemList.size())))];
        d.StartTime = engine::Random::Range(0, LoopTime);
        const float longest = d.SoundItm ? d.SoundItm->maxDuration : 1;
        d.Duration = engine::Random::Range(1.0f, longest);
        atmosphericRandomDatas.push_back(d);
    }
}

void AtmosphericSystem::Update() {
    // The exchange reads and clears the flag in one step, so each tick is answered at most once.
    if (!Sc.exchange(false)) return;
    const int now = Second.load();
    for (const AtmosphericRandomData& d : atmosphericRandomDatas)
        if (d.StartTime == now) d.Run();
}

void AtmosphericSystem::OnDisable() { scTimer.Dispose(); }
