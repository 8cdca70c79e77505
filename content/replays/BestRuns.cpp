/*
 * Gathers the car's poses while the event clock runs, keeps the run as a replay if it beats the
 * one on disk, and shows the kept run as a ghost. A start trigger clears the poses and builds the
 * ghost, FixedUpdate adds poses, and OnFinish turns their number into a time and passes them to
 * Keep. A restart empties the track and an exit or game over drops the run; running_ tells the
 * handlers whether there is one. The file is written only when the finishing frame is over.
 */
#include "content/replays/BestRuns.h"

#include <cstdio>
#include <filesystem>

#include "content/cars/CarData.h"
#include "content/cars/CarMeshes.h"
#include "content/cars/CarModel.h"
#include "content/replays/Replays.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/data/ItemKey.h"
#include "game/events/GameEventManager.h"
#include "game/events/GhostCar.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace content {

namespace {

GameObject* PlayerCar() {
    SceneCarLoader* loader = SceneCarLoader::Instance.get();
    return loader ? loader->LOADED_CAR.get() : nullptr;
}

// Accepts the car's key or its catalogue name but returns the catalogue name, the one BuildGhost
// looks up later. An empty result makes Keep drop the run.
std::string CarName(GameObject* car) {
    auto* key = car ? car->GetComponent<ItemKey>() : nullptr;
    if (!key) return "";
    for (const auto& [name, f] : Cars().cars)
        if (name == key->Key || f.key == key->Key) return name;
    return "";
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

}  // namespace

std::string BestRuns::FileFor(const std::string& map, Vardo::GameMode mode) {
    return (std::filesystem::path(ReplaysDir()) / ("best-" + map + "-" + Vardo::ToString(mode) + ".rmr")).string();
}

// Returns null for a car the catalogue lacks or for an empty track; the use of poses[0] at the end
// relies on that check.
GameObject* BestRuns::BuildGhost(const std::string& carName, const std::vector<ReplayPose>& poses) {
    const auto& cars = Cars().cars;
    const auto it = cars.find(carName);
    if (it == cars.end() || poses.empty()) return nullptr;
    const CarFigures& f = it->second;
    GameObject* root = GameObject::Create("Ghost");
    // The car's parts where its template has them, without colliders.
    const CarModel model = BuildCarModel(f);
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(root->transform(), false);
    body->transform()->SetLocalPosition({0, f.groundClearance, 0});
    GameObject* cabin = GameObject::Create("Cabin");
    cabin->transform()->SetParent(root->transform(), false);
    // cabinOffset is a share of the length: with length 4 and offset -0.1 the cabin sits at z
    // -0.4.
    cabin->transform()->SetLocalPosition({0, model.beltline, f.length * f.cabinOffset});
    FitCarModel(root, f);
    const MeshPtr wheel = Cylinder(f.wheelRadius, f.wheelWidth, 20);
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f}) {
            GameObject* w = GameObject::Create("Wheel");
            w->transform()->SetParent(root->transform(), false);
            // A track of 1.5 and a wheelbase of 2.5 put the wheels at x ±0.75 and z ±1.25. Their
            // centres are one radius up, so they touch the root's ground level.
            w->transform()->SetLocalPosition({side * f.track / 2, f.wheelRadius, end * f.wheelbase / 2});
            w->AddComponent<MeshFilter>()->SetSharedMesh(wheel);
            w->AddComponent<MeshRenderer>();
        }
    // One pale see-through look over every part.
    auto look = std::make_shared<Material>("Standard", MaterialKind::Transparent);
    look->SetColor(Color(0.6f, 0.85f, 1.0f, 0.35f));
    look->renderQueue = 3000;
    // Runs after all parts are fitted, so that none keeps its own look; true takes in inactive
    // objects too.
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        // One entry for each material slot the renderer had, and at least one, because the wheels'
        // renderers were added without a material.
        std::vector<MaterialPtr> mats(std::max<std::size_t>(1, r->sharedMaterials().size()), look);
        r->SetSharedMaterials(mats);
        r->shadowCastingMode = ShadowCastingMode::Off;
    }
    auto* ghost = root->AddComponent<GhostCar>();
    for (const ReplayPose& p : poses) ghost->poses.push_back({p.position, p.rotation});
    root->transform()->SetPositionAndRotation(poses[0].position, poses[0].rotation);
    return root;
}

void BestRuns::OnEnable() {
    // The handlers capture this, so each connection made here has its Disconnect in OnDisable.
    start_ = OnStartTrigger::startTrigger.Subscribe([this](Vardo::GameMode m) { OnStart(m); });
    finish_ = OnFinishTrigger::finishTrigger.Subscribe([this](Vardo::GameMode m) { OnFinish(m); });
    restart_ = GameEventManager::onRestart.Subscribe([this] { OnRestart(); });
    exit_ = GameEventManager::onExit.Subscribe([this] { End(); });
    over_ = GameEventManager::onGameOver.Subscribe([this] { End(); });
}

void BestRuns::OnDisable() {
    start_.Disconnect();
    finish_.Disconnect();
    restart_.Disconnect();
    exit_.Disconnect();
    over_.Disconnect();
}

void BestRuns::OnStart(Vardo::GameMode mode) {
    // Set before MakeGhost, which picks the file by mode_.
    mode_ = mode;
    running_ = true;
    poses_.clear();
    MakeGhost();
}

void BestRuns::MakeGhost() {
    // The old ghost goes first, so every early return below leaves ghost_ null and not a ghost of
    // another event.
    if (ghost_) Destroy(ghost_.get());
    ghost_ = nullptr;
    const std::string file = FileFor(map, mode_);
    if (!std::filesystem::exists(file)) return;
    try {
        const Replay best = ReadReplayFile(file);
        // The map and mode inside the file must match too: a replay copied under another event's
        // name gives no ghost.
        if (best.ghost.map != map || best.ghost.mode != Vardo::ToString(mode_) || best.ghost.empty()) return;
        ghost_ = BuildGhost(best.ghost.car, best.ghost.poses);
        if (ghost_) Debug::Log("ghost: racing the best run of " + Seconds(best.ghost.seconds));
    } catch (const ReplayError& e) {
        Debug::LogWarning(std::string("ghost: the best run is left out: ") + e.what());
    }
}

void BestRuns::OnRestart() {
    // After a finish running_ is false, so a restart then does nothing here until the next start
    // trigger.
    if (!running_) return;
    poses_.clear();
    MakeGhost();
}

void BestRuns::End() {
    running_ = false;
    poses_.clear();
    if (ghost_) Destroy(ghost_.get());
    ghost_ = nullptr;
}

void BestRuns::FixedUpdate() {
    GameEventManager* manager = GameEventManager::Instance;
    // Poses are added only while the clock is active, because their number becomes the run's time.
    if (!running_ || !manager || !manager->TimerisActive) return;
    if (GameObject* car = PlayerCar())
        poses_.push_back({car->transform()->position(), car->transform()->rotation()});
}

void BestRuns::OnFinish(Vardo::GameMode mode) {
    if (!running_ || mode != mode_) return;
    // Cleared at once, so a second finish trigger does not keep the run again.
    running_ = false;
    // Time is steps multiplied by step length: 3000 poses at 0.02 s make 60 s.
    const double seconds = double(poses_.size()) * Engine::Current().clock.fixedDeltaTime;
    Keep(seconds, std::move(poses_), CarName(PlayerCar()));
    // A moved-from vector has no promised content; clearing makes it surely empty.
    poses_.clear();
}

void BestRuns::Keep(double seconds, std::vector<ReplayPose> poses, std::string car) {
    RunRecording* recording = RunRecording::Current();
    if (!recording || poses.empty() || car.empty()) return;
    const std::string file = FileFor(map, mode_);
    if (std::filesystem::exists(file)) {
        try {
            // A tie leaves the older run in place; only a smaller time replaces it.
            if (ReadReplayFile(file).ghost.seconds <= seconds) return;
        } catch (const ReplayError&) {
            // Any finish beats a broken best run; the broken file is put aside, not written over.
            std::error_code ec;
            // The error-code form keeps a failed rename from throwing out of the finish event.
            std::filesystem::rename(file, file + ".broken", ec);
        }
    }
    ReplayGhost ghost{map, Vardo::ToString(mode_), std::move(car), seconds, std::move(poses)};
    // The replay ends with the frame of the finish.
    recording->AtFrameEnd([recording, ghost = std::move(ghost), file] {
        // Must come before Finish, which copies the ghost into the replay.
        recording->ghost() = ghost;
        try {
            WriteReplayFile(recording->Finish(), file);
            Debug::Log("best run kept: " + Seconds(ghost.seconds) + " (" + file + ")");
        } catch (const ReplayError& e) {
            Debug::LogError(std::string("the best run was not kept: ") + e.what());
        }
        // Emptied again so that a later replay from the same recording does not carry this track.
        recording->ghost() = {};
    });
}

}  // namespace content
