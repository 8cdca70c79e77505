#pragma once
// Recording a run into a replay and playing one again.
//
// The recorder keeps every frame's length and every input source call and scripted tap (UICamera::Tap)
// with the frame it came in and whether it came before the frame (the window's events, a scenario's
// lines) or during it (a driver's Update). The player makes the same calls at the same points: those
// before a frame just before it, those during a frame from the Update of its own driver object, which
// the runner spawns where a driving bot would be spawned (before the first scene loads), so it updates
// in the bot's place.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/replay/Replay.h"

namespace engine {

class ReplayRecorder : public EngineSystem {
  public:
    // Starts with the current store's preferences and the seed; records from the next frame on.
    ReplayRecorder(Engine& engine, const std::string& firstScene);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void ReadInput() override;
    void Render() override;

    // The replay of the run so far, ending where the run is now (its steps and the given state hash).
    Replay Finish(std::uint64_t physicsHash) const;
    // Calls fn once the frame running now is over (first in the next frame, before its input), where a
    // replay played to its last frame ends; at once between frames.
    void AtFrameEnd(std::function<void()> fn);

  private:
    void Keep(ReplayEntry entry);
    Engine& engine_;
    Replay replay_;
    bool inFrame_ = false;
    std::vector<std::function<void()>> atFrameEnd_;
    ScopedConnection tapped_;
};

class ReplayPlayer;

// Plays the calls of the frame that are made during it.
class ReplayDriver : public Component {
  public:
    ReplayPlayer* player = nullptr;
    void Update() override;
};

class ReplayPlayer {
  public:
    // Spawns its driver; call before the first scene loads.
    ReplayPlayer(Engine& engine, const Replay& replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    bool done() const { return played_ >= replay_.frames.size(); }
    std::size_t played() const { return played_; }
    std::size_t frameCount() const { return replay_.frames.size(); }
    // Plays the next frame at its recorded length (nothing when done).
    void PlayFrame();
    // Taps whose object was not there: the run went elsewhere.
    const std::vector<std::string>& missed() const { return missed_; }

    void PlayDuring();

  private:
    void Play(bool inFrame);
    Engine& engine_;
    const Replay& replay_;
    std::size_t played_ = 0, next_ = 0;
    std::uint64_t frameAt_ = 0;
    std::vector<std::string> missed_;
    Ref<GameObject> driver_;
};

// "UI Root/Panel/Button": the object's path from its scene root.
std::string ObjectPath(const GameObject* g);
// Which of the objects of that path (in scene and child order, inactive ones too) it is.
std::uint32_t PathOrdinal(const GameObject* g, const std::string& path);
GameObject* FindByPathOrdinal(const std::string& path, std::uint32_t ordinal);

}  // namespace engine
