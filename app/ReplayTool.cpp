// rutmark replay info FILE: what a replay holds, as one JSON line, and whether this game can play it.
// rutmark replay play FILE [--headless] [--data-dir DIR]: plays it again from a store holding what the
// recorded run started with; headless it prints one JSON line ending in whether the run ended in the
// state it ended in when recorded ("hash_matches"). In the window (when there is a display and no
// --headless) it plays with the driving cameras, pause, slow motion and a scrubbing bar (ReplayWindow.cpp);
// --screenshot PNG --at S writes the window's frame at S seconds and ends.
// Exit 0 when played to the same state, 1 when the state differs, 2 for bad arguments and for a file that
// is no replay, is damaged, or was made with other cars, maps or another version of the game.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/NumberArgs.h"
#include "app/Replays.h"
#include "app/Sim.h"
#include "app/StoreArgs.h"
#include "app/Tools.h"
#include "content/Content.h"
#include "content/replays/Replays.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/window/Window.h"
#include "game/flow/SceneCarLoader.h"

namespace app {

namespace {

const char* kUsage =
    "usage: rutmark replay info FILE | rutmark replay play FILE [--headless] [--data-dir DIR] "
    "[--screenshot PNG --at SECONDS]";

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark replay: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

int Info(const engine::Replay& r, const std::string& file) {
    nlohmann::ordered_json stamps = nlohmann::ordered_json::array();
    for (const auto& s : r.stamps) stamps.push_back({{"kind", s.kind}, {"name", s.name}, {"fingerprint", content::HashText(s.hash)}});
    const auto why = content::ReplayMismatches(r);
    nlohmann::ordered_json out = {{"replay", file},
                                  {"format", engine::Replay::kFormat},
                                  {"game_version", r.gameVersion},
                                  {"seed", r.seed},
                                  {"first_scene", r.firstScene},
                                  {"frames", r.frames.size()},
                                  {"game_seconds", std::round(r.seconds() * 1000) / 1000},
                                  {"inputs", r.entries.size()},
                                  {"fixed_steps", r.fixedSteps},
                                  {"physics_hash", content::HashText(r.physicsHash)},
                                  {"stamps", stamps},
                                  {"ghost", r.ghost.empty() ? nlohmann::ordered_json(nullptr)
                                                            : nlohmann::ordered_json{{"map", r.ghost.map},
                                                                                     {"mode", r.ghost.mode},
                                                                                     {"seconds", r.ghost.seconds},
                                                                                     {"poses", r.ghost.poses.size()}}},
                                  {"playable", why.empty()},
                                  {"problems", why}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

int PlayHeadless(const engine::Replay& r, const std::string& file) {
    ReplayStore store;
    if (!store.Open(r)) return 2;
    nlohmann::ordered_json out;
    bool matches = false;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.seed = r.seed;
        engine::Engine e(eo);
        engine::Debug::SetEcho(false);
        int sink = engine::Debug::AddSink([](engine::LogType type, std::string_view line) {
            if (type != engine::LogType::Log) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        });
        engine::ReplayPlayer player(e, r);
        e.LoadSceneAsync(r.firstScene, true);
        const auto wallStart = std::chrono::steady_clock::now();
        while (!player.done()) player.PlayFrame();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const std::uint64_t hash = content::PhysicsStateHash();
        matches = hash == r.physicsHash && e.clock.fixedStepCount == r.fixedSteps;
        out = {{"replay", file},
               {"frames", player.played()},
               {"game_seconds", std::round(e.clock.time * 1e6) / 1e6},
               {"wall_seconds", std::round(wall * 1e3) / 1e3},
               {"fixed_steps", e.clock.fixedStepCount},
               {"scene", e.activeScene() ? e.activeScene()->name() : ""},
               {"physics_hash", content::HashText(hash)},
               {"recorded_hash", content::HashText(r.physicsHash)},
               {"hash_matches", matches}};
        if (!player.missed().empty()) out["missed_taps"] = player.missed();
        e.Quit();
        engine::Debug::RemoveSink(sink);
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return matches ? 0 : 1;
}

int ReplayCommand(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    std::string dataDir, why;
    if (!TakeDataDir(args, dataDir, why)) return Usage(why);
    if (args.empty()) return Usage("info or play?");
    const std::string verb = args[0];
    if (verb != "info" && verb != "play") return Usage("unknown command '" + verb + "'");
    std::string file;
    bool headless = false;
    std::string shot;
    double at = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--headless" && verb == "play")
            headless = true;
        else if (args[i] == "--screenshot" && verb == "play" && i + 1 < args.size())
            shot = args[++i];
        else if (args[i] == "--at" && verb == "play" && i + 1 < args.size()) {
            if (!ParseSeconds(args[++i], at)) return Usage("--at needs a number of seconds, 0 to 86400");
        }
        else if (file.empty() && !args[i].empty() && args[i][0] != '-')
            file = args[i];
        else
            return Usage("unknown option '" + args[i] + "'");
    }
    if (file.empty()) return Usage("which replay file?");
    if (!OpenGameData(dataDir)) return 2;
    engine::PlayerPrefs::Close();
    content::RegisterContent();

    engine::Replay replay;
    try {
        replay = engine::ReadReplayFile(file);
    } catch (const engine::ReplayError& e) {
        std::fprintf(stderr, "rutmark replay: %s\n", e.what());
        return 2;
    }
    if (verb == "info") return Info(replay, file);
    const auto problems = content::ReplayMismatches(replay);
    if (!problems.empty()) {
        std::string all;
        for (const auto& p : problems) all += (all.empty() ? "" : "; ") + p;
        std::fprintf(stderr, "rutmark replay: %s cannot be played: %s\n", file.c_str(), all.c_str());
        return 2;
    }
    if (!shot.empty() || (!headless && engine::Window::DisplayAvailable(nullptr)))
        return PlayInWindow(replay, file, shot, at);
    return PlayHeadless(replay, file);
}

ToolRegistrar reg("replay", &ReplayCommand);

}  // namespace
}  // namespace app
