// rutmark sim haul --map MAP [--car NAME] [--seed N]
// A new player's car on the map, driven headless through the game's input path (the axes "Horizontal"
// and "Vertical" as a controller gives them): it backs its hitch into the nearest trailer's coupling, and
// once the trailer is coupled tows it along its station's approach into the station the trailer was
// given. Prints one JSON line:
//   {"distance_m", "coins_before", "coins_after", "fuel_before", "fuel_after", "coupled_at_arrival",
//    "station", "seconds"}
// distance_m is the distance the delivery pays for, coins are read from the store before and after the
// run, fuel is the tank at the start and at the end, coupled_at_arrival whether the trailer was still
// coupled when it reached the station. Exit 0 on a delivery, 1 when none happened in the time allowed,
// 2 on bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/NumberArgs.h"
#include "app/Sim.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/BotApproach.h"
#include "game/data/DB.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/TrailerV2.h"
#include "game/vehicle/FuelSystem.h"

namespace app {
namespace {

using engine::Vector3;

const char* kUsage = "usage: rutmark sim haul --map MAP [--car NAME] [--seed N]";
constexpr double kMaxSeconds = 600;

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim haul: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The driver: one order a frame, through the input axes.
class Hauler {
  public:
    Hauler(engine::VehicleController& car, AttachmentV2& hitch) : car_(car), hitch_(hitch) {}

    enum class Step { ToLine, Line, Back, Tow, Done };
    Step step() const { return step_; }
    bool coupledAtArrival = false;

    void Frame(float dt) {
        engine::Transform* t = car_.transform();
        switch (step_) {
            case Step::ToLine:
            case Step::Line:
            case Step::Back: Couple(*t, dt); break;
            case Step::Tow: Tow(*t, dt); break;
            case Step::Done: Feed(0, 0); break;
        }
        wasCoupled_ = hitch_.TrailerStatus;
    }

    void Take(TrailerV2& trailer) {
        trailer_ = &trailer;
        auto* coupling = trailer.GetComponentInChildren<engine::TrailerCoupling>();
        coupling_ = coupling ? coupling->WorldPosition() : trailer.transform()->position();
        drawbar_ = trailer.transform()->forward();
        drawbar_.y = 0;
        drawbar_ = drawbar_.normalized();
        // Already on the line behind the hitch, facing away: straight back.
        const Vector3 rel = car_.HitchWorldPosition() - coupling_;
        const float along = Vector3::Dot(rel, drawbar_), across = Lateral(car_.HitchWorldPosition());
        step_ = along > 2 && std::fabs(across) < 1.2f && Vector3::Dot(Forward(), drawbar_) > 0.97f ? Step::Back
                                                                                                 : Step::ToLine;
    }

  private:
    Vector3 Forward() const {
        Vector3 f = car_.transform()->forward();
        f.y = 0;
        return f.normalized();
    }
    // Signed distance of a point from the trailer's line, to the drawbar's right.
    float Lateral(const Vector3& p) const {
        const Vector3 right{drawbar_.z, 0, -drawbar_.x};
        return Vector3::Dot(p - coupling_, right);
    }

    void Couple(engine::Transform& t, float dt) {
        if (hitch_.TrailerStatus) {
            step_ = Step::Tow;
            waypoint_ = 0;
            Feed(0, 0);
            return;
        }
        const Vector3 pos = t.position();
        if (step_ == Step::ToLine) {
            // Onto the line a little ahead of the coupling, then out along it to face away.
            const Vector3 near = coupling_ + drawbar_ * 9.0f;
            if (Flat(pos, near) < 3) step_ = Step::Line;
            Drive(t, near, 10);
            return;
        }
        if (step_ == Step::Line) {
            const Vector3 far = coupling_ + drawbar_ * 20.0f;
            if (Flat(pos, far) < 3) step_ = Step::Back;
            Drive(t, far, 10);
            return;
        }
        // Backing: aim the hitch at the coupling, slowly.
        const Vector3 hitch = car_.HitchWorldPosition();
        const float left = Flat(hitch, coupling_);
        const Vector3 aim = coupling_ + drawbar_ * std::min(4.0f, left * 0.5f);
        const Vector3 local = t.InverseTransformPoint(aim);
        const float angle = std::atan2(local.x, -local.z) * engine::Mathf::Rad2Deg;
        const float steer = engine::Mathf::Clamp(angle / 20.0f, -1.0f, 1.0f);
        const float want = left > 4 ? 1.6f : 0.7f;
        const float back = -car_.forwardSpeed();
        float vertical = back < want ? -0.45f : 0.0f;
        if (back > want + 0.8f) vertical = 0.25f;
        // Drifted off the line close in: out along it and back again.
        if (left < 2.5f && std::fabs(Lateral(hitch)) > 0.7f) step_ = Step::ToLine;
        Feed(steer, vertical);
        (void)dt;
    }

    void Tow(engine::Transform& t, float dt) {
        GameObject* station = trailer_ ? trailer_->TargetStation.get() : nullptr;
        if (!station) {
            coupledAtArrival = wasCoupled_;
            step_ = Step::Done;
            Feed(0, 0);
            return;
        }
        if (!hitch_.TrailerStatus) {
            // Lost on the way: back to it.
            Take(*trailer_);
            return;
        }
        std::vector<Vector3> way;
        if (auto* approach = station->GetComponent<BotApproach>()) way = approach->waypoints;
        way.push_back(station->transform()->position());
        while (waypoint_ + 1 < int(way.size()) && Flat(t.position(), way[std::size_t(waypoint_)]) < 8) ++waypoint_;
        Vector3 target = way[std::size_t(waypoint_)];
        // Past the last point the station is the aim: straight through it.
        Drive(t, target, waypoint_ + 1 == int(way.size()) ? 12.0f : 22.0f);
        CheckHeadway(t.position(), dt);
    }

    void Drive(engine::Transform& t, const Vector3& target, float kmh) {
        if (reverseLeft_ > 0) {
            Feed(-reverseSteer_, -0.6f);
            return;
        }
        const Vector3 local = t.InverseTransformPoint(target);
        const float angle = std::atan2(local.x, local.z) * engine::Mathf::Rad2Deg;
        const float steer = engine::Mathf::Clamp(angle / 30.0f, -1.0f, 1.0f);
        const float want = engine::Mathf::Lerp(kmh, std::min(kmh, 8.0f), std::fabs(angle) / 60.0f);
        const float v = car_.speedKmh();
        float vertical = v < want ? engine::Mathf::Clamp(0.35f + (want - v) * 0.08f, 0.0f, 1.0f) : 0.1f;
        if (v > want + 5) vertical = -0.3f;
        reverseSteer_ = steer;
        Feed(steer, vertical);
    }

    void CheckHeadway(const Vector3& pos, float dt) {
        if (reverseLeft_ > 0) {
            reverseLeft_ -= dt;
            return;
        }
        checkTime_ += dt;
        if (checkTime_ < 6) return;
        if (Flat(pos, checkPos_) < 1.5f) reverseLeft_ = 2.0f;
        checkTime_ = 0;
        checkPos_ = pos;
    }

    static void Feed(float horizontal, float vertical) {
        engine::InputSystem& in = engine::InputSystem::Current();
        in.SetAxis("Horizontal", horizontal);
        in.SetAxis("Vertical", vertical);
    }

    using GameObject = engine::GameObject;
    engine::VehicleController& car_;
    AttachmentV2& hitch_;
    TrailerV2* trailer_ = nullptr;
    Vector3 coupling_, drawbar_;
    Step step_ = Step::ToLine;
    int waypoint_ = 0;
    bool wasCoupled_ = false;
    float checkTime_ = 0, reverseLeft_ = 0, reverseSteer_ = 0;
    Vector3 checkPos_;
};

int SimHaul(const std::vector<std::string>& args) {
    std::string map, car;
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
    if (map.empty()) return Usage("--map is required");
    content::RegisterContent();
    if (!engine::SceneManager::HasScene(map)) return Usage("no map named '" + map + "'");
    if (std::string unknown = UnknownCar(car); !unknown.empty()) return Usage(unknown);
    ScratchPrefs prefs;
    if (!prefs.Open("haul")) return 2;
    if (!car.empty()) DB::SetSelectedCar(car);
    const int coinsBefore = DB::Get_Coin().Coin;

    nlohmann::ordered_json out;
    bool delivered = false;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.frameTime = 1.0 / 60;
        eo.seed = seed;
        engine::Engine e(eo);
        int sink = ProblemsToStderr();
        e.LoadSceneAsync(map, true);
        auto loaded = [] { return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr; };
        while (e.clock.time < 30 &&
               !(loaded() && loaded()->GetComponent<engine::VehicleController>()->engine.isRunning()))
            e.Frame();
        engine::GameObject* root = loaded();
        engine::VehicleController* vc = root ? root->GetComponent<engine::VehicleController>() : nullptr;
        AttachmentV2* hitch = root ? root->GetComponentInChildren<AttachmentV2>() : nullptr;
        FuelSystem* fuel = root ? root->GetComponent<FuelSystem>() : nullptr;
        TrailerV2* nearest = nullptr;
        if (vc)
            for (TrailerV2* t : e.FindObjectsOfType<TrailerV2>())
                if (!nearest || Flat(t->transform()->position(), vc->transform()->position()) <
                                    Flat(nearest->transform()->position(), vc->transform()->position()))
                    nearest = t;
        if (!vc || !hitch || !fuel || !nearest) {
            std::fprintf(stderr, "rutmark sim haul: %s\n",
                         !vc ? "the car did not arrive" : nearest ? "the car has no hitch or tank" : "the map has no trailer");
            engine::Debug::RemoveSink(sink);
            return 1;
        }
        const float fuelBefore = fuel->fuelAmount;
        Hauler driver(*vc, *hitch);
        driver.Take(*nearest);
        const double t0 = e.clock.time;
        std::string station;
        while (driver.step() != Hauler::Step::Done && e.clock.time - t0 < kMaxSeconds) {
            if (nearest->TargetStation) station = nearest->TargetStation->name;
            driver.Frame(float(e.options().frameTime));
            e.Frame();
        }
        delivered = driver.step() == Hauler::Step::Done;
        const double seconds = e.clock.time - t0;
        e.RunSeconds(1);
        const float fuelAfter = fuel->fuelAmount;
        const float distance = nearest->StationDistance;
        e.Quit();
        engine::Debug::RemoveSink(sink);
        auto round = [](double v, int digits) {
            const double k = std::pow(10.0, digits);
            return std::round(v * k) / k;
        };
        out = {{"distance_m", round(distance, 2)},
               {"coins_before", coinsBefore},
               {"coins_after", DB::Get_Coin().Coin},
               {"fuel_before", round(fuelBefore, 3)},
               {"fuel_after", round(fuelAfter, 3)},
               {"coupled_at_arrival", delivered && driver.coupledAtArrival},
               {"station", station},
               {"seconds", round(seconds, 2)}};
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return delivered ? 0 : 1;
}

SimRegistrar reg("haul", &SimHaul);

}  // namespace
}  // namespace app
