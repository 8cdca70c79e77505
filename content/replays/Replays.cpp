/*
 * Adds to the engine's recorder a note of which cars and maps a run used, and checks that note
 * before a replay is played. During the run the names gather in two sets; Finish pairs them with
 * fingerprints, and ReplayMismatches computes the fingerprints afresh and compares. Both sides go
 * through CarOf and MapStamp, so a change in how MapStamp mixes its values makes replays already
 * kept mismatch.
 */
#include "content/replays/Replays.h"

#include <cstdio>
#include <filesystem>

#include "content/cars/CarData.h"
#include "content/maps/MapData.h"
#include "content/maps/MapEvents.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/data/ItemKey.h"
#include "game/flow/SceneCarLoader.h"

namespace content {

namespace {

// The recording made last, not owned; its destructor clears this.
RunRecording* g_current = nullptr;

// Looks by catalogue name first, then by key; null when neither fits.
const CarFigures* CarOf(const std::string& name) {
    const auto& cars = Cars().cars;
    if (auto it = cars.find(name); it != cars.end()) return &it->second;
    for (const auto& [n, c] : cars)
        if (c.key == name) return &c;
    return nullptr;
}

// A map's ground and its events, together.
std::uint64_t MapStamp(const std::string& map) {
    const auto& maps = Maps();
    const auto it = maps.find(map);
    // Zero stands for an unknown map, and ReplayMismatches reads it that way.
    if (it == maps.end()) return 0;
    const MapEventsFigures* events = MapEventsOf(map);
    // The multiplier keeps equal fingerprints from cancelling out: a plain 5 ^ 5 would be 0.
    // Without events the ground's fingerprint is left unchanged.
    return it->second.fingerprint ^ ((events ? events->fingerprint : 0) * 1099511628211ull);
}

std::string Hex(std::uint64_t v) {
    // Sixteen digits and the terminator; 255 prints as 00000000000000ff.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
    return hex;
}

}  // namespace

std::string ReplaysDir() {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / "replays").string();
}

std::uint64_t PhysicsStateHash() {
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find();
    return world ? world->StateHash() : 0;
}

std::string HashText(std::uint64_t hash) { return Hex(hash); }

RunRecording::RunRecording(engine::Engine& engine, const std::string& firstScene)
    : recorder_(std::make_unique<engine::ReplayRecorder>(engine, firstScene)) {
    // The first scene is noted here, and later ones by the scene change handler below. Scenes that
    // are not maps get no stamp.
    if (Maps().count(firstScene)) maps_.insert(firstScene);
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](engine::GameObject* car) {
        if (!car) return;
        auto* key = car->GetComponent<ItemKey>();
        // Stores the catalogue name, so a car loaded repeatedly is stamped once.
        if (key && CarOf(key->Key)) cars_.insert(CarOf(key->Key)->name);
    });
    changed_ = engine::SceneManager::activeSceneChanged().Subscribe([this](const std::string&, const std::string& next) {
        if (Maps().count(next)) maps_.insert(next);
    });
    g_current = this;
}

RunRecording::~RunRecording() {
    // A newer recording may have taken over; it must stay current when this one goes.
    if (g_current == this) g_current = nullptr;
}

RunRecording* RunRecording::Current() { return g_current; }

engine::Replay RunRecording::Finish() {
    // The physics hash is taken at the moment of the call, so call this where the frame is over,
    // as through AtFrameEnd.
    engine::Replay r = recorder_->Finish(PhysicsStateHash());
    r.stamps.clear();
    // Fingerprints are read now, not when the car was loaded.
    for (const std::string& c : cars_)
        if (const CarFigures* car = CarOf(c)) r.stamps.push_back({"car", c, car->fingerprint});
    for (const std::string& m : maps_) r.stamps.push_back({"map", m, MapStamp(m)});
    r.ghost = ghost_;
    return r;
}

// Gathers every reason instead of stopping at the first.
std::vector<std::string> ReplayMismatches(const engine::Replay& r) {
    std::vector<std::string> why;
    if (r.gameVersion != engine::Application::version())
        why.push_back("recorded by game version " + r.gameVersion + ", this is " + engine::Application::version());
    for (const engine::ReplayStamp& s : r.stamps) {
        if (s.kind == "car") {
            const CarFigures* car = CarOf(s.name);
            if (!car)
                why.push_back("car " + s.name + " is not in this game");
            else if (car->fingerprint != s.hash)
                why.push_back("car " + s.name + " has other figures than when it was recorded (" + Hex(s.hash) +
                              ", now " + Hex(car->fingerprint) + ")");
        } else if (s.kind == "map") {
            const std::uint64_t now = MapStamp(s.name);
            if (!now)
                why.push_back("map " + s.name + " is not in this game");
            else if (now != s.hash)
                why.push_back("map " + s.name + " has other ground or events than when it was recorded (" +
                              Hex(s.hash) + ", now " + Hex(now) + ")");
        } else {
            // An unknown kind counts as a mismatch, since nothing here can check it.
            why.push_back("it names a " + s.kind + " '" + s.name + "', which this game does not know");
        }
    }
    if (!engine::SceneManager::HasScene(r.firstScene)) why.push_back("its first scene " + r.firstScene + " is not in this game");
    return why;
}

}  // namespace content
