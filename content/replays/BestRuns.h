#pragma once
// The player's best run of each event of a map, kept as a replay in the data folder
// (replays/best-<map>-<mode>.rmr) that also holds the car's poses through the run, one a fixed step from
// the event clock's start to the finish; and the ghost of that run, raced on the next run of the event.
//
// A finish quicker than the kept one (or the first) replaces it, when the run is being recorded (the
// window always records; `sim event` does too). A kept file that cannot be read is reported once and
// raced without a ghost; the next finish puts it aside (".broken") and is kept instead.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/replay/Replay.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
}

namespace content {

class BestRuns : public engine::Component {
  public:
    std::string map;

    static std::string FileFor(const std::string& map, Vardo::GameMode mode);
    // A see-through copy of the car with no collider, driving the poses (BuildGhost's object, "Ghost").
    static engine::GameObject* BuildGhost(const std::string& car, const std::vector<engine::ReplayPose>& poses);

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    engine::GameObject* ghost() const { return ghost_.get(); }

  private:
    void OnStart(Vardo::GameMode mode);
    void OnFinish(Vardo::GameMode mode);
    void OnRestart();
    void End();
    void MakeGhost();
    void Keep(double seconds, std::vector<engine::ReplayPose> poses, std::string car);

    bool running_ = false;
    Vardo::GameMode mode_ = Vardo::GameMode::HILLCLIMBING;
    std::vector<engine::ReplayPose> poses_;
    engine::Ref<engine::GameObject> ghost_;
    engine::ScopedConnection start_, finish_, restart_, exit_, over_;
};

}  // namespace content
