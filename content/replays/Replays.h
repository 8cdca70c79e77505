#pragma once
// The game's replays: a run recorded with the cars and maps it used, and the checks a replay must pass
// before it is played again (the game's version, each car's figures, each map's ground and events).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replay/Replay.h"
#include "engine/replay/ReplayRun.h"

namespace engine {
class Engine;
}

namespace content {

// The folder of the data folder that replays live in.
std::string ReplaysDir();

// Records the current engine's run from its next frame on, noting each car made ready and each map
// opened. Make it before the first scene loads.
class RunRecording {
  public:
    RunRecording(engine::Engine& engine, const std::string& firstScene);
    ~RunRecording();
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // The replay of the run so far, ending where the run is now.
    engine::Replay Finish();
    // Calls fn where a replay can end: once the frame running now is over.
    void AtFrameEnd(std::function<void()> fn) { recorder_->AtFrameEnd(std::move(fn)); }
    // The recording that runs now, or null (the ghost track is kept in it).
    static RunRecording* Current();
    engine::ReplayGhost& ghost() { return ghost_; }

  private:
    std::unique_ptr<engine::ReplayRecorder> recorder_;
    std::set<std::string> cars_, maps_;
    engine::ReplayGhost ghost_;
    engine::ScopedConnection ready_, changed_;
};

// Why the replay cannot be played by this game, one line a reason; empty when it can.
std::vector<std::string> ReplayMismatches(const engine::Replay& replay);

// The physics state's fingerprint now (0 without a world), and in the form the summaries print it.
std::uint64_t PhysicsStateHash();
std::string HashText(std::uint64_t hash);

}  // namespace content
