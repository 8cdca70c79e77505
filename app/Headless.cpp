// The headless game: the real game loop on the simulated clock, as fast as the CPU allows, with a
// transcript of scene changes and console lines and a JSON summary as the last line.
#include "app/Headless.h"
#include "app/GameScenario.h"
#include "app/NumberArgs.h"
#include "app/Replays.h"
#include "app/StoreArgs.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/headless/Scenario.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/controls/DrivingBot.h"
#include "game/flow/SceneCarLoader.h"

namespace app {

namespace {

// An unset seconds differs from 0: it lets the scenario, or else a default, decide how long the
// run lasts.
struct Options {
    std::string scene;
    std::optional<double> seconds;
    std::string scenario;
    std::string dataDir;
    std::string record;
    std::uint32_t seed = 0;
    double fps = 60;
    bool bot = false;
};

// Returns the exit status for bad arguments, so a caller can report and leave in one statement.
int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "rutmark: %s\nusage: rutmark --headless [--scene NAME] [--seconds S] [--scenario FILE] "
                 "[--data-dir DIR] [--seed N] [--fps N] [--bot] [--record FILE]\n",
                 why.c_str());
    return 2;
}

// Where the scene's car ended, as the simulation has it; null without a car.
nlohmann::ordered_json CarPosition() {
    SceneCarLoader* loader = SceneCarLoader::Instance.get();
    engine::GameObject* car = loader ? loader->LOADED_CAR.get() : nullptr;
    if (!car) return nullptr;
    engine::Vector3 p = car->transform()->position();
    return {p.x, p.y, p.z};
}

// The physics state's fingerprint, in hexadecimal (a JSON number would lose bits of it).
std::string PhysicsHash() { return content::HashText(content::PhysicsStateHash()); }

}  // namespace

// Exit status: 0 when the run completes, 1 when a scenario step fails, 2 for bad arguments, a
// scenario or data that cannot be opened, or a recording that cannot be saved. Once the engine has
// started, the summary is printed whatever the status.
int RunHeadless(const std::vector<std::string>& given) {
    Options o;
    std::vector<std::string> args = given;
    std::string why;
    // Taken out first because the loop below has no case for --record and would refuse it as
    // unknown.
    if (!TakeRecordFile(args, o.record, why)) return Usage(why);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the option's value, so the loop's own increment then steps past it. False
        // when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        double d;
        if (a == "--headless") continue;
        if (a == "--bot") {
            o.bot = true;
            continue;
        }
        if (a == "--scene") {
            if (!value(o.scene)) return Usage("--scene needs a name");
        } else if (a == "--seconds") {
            if (!value(v) || !ParseSeconds(v, d)) return Usage("--seconds needs a number of seconds, 0 to 86400");
            o.seconds = d;
        } else if (a == "--scenario") {
            if (!value(o.scenario)) return Usage("--scenario needs a file");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return Usage("--data-dir needs a folder");
        } else if (a == "--seed") {
            if (!value(v) || !ParseSeed(v, o.seed)) return Usage("--seed needs a whole number, 0 to 4294967295");
        } else if (a == "--fps") {
            if (!value(v) || !ParseFps(v, o.fps)) return Usage("--fps needs a number of frames per second, 1 to 1000");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }

    std::optional<engine::Scenario> scenario;
    if (!LoadGameScenario(o.scenario, scenario)) return 2;
    // An explicit --seconds wins. Otherwise a scenario whose last time is 12 runs to 12.05, three
    // more frames at 60 fps, and a run with neither lasts 10 seconds.
    double seconds = o.seconds ? *o.seconds : scenario ? scenario->LastTime() + 0.05 : 10.0;

    if (!OpenGameData(o.dataDir)) return 2;

    // Must come before the scene lookups below, which ask for the registered content.
    content::RegisterContent();
    std::string first = o.scene.empty() ? content::FirstScene() : o.scene;
    if (!engine::SceneManager::HasScene(first)) {
        std::string known;
        for (auto& n : engine::SceneManager::RegisteredScenes()) known += (known.empty() ? "" : ", ") + n;
        return Usage("no scene named '" + first + "' (scenes: " + known + ")");
    }

    engine::EngineOptions eo;
    eo.headless = true;
    // Simulated time per frame, independent of the wall clock: --fps 50 gives 0.02 s.
    eo.frameTime = 1.0 / o.fps;
    eo.seed = o.seed;
    auto wallStart = std::chrono::steady_clock::now();
    int status = 0;
    nlohmann::ordered_json summary;
    {
        // The engine lives only inside this block, so it is gone before the preferences close. The
        // summary is declared outside to outlast it.
        engine::Engine e(eo);
        // Pads the game time so transcript lines align: 12.5 becomes "[   12.500] ".
        auto stamp = [&e] {
            char buf[32];
            std::snprintf(buf, sizeof buf, "[%9.3f] ", e.clock.time);
            return std::string(buf);
        };
        engine::Debug::SetEcho(false);
        // The prefixes are indexed by the numeric value of the log type, so their order must
        // follow that enum. The line is a view without a guaranteed terminator, hence the explicit
        // length. The scenario sees the bare text, without stamp or prefix.
        int sink = engine::Debug::AddSink([&](engine::LogType type, std::string_view line) {
            static const char* kinds[] = {"", "warning: ", "error: ", "exception: "};
            std::printf("%s%s%.*s\n", stamp().c_str(), kinds[int(type)], int(line.size()), line.data());
            if (scenario) scenario->SeeLogLine(std::string(line));
        });
        auto changed = engine::SceneManager::activeSceneChanged().Subscribe(
            [&](const std::string&, const std::string& next) {
                std::printf("%sscene %s\n", stamp().c_str(), next.c_str());
            });

        // Declared after the engine, so it is destroyed first, and set up before the bot and the
        // first scene load.
        std::optional<content::RunRecording> recording;
        if (!o.record.empty()) recording.emplace(e, first);
        if (o.bot) DrivingBot::Spawn();
        e.LoadSceneAsync(first, true);
        // The tolerance absorbs rounding in the summed frame times: 600 frames of 1/60 s may add
        // up to a hair under 10, which would otherwise cost a 601st frame. With --seconds 0 no
        // frame runs.
        while (!e.quitRequested() && e.clock.time < seconds - 1e-9) {
            // Due steps run before the frame, so that frame already works with what they did.
            if (scenario && !scenario->RunDue(e)) {
                std::printf("%s\n", scenario->failure().c_str());
                status = 1;
                break;
            }
            e.Frame();
        }
        // The last frame moved the clock on, so steps that fell due with it still need a turn.
        // Skipped after a failure, which has been printed already.
        if (status == 0 && scenario && !scenario->RunDue(e)) {
            std::printf("%s\n", scenario->failure().c_str());
            status = 1;
        }
        changed.Disconnect();
        // The save is attempted even after a scenario failure, but status 1 is then kept.
        if (recording && !SaveRecording(*recording, o.record) && status == 0) status = 2;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        auto micro = [](double s) { return std::round(s * 1e6) / 1e6; };
        // Gathered before Quit, while the clock, scene, car and physics state still stand as the
        // run left them.
        summary = {{"game_seconds", micro(e.clock.time)},
                   {"wall_seconds", micro(wall)},
                   {"frames", e.clock.frameCount},
                   {"fixed_steps", e.clock.fixedStepCount},
                   {"scene", e.activeScene() ? e.activeScene()->name() : ""},
                   {"car_position", CarPosition()},
                   {"physics_hash", PhysicsHash()}};
        if (!e.quitRequested()) e.Quit();
        // Removed after Quit so that lines logged while quitting still reach the transcript, and
        // before the engine its stamp reads is destroyed.
        engine::Debug::RemoveSink(sink);
    }
    engine::PlayerPrefs::Close();
    std::printf("%s\n", summary.dump().c_str());
    std::fflush(stdout);
    return status;
}

}  // namespace app
