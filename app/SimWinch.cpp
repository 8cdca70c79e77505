// rutmark sim winch [--map MAP] [--car NAME] [--seed N]
// A car dug into a rut of a mud field (Mud_Valley by default): headless, it is put in the mud facing the
// nearest anchor point and rocks back and forth at full throttle until it sits in its own ruts; then,
// with the pedals left alone, the player's taps switch the winch's search on, hook the anchor's marker
// and start the pull, as a player would through the HUD. Prints one JSON line:
//   {"anchor_distance_before_m", "moved_m", "anchor", "dug_m"}
// anchor_distance_before_m is the cable's length when hooked, moved_m how far the car came towards the
// point in the pull's 15 s, dug_m how far the ruts lowered the car. Exit 0 when the cable was hooked and
// reeled in, 1 otherwise, 2 on bad arguments.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/NumberArgs.h"
#include "app/Sim.h"
#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UICamera.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/Crane.h"

namespace app {
namespace {

using engine::Vector3;

const char* kUsage = "usage: rutmark sim winch [--map MAP] [--car NAME] [--seed N]";
constexpr double kPullSeconds = 15, kDigSeconds = 6, kRockSeconds = 0.75;

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim winch: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "rutmark sim winch: %s\n", why.c_str());
    return 1;
}

int SimWinch(const std::vector<std::string>& args) {
    std::string map = "Mud_Valley", car;
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--map") {
            if (!more || args[i + 1].empty()) return Usage("--map needs a map name");
            map = args[++i];
        } else if (a == "--car") {
            if (!more || args[i + 1].empty()) return Usage("--car needs a car name");
            car = args[++i];
        } else if (a == "--seed") {
            if (!more || !ParseSeed(args[++i], seed)) return Usage("--seed needs a whole number, 0 to 4294967295");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    content::RegisterContent();
    auto figures = content::Maps().find(map);
    if (figures == content::Maps().end()) return Usage("no map named '" + map + "'");
    if (figures->second.mudFields.empty()) return Usage(map + " has no mud field");
    if (!car.empty() && !engine::Templates::Has(SceneCarLoader::kTemplatePrefix + car)) return Usage("no car named '" + car + "'");
    ScratchPrefs prefs;
    if (!prefs.Open("winch")) return 2;
    if (!car.empty()) DB::SetSelectedCar(car);
    const content::MapGround ground(figures->second);

    nlohmann::ordered_json out;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.frameTime = 1.0 / 60;
        eo.seed = seed;
        engine::Engine e(eo);
        int sink = ProblemsToStderr();
        struct Unsink {
            int id;
            ~Unsink() { engine::Debug::RemoveSink(id); }
        } unsink{sink};
        e.LoadSceneAsync(map, true);
        auto loaded = [] { return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr; };
        while (e.clock.time < 30 && !(loaded() && loaded()->GetComponent<engine::VehicleController>()->engine.isRunning()))
            e.Frame();
        engine::GameObject* root = loaded();
        Crane* crane = root ? root->GetComponentInChildren<Crane>() : nullptr;
        if (!root) return Fail("the car did not arrive");
        if (!crane) return Fail("the car carries no winch");

        // The anchor nearest to a mud field's middle, and a place in the mud 11 m short of it.
        const auto points = e.FindObjectsOfType<CraneConnectPoint>();
        if (points.empty()) return Fail(map + " has no anchor point");
        CraneConnectPoint* anchor = nullptr;
        Vector3 mud;
        float best = 1e9f;
        for (const content::Disc& d : figures->second.mudFields)
            for (CraneConnectPoint* p : points) {
                const Vector3 at = p->transform()->position();
                const float dist = std::hypot(at.x - d.x, at.z - d.z);
                if (dist < best) {
                    best = dist;
                    anchor = p;
                    mud = {d.x, 0, d.z};
                }
            }
        Vector3 toward = anchor->transform()->position() - mud;
        toward.y = 0;
        toward = toward.normalized();
        const Vector3 place = anchor->transform()->position() - toward * 11.0f;
        const float heading = std::atan2(toward.x, toward.z) * engine::Mathf::Rad2Deg;
        engine::Rigidbody* body = root->GetComponent<engine::Rigidbody>();
        const Vector3 start{place.x, ground.Height(place.x, place.z) + 0.4f, place.z};
        root->transform()->SetPositionAndRotation(start, engine::Quaternion::Euler({0, heading, 0}));
        if (body) {
            body->SetPosition(start);
            body->SetRotation(engine::Quaternion::Euler({0, heading, 0}));
            body->SetVelocity(Vector3::zero());
            body->SetAngularVelocity(Vector3::zero());
        }
        e.RunSeconds(1);
        const float settled = root->transform()->position().y;
        // Dug in: rocking forwards and backwards at full throttle, the wheels churning the mud where the car
        // stands.
        engine::InputSystem& in = engine::InputSystem::Current();
        for (double t = 0; t < kDigSeconds; t += kRockSeconds) {
            in.SetAxis("Vertical", int(t / kRockSeconds) % 2 ? -1.0f : 1.0f);
            e.RunSeconds(kRockSeconds);
        }
        in.SetAxis("Vertical", 0);
        e.RunSeconds(2);
        const float dug = settled - root->transform()->position().y;

        // The player's taps: search, the anchor's marker, pull.
        auto tap = [&](engine::GameObject* g) { return g && engine::UICamera::Tap(g); };
        tap(e.FindByPath("UI Root/WinchButtons/Search"));
        e.RunSeconds(0.5);
        engine::GameObject* marker = anchor->guiHud.get();
        engine::Transform* mark = marker ? marker->transform()->Find("Mark") : nullptr;
        if (!mark || !tap(mark->gameObject())) return Fail("no marker to hook for the nearest anchor point");
        e.Frame();
        if (crane->connectObj.get() != anchor) return Fail("the cable did not hook");
        const Vector3 point = anchor->transform()->position();
        auto flat = [](const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
        const float before = flat(crane->craneObject->transform()->position(), point);
        if (!tap(e.FindByPath("UI Root/WinchButtons/Pull"))) return Fail("no pull button");
        e.RunSeconds(kPullSeconds);
        const float after = flat(crane->craneObject->transform()->position(), point);
        e.Quit();
        auto round = [](double v) { return std::round(v * 100) / 100; };
        out = {{"anchor_distance_before_m", round(before)},
               {"moved_m", round(before - after)},
               {"anchor", anchor->transform()->parent() ? anchor->transform()->parent()->gameObject()->name : ""},
               {"dug_m", round(dug)}};
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return 0;
}

SimRegistrar reg("winch", &SimWinch);

}  // namespace
}  // namespace app
