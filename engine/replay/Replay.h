#pragma once
// A replay: what a run started from (seed, first scene, the whole preferences store, the content it was
// made with) and what went into it (each frame's length, every input source call and every scripted
// tap, with the frame it came in), so that running the same frames again ends in the same state. It may
// carry the poses of a car, one a fixed step, for a ghost to follow.
//
// The file is little-endian binary: "RMREPLAY", the format number (u32), the body, and an FNV-1a 64
// checksum of everything before it. ReadReplay refuses a file that is not one, of another format,
// damaged, or holding figures no run could give, naming what is wrong.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the run was made with, so that a replay of changed content says so: a car's figures, a map.
struct ReplayStamp {
    std::string kind;  // "car", "map"
    std::string name;
    std::uint64_t hash = 0;
};

struct ReplayEntry {
    std::uint32_t frame = 1;  // the frame (1 = the first) it belongs to
    bool inFrame = false;     // made during the frame (a driver's Update), else before it (the window's events)
    bool tap = false;         // a scripted tap on the object at path (the ordinal-th of that path)
    std::string path;
    std::uint32_t ordinal = 0;
    InputCall call;           // else this source call
};

struct ReplayPose {
    Vector3 position;
    Quaternion rotation;
};

// The poses of a car through a timed event, one a fixed step from the event clock's start.
struct ReplayGhost {
    std::string map, mode, car;
    double seconds = 0;  // the run's time on the event clock
    std::vector<ReplayPose> poses;
    bool empty() const { return poses.empty(); }
};

struct Replay {
    static constexpr std::uint32_t kFormat = 2;
    static constexpr std::size_t kMaxBytes = 256u << 20;

    std::string gameVersion;
    std::uint32_t seed = 0;
    std::string firstScene;
    std::vector<PrefEntry> prefs;
    std::vector<ReplayStamp> stamps;
    std::vector<double> frames;  // each frame's real length, seconds
    std::vector<ReplayEntry> entries;
    // Where the run ended.
    std::int64_t fixedSteps = 0;
    std::uint64_t physicsHash = 0;
    ReplayGhost ghost;

    double seconds() const;
    const ReplayStamp* Stamp(const std::string& kind, const std::string& name) const;
};

std::vector<std::uint8_t> WriteReplay(const Replay& replay);
// Throws ReplayError "NAME: why".
Replay ReadReplay(std::span<const std::uint8_t> bytes, const std::string& name);
// The file at path; ReplayError when it cannot be read or is not a replay.
Replay ReadReplayFile(const std::string& path);
// Writes through a temporary file renamed into place, so a replay on disk is never half written.
void WriteReplayFile(const Replay& replay, const std::string& path);

}  // namespace engine
