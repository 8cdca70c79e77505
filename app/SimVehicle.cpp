// rutmark sim vehicle --car NAME --test accel|brake|park|climb|diff [--slope DEG] [--surface PRESET]
// Runs one test of a car on the built-in test track, headless, and prints one JSON line:
//   accel: full throttle from rest for 60 s on level ground: t_0_50_s, t_0_100_s (null if never),
//          top_speed_kmh
//   brake: full brake from 50 km/h: stop_distance_50_m
//   park:  hand brake on a slope (default 20°) for 10 s: drift_m
//   climb: low range, all-wheel drive, locked differentials, full throttle on slopes of 1°, 2°, ...
//          from a standstill on the slope: max_slope_deg, the steepest slope climbed 20 m up
//   diff:  the front-left wheel over a pit, throttle 0.5 for 3 s, with open and with locked
//          differentials: open_ratio, locked_ratio (the lifted wheel's mean rpm over its partner's while
//          it hangs free; a partner that stands still counts as 1 rpm)
// NAME is a car template ("CARS/" + NAME) or a built-in car; PRESET a friction preset name or number
// (default dry tarmac); --slope is the park test's slope. Bad arguments: usage on stderr, exit 2.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Sim.h"
#include "content/testtrack/TestTrack.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"

namespace app {
namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::VehicleController;
using nlohmann::json;

constexpr float kStep = 0.02f;

const char* kUsage =
    "usage: rutmark sim vehicle --car NAME --test accel|brake|park|climb|diff [--slope DEG] [--surface "
    "PRESET]";

struct Options {
    std::string car = "Scout";
    std::string test;
    float slope = 20;
    engine::FrictionPreset surface = engine::FrictionPreset::DryTarmac;
};

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim vehicle: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

// One run: a fresh headless engine with the track pieces and the car.
class Run {
  public:
    explicit Run(const Options& o) : options_(o), engine_(MakeOptions()) {}

    bool Spawn(const Vector3& at, const Quaternion& rotation, std::string& error) {
        engine::GameObject* car = content::SpawnCar(options_.car, at, rotation, &error);
        if (!car) return false;
        vc_ = car->GetComponentInChildren<VehicleController>(true);
        if (!vc_) {
            error = "the car has no vehicle controller";
            return false;
        }
        content::SetSurface(*vc_, options_.surface);
        return true;
    }
    VehicleController& car() { return *vc_; }
    float time() const { return time_; }
    void Step() {
        engine_.Frame(kStep);
        time_ += kStep;
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += kStep) Step();
    }
    Vector3 position() const { return vc_->transform()->position(); }
    float kmh() const { return vc_->forwardSpeed() * 3.6f; }

  private:
    static engine::EngineOptions MakeOptions() {
        engine::EngineOptions e;
        e.headless = true;
        e.frameTime = kStep;
        return e;
    }
    Options options_;
    engine::Engine engine_;
    VehicleController* vc_ = nullptr;
    float time_ = 0;
};

json Round(double v, int digits) {
    double k = std::pow(10.0, digits);
    return std::round(v * k) / k;
}

// Engine started, car settled on its springs.
void Prepare(Run& run) {
    run.car().engine.Start();
    run.Seconds(1.5f);
}

int Accel(const Options& o, json& out) {
    Run run(o);
    content::BuildSlab(-200, 200, -200, 3200);
    std::string error;
    if (!run.Spawn({0, 0, 0}, Quaternion::identity(), error)) return Usage(error);
    Prepare(run);
    run.car().input.vertical = 1;
    double t50 = -1, t100 = -1, top = 0, start = run.time();
    while (run.time() - start < 60) {
        run.Step();
        double v = run.kmh(), t = run.time() - start;
        top = std::max(top, v);
        if (t50 < 0 && v >= 50) t50 = t;
        if (t100 < 0 && v >= 100) t100 = t;
    }
    out["t_0_50_s"] = t50 < 0 ? json(nullptr) : Round(t50, 2);
    out["t_0_100_s"] = t100 < 0 ? json(nullptr) : Round(t100, 2);
    out["top_speed_kmh"] = Round(top, 1);
    return 0;
}

int Brake(const Options& o, json& out) {
    Run run(o);
    content::BuildSlab(-200, 200, -200, 2000);
    std::string error;
    if (!run.Spawn({0, 0, 0}, Quaternion::identity(), error)) return Usage(error);
    Prepare(run);
    run.car().input.vertical = 1;
    double start = run.time();
    while (run.kmh() < 50) {
        if (run.time() - start > 60) return Usage("the car never reaches 50 km/h on this surface");
        run.Step();
    }
    Vector3 from = run.position();
    run.car().input.vertical = -1;
    start = run.time();
    while (run.car().forwardSpeed() > 0.05f && run.time() - start < 60) run.Step();
    out["stop_distance_50_m"] = Round(Vector3::Distance(from, run.position()), 2);
    out["stop_time_s"] = Round(run.time() - start, 2);
    return 0;
}

// A ramp rising along +z from the origin, and a car standing on it `along` metres up, facing uphill.
bool OnSlope(Run& run, float angle, float along, std::string& error) {
    content::BuildRamp({0, 0, 0}, {0, 0, 1}, angle, 80, 30);
    float a = angle * engine::Mathf::Deg2Rad;
    Vector3 at(0, std::sin(a) * along, std::cos(a) * along);
    return run.Spawn(at, Quaternion::AngleAxis(-angle, Vector3::right()), error);
}

int Park(const Options& o, json& out) {
    Run run(o);
    std::string error;
    if (!OnSlope(run, o.slope, 20, error)) return Usage(error);
    run.car().input.handbrake = 1;
    run.Seconds(1.5f);  // settle on the springs
    Vector3 from = run.position();
    run.Seconds(10);
    out["slope_deg"] = Round(o.slope, 1);
    out["drift_m"] = Round(Vector3::Distance(from, run.position()), 4);
    return 0;
}

// One climbing attempt: true when the car gets 20 m up the slope.
bool Climb(const Options& o, float angle, std::string& error) {
    Run run(o);
    if (!OnSlope(run, angle, 5, error)) return false;
    VehicleController& car = run.car();
    car.transmission.gearMultiplier *= content::TestCarLowRange(o.car);
    car.transmission.differential.type = engine::DifferentialType::Locking;
    for (engine::Axle& a : car.axles) {
        a.powerCoefficient = 1;
        a.differential.type = engine::DifferentialType::Locking;
    }
    car.input.handbrake = 1;
    Prepare(run);
    const float rad = angle * engine::Mathf::Deg2Rad;
    const Vector3 up(0, std::sin(rad), std::cos(rad));
    auto progress = [&] { return Vector3::Dot(run.position(), up); };
    const float start = progress();
    // Hill start: full throttle against the hand brake, released once the clutch has taken up.
    car.input.vertical = 1;
    const float released = run.time() + 2;
    float best = start, lastGain = released;
    while (true) {
        run.Step();
        if (car.input.handbrake > 0) {
            if (car.clutch.engagement() < 0.95f && run.time() < released) continue;
            car.input.handbrake = 0;
            lastGain = run.time();
        }
        float p = progress();
        if (p - start >= 20) return true;
        if (p > best + 0.05f) {
            best = p;
            lastGain = run.time();
        }
        bool upright = Vector3::Dot(car.transform()->up(), Vector3(0, std::cos(rad), -std::sin(rad))) > 0.5f;
        if (!upright || p < start - 3 || run.time() - lastGain > 6 || run.time() > 90) return false;
    }
}

int ClimbTest(const Options& o, json& out) {
    int best = 0;
    std::string error;
    for (int angle = 1; angle <= 80; ++angle) {
        if (!Climb(o, static_cast<float>(angle), error)) {
            if (!error.empty()) return Usage(error);
            break;
        }
        best = angle;
    }
    out["max_slope_deg"] = best;
    return 0;
}

// The lifted wheel's mean rpm over its partner's, and the two means.
struct DiffResult {
    double ratio = 0, lifted = 0, partner = 0;
};

bool Diff(const Options& o, engine::DifferentialType type, DiffResult& result, std::string& error) {
    Run run(o);
    if (!run.Spawn({0, 0, 0}, Quaternion::identity(), error)) return false;
    VehicleController& car = run.car();
    car.transmission.differential.type = type;
    for (engine::Axle& a : car.axles) {
        a.powerCoefficient = 1;
        a.differential.type = type;
    }
    engine::WheelController* lifted = car.axles.at(0).leftWheel.get();
    engine::WheelController* partner = car.axles.at(0).rightWheel.get();
    if (!lifted || !partner) {
        error = "the car's front axle needs two wheels";
        return false;
    }
    // Floor with a pit under the front-left wheel, long enough for the car to creep along it.
    Vector3 w = lifted->transform()->position();
    float x0 = w.x - 0.35f, x1 = w.x + 0.35f, z0 = w.z - 0.6f, z1 = w.z + 3.0f;
    content::BuildSlab(-50, x0, -50, 50);
    content::BuildSlab(x1, 50, -50, 50);
    content::BuildSlab(x0, x1, -50, z0);
    content::BuildSlab(x0, x1, z1, 50);
    Prepare(run);
    car.input.vertical = 0.5f;
    double sumLifted = 0, sumPartner = 0;
    int samples = 0;
    for (float t = 0; t < 3; t += kStep) {
        run.Step();
        if (lifted->isGrounded()) continue;
        sumLifted += std::fabs(lifted->rpm());
        sumPartner += std::fabs(partner->rpm());
        ++samples;
    }
    if (samples == 0) {
        error = "the front-left wheel never hung over the pit";
        return false;
    }
    result.lifted = sumLifted / samples;
    result.partner = sumPartner / samples;
    result.ratio = result.lifted / std::max(1.0, result.partner);
    return true;
}

int DiffTest(const Options& o, json& out) {
    DiffResult open, locked;
    std::string error;
    if (!Diff(o, engine::DifferentialType::Open, open, error) ||
        !Diff(o, engine::DifferentialType::Locking, locked, error))
        return Usage(error);
    out["open_ratio"] = Round(open.ratio, 2);
    out["locked_ratio"] = Round(locked.ratio, 2);
    out["open_rpm"] = {Round(open.lifted, 1), Round(open.partner, 1)};
    out["locked_rpm"] = {Round(locked.lifted, 1), Round(locked.partner, 1)};
    return 0;
}

int SimVehicle(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return Usage("missing value after " + a);
        const std::string& v = args[++i];
        if (a == "--car") {
            o.car = v;
        } else if (a == "--test") {
            o.test = v;
        } else if (a == "--slope") {
            char* end = nullptr;
            o.slope = std::strtof(v.c_str(), &end);
            if (end == v.c_str() || *end || !(o.slope > 0 && o.slope < 89))
                return Usage("--slope takes degrees in (0, 89)");
        } else if (a == "--surface") {
            if (!engine::ParsePreset(v.c_str(), o.surface)) return Usage("unknown surface \"" + v + "\"");
        } else {
            return Usage("unknown option " + a);
        }
    }
    if (o.test.empty()) return Usage("--test is required");
    engine::Debug::SetEcho(false);

    json out;
    out["car"] = o.car;
    out["test"] = o.test;
    out["surface"] = engine::PresetName(o.surface);
    int rc;
    if (o.test == "accel")
        rc = Accel(o, out);
    else if (o.test == "brake")
        rc = Brake(o, out);
    else if (o.test == "park")
        rc = Park(o, out);
    else if (o.test == "climb")
        rc = ClimbTest(o, out);
    else if (o.test == "diff")
        rc = DiffTest(o, out);
    else
        return Usage("unknown test \"" + o.test + "\"");
    if (rc != 0) return rc;
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

SimRegistrar reg("vehicle", &SimVehicle);

}  // namespace
}  // namespace app
