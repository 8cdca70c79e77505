// rutmark sim event --map MAP --mode HILLCLIMBING|ROCKCLIMBING|RACING [--car NAME] [--seed N] [--data-dir
// DIR] [--record FILE] Runs the offered event of that kind on the map headless with the driving bot, as a player would: from
// the map's spawn to the start marker, the start question answered with its button, through the gates to the
// finish (or until the clock runs out). Without --data-dir the player is a new one (a fresh store, removed
// afterwards); with it, that store is played and keeps the result. Prints one JSON line:
//   {"map", "mode", "finished", "game_over", "time_used_s", "stars", "coins_before", "coins_after",
//    "total", "level_before", "level_up_value_after", "damage", "penalty_s", "ghost"}
// coins and level are read from the store before and after the run; total is the result panel's; ghost
// is null, or how the ghost of the store's best run followed its poses. The run is recorded: a best
// run is kept in the store's replays/, and --record FILE keeps the whole run as a replay.
// Exit 0 when the run ended either way, 1 when it did not end in the time the event allows, 2 on bad
// arguments or a replay that cannot be written.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/NumberArgs.h"
#include "app/Replays.h"
#include "app/Sim.h"
#include "app/StoreArgs.h"
#include "content/Content.h"
#include "content/maps/MapEvents.h"
#include "content/replays/BestRuns.h"
#include "engine/core/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/controls/DrivingBot.h"
#include "game/data/DB.h"
#include "game/events/EventModes.h"
#include "game/events/GameEventManager.h"
#include "game/events/SuccessPanelV2.h"
#include "game/flow/SceneCarLoader.h"

namespace app {
namespace {

const char* kUsage =
    "usage: rutmark sim event --map MAP --mode HILLCLIMBING|ROCKCLIMBING|RACING [--car NAME] [--seed N] "
    "[--data-dir DIR] [--record FILE]";
// Time for the drive to the start marker, on top of the event's own limit.
constexpr double kApproachSeconds = 300;
// After the end, the panel is given a moment.
constexpr double kSettleSeconds = 1;

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim event: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

std::optional<Vardo::GameMode> ModeNamed(const std::string& name) {
    for (auto m : {Vardo::GameMode::HILLCLIMBING, Vardo::GameMode::ROCKCLIMBING, Vardo::GameMode::RACING})
        if (Vardo::ToString(m) == name) return m;
    return std::nullopt;
}

// A fresh folder for a new player's store, removed afterwards.
struct FreshDir {
    std::filesystem::path path;
    FreshDir() {
        path =
            std::filesystem::temp_directory_path() /
            ("rutmark-event-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(path);
    }
    ~FreshDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

double Rounded(double v, int digits) {
    const double k = std::pow(10.0, digits);
    return std::round(v * k) / k;
}

// Measures the ghost against the best run it came from: each frame, where it is against the pose of
// the last fixed step since the event clock started, counted here.
class GhostCheck : public engine::Component {
  public:
    static GhostCheck* Spawn(const std::string& bestFile) {
        engine::GameObject* g = engine::GameObject::Create("GhostCheck");
        engine::DontDestroyOnLoad(g);
        auto* check = g->AddComponent<GhostCheck>();
        try {
            if (std::filesystem::exists(bestFile)) check->best_ = engine::ReadReplayFile(bestFile).ghost;
        } catch (const engine::ReplayError&) {
            // No ghost to measure: the map says why when the event starts without one.
        }
        return check;
    }
    void FixedUpdate() override {
        GameEventManager* manager = GameEventManager::Instance.get();
        if (manager && manager->TimerisActive && Ghost()) ++steps_;
    }
    void LateUpdate() override {
        engine::GameObject* ghost = Ghost();
        if (!ghost || steps_ == 0 || steps_ > best_.poses.size()) return;
        seen_ = true;
        const engine::Vector3 d = ghost->transform()->position() - best_.poses[steps_ - 1].position;
        maxOff_ = std::max(maxOff_, double(d.magnitude()));
        ++compared_;
    }
    nlohmann::ordered_json Report() const {
        if (best_.empty()) return nullptr;
        return {{"best_s", Rounded(best_.seconds, 3)},
                {"poses", best_.poses.size()},
                {"raced", seen_},
                {"frames_compared", compared_},
                {"max_off_m", Rounded(maxOff_, 4)}};
    }

  private:
    engine::GameObject* Ghost() {
        if (best_.empty()) return nullptr;
        if (!runs_) runs_ = engine::Engine::Current().FindObjectOfType<content::BestRuns>();
        return runs_ ? runs_->ghost() : nullptr;
    }
    engine::Ref<content::BestRuns> runs_;
    engine::ReplayGhost best_;
    std::size_t steps_ = 0, compared_ = 0;
    bool seen_ = false;
    double maxOff_ = 0;
};

int SimEvent(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    std::string dataDir, why;
    const bool ownStore = std::find(args.begin(), args.end(), "--data-dir") != args.end();
    if (!TakeDataDir(args, dataDir, why)) return Usage(why);
    std::string record;
    if (!TakeRecordFile(args, record, why)) return Usage(why);
    std::string map, modeName, car;
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--map") {
            if (!value(map) || map.empty()) return Usage("--map needs a map name");
        } else if (a == "--mode") {
            if (!value(modeName)) return Usage("--mode needs HILLCLIMBING, ROCKCLIMBING or RACING");
        } else if (a == "--car") {
            if (!value(car) || car.empty()) return Usage("--car needs a car name");
        } else if (a == "--seed") {
            if (!value(v) || !ParseSeed(v, seed))
                return Usage("--seed needs a whole number, 0 to 4294967295");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (map.empty()) return Usage("--map is required");
    const auto mode = ModeNamed(modeName);
    if (!mode) return Usage("--mode needs HILLCLIMBING, ROCKCLIMBING or RACING, not '" + modeName + "'");

    content::RegisterContent();
    if (!engine::SceneManager::HasScene(map)) return Usage("no map named '" + map + "'");
    const content::MapEventsFigures* events = content::MapEventsOf(map);
    int timeLimit = 0;
    if (events)
        for (const content::EventFigures& e : events->events)
            if (e.kind == *mode) timeLimit = std::max(timeLimit, e.timeLimit);
    if (timeLimit == 0) return Usage(map + " has no " + modeName + " event");
    if (std::string unknown = UnknownCar(car); !unknown.empty()) return Usage(unknown);

    std::optional<FreshDir> fresh;
    if (!ownStore) {
        fresh.emplace();
        dataDir = fresh->path.string();
    }
    if (!OpenGameData(dataDir)) return 2;
    if (!car.empty()) DB::SetSelectedCar(car);
    const int coinsBefore = DB::Get_Coin().Coin;
    const int levelBefore = DB::GetLevel().CurrentLevel;

    nlohmann::ordered_json out;
    bool ended = false, kept = true;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.frameTime = 1.0 / 60;
        eo.seed = seed;
        engine::Engine e(eo);
        int sink = ProblemsToStderr();
        // Always recorded: a best run is kept with its replay.
        content::RunRecording recording(e, map);
        auto* bot = DrivingBot::Spawn()->GetComponent<DrivingBot>();
        GhostCheck* ghostCheck = GhostCheck::Spawn(content::BestRuns::FileFor(map, *mode));
        bot->RunEvent(*mode);
        e.LoadSceneAsync(map, true);
        const double cap = kApproachSeconds + 2.0 * timeLimit;
        auto over = [&] {
            const BotEventRun* run = bot->eventRun();
            return run->step() == BotEventRun::Step::Finished || run->step() == BotEventRun::Step::TimedOut;
        };
        while (!over() && e.clock.time < cap) e.Frame();
        ended = over();
        e.RunSeconds(kSettleSeconds);

        const bool finished = bot->eventRun()->step() == BotEventRun::Step::Finished;
        GameEventManager* manager = GameEventManager::Instance.get();
        EventMode* run = manager ? manager->GetEventMode(*mode) : nullptr;
        double total = 0, used = finished || !run ? 0 : run->timeLimit;
        int stars = 0;
        if (finished)
            if (auto panels = e.FindObjectsOfType<SuccessPanelV2>(); !panels.empty()) {
                const SuccessPanelV2* panel = panels.front();
                stars = int(panel->success.star);
                used = panel->success.succesTime;
                // What the panel shows the player.
                if (panel->TotalPriceLB) total = std::strtod(panel->TotalPriceLB->text().c_str(), nullptr);
            }
        const double damage = run ? run->damageAmount : 0;
        if (!record.empty()) kept = SaveRecording(recording, record);
        const int penalty = manager ? manager->penaltySeconds() : 0;
        e.Quit();
        engine::Debug::RemoveSink(sink);
        const Data::MyLevel level = DB::GetLevel();
        out = {{"map", map},
               {"mode", modeName},
               {"finished", finished},
               {"game_over", ended && !finished},
               {"time_used_s", Rounded(used, 3)},
               {"stars", stars},
               {"coins_before", coinsBefore},
               {"coins_after", DB::Get_Coin().Coin},
               {"total", Rounded(total, 3)},
               {"level_before", levelBefore},
               {"level_up_value_after", Rounded(level.UpValue, 4)},
               {"damage", Rounded(damage, 3)},
               {"penalty_s", penalty},
               {"ghost", ghostCheck->Report()}};
    }
    engine::PlayerPrefs::Close();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return !kept ? 2 : ended ? 0 : 1;
}

SimRegistrar reg("event", &SimEvent);

}  // namespace
}  // namespace app
