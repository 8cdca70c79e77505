// rutmark sim vehicle --car NAME --test accel|brake|park|climb|diff [--slope DEG] [--surface PRESET]
//                    [--range hi|lo] [--data-dir DIR]
// Runs one test of a car on the built-in test track, headless, and prints one JSON line. The car is
// driven as a player at a desktop drives it: through the map's driving controls (the input facade, the
// hand brake on the space bar, the range selector's buttons) and the car's own input part, with the gas
// and brake on the axis "Vertical" as a game controller (and the driving bot) gives them.
//   accel: high range, full throttle from rest for 60 s on level ground: t_0_50_s, t_0_100_s (null if
//          never), top_speed_kmh
//   brake: high range, up to 50 km/h, then full brake: stop_distance_50_m, stop_time_s
//   park:  the hand brake held on a slope (default 20°) for 10 s: drift_m; then let go for 5 s:
//          released_m, how far it rolls (a car held by something else than its brake shows there)
//   climb: low range (the range every map starts in), full throttle from a standstill on slopes of 5°,
//          10°, ... then degree by degree: max_slope_deg, the steepest slope climbed 20 m up
//   diff:  the front-left wheel over a pit, throttle 0.5 for 3 s, with open and with locked
//          differentials: open_ratio, locked_ratio (the lifted wheel's mean rpm over its partner's while
//          it hangs free; a partner that stands still counts as 1 rpm); with --data-dir also the car with
//          the drive and differential chosen for it in the garage: stored_differential, stored_ratio
// NAME is a car template ("CARS/" + NAME) or a built-in car, which gets the game's input part for the
// run; PRESET a friction preset name or number (default dry tarmac); --slope is the park test's slope;
// --range drives a test in the other range than its own. The line names the range it drove in.
// Without --data-dir the car is as built (a fresh store, removed afterwards); with it, the car reads
// that store as it does in a map: its bought upgrades, its tuning.
// Bad arguments (an unknown car among them): usage on stderr, exit 2. A car that does not drive as the
// test needs (no engine, controls that do not answer, no headway under full throttle): the reason on
// stderr, exit 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/Sim.h"
#include "app/StoreArgs.h"
#include "content/testtrack/TestTrack.h"
#include "content/ui/DrivingControls.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/CustomInput.h"
#include "game/controls/InputAPI.h"
#include "game/flow/CarHelper.h"
#include "game/vehicle/HILOSystem.h"

namespace app {
namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::VehicleController;
using nlohmann::json;

constexpr float kStep = 0.02f;

const char* kUsage =
    "usage: rutmark sim vehicle --car NAME --test accel|brake|park|climb|diff [--slope DEG] [--surface "
    "PRESET] [--range hi|lo] [--data-dir DIR]";

struct Options {
    std::string car = "Scout";
    std::string test;
    float slope = 20;
    // The range the test drives in: accel and brake default to high, the others to low (as every map
    // starts).
    std::optional<Vardo::GearStyle> range;
    engine::FrictionPreset surface = engine::FrictionPreset::DryTarmac;
    bool store = false;  // the player's store was given
};

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim vehicle: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

int Fault(const std::string& why) {
    std::fprintf(stderr, "rutmark sim vehicle: %s\n", why.c_str());
    return 1;
}

// Why a run could not be made (a bad argument) or did not go as a car should (a fault of the car).
struct Trouble {
    std::string usage, fault;
    bool any() const { return !usage.empty() || !fault.empty(); }
    int Report() const { return usage.empty() ? Fault(fault) : Usage(usage); }
};

// One run: a fresh headless engine with the driving controls, the track pieces and the car.
class Run {
  public:
    explicit Run(const Options& o) : options_(o), engine_(MakeOptions()) {
        content::DrivingHud(engine::CreateUIRoot());
        // The controls' first frame: the range selector starts in low range.
        Step();
    }
    ~Run() { engine::InputSystem::Current().ClearAxis("Vertical"); }

    bool Spawn(const Vector3& at, const Quaternion& rotation, std::string& error) {
        engine::GameObject* car = content::SpawnCar(options_.car, at, rotation, &error);
        if (!car) return false;
        vc_ = car->GetComponentInChildren<VehicleController>(true);
        if (!vc_) {
            error = "the car has no vehicle controller";
            return false;
        }
        // A built-in car is driven through the same input part as the game's cars.
        if (!vc_->GetComponent<CustomInput>()) vc_->gameObject()->AddComponent<CustomInput>();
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

    // The controls, as the player works them.
    void Pedal(float vertical) { engine::InputSystem::Current().SetAxis("Vertical", vertical); }
    // The hand brake as a desktop player works it (the driving keys hide the on-screen lever): the
    // space bar held, taken at the next frame.
    bool HandBrake(bool on) {
        if (!InputAPI::Instance) return false;
        if (on) engine::InputSystem::Current().KeyDown(engine::KeyCode::Space);
        else engine::InputSystem::Current().KeyUp(engine::KeyCode::Space);
        Step();
        return InputAPI::Instance->HandBrake() == on;
    }
    // The test's range, through the selector's buttons.
    bool Range() {
        HILOSystem* hilo = HILOSystem::Instance.get();
        Vardo::GearStyle want = options_.range.value_or(Vardo::GearStyle::LO);
        if (!hilo || !hilo->HILabel || !hilo->LOLabel) return false;
        if (hilo->GearStyle == want) return true;
        engine::UILabel* button = want == Vardo::GearStyle::HI ? hilo->HILabel.get() : hilo->LOLabel.get();
        return engine::UICamera::Tap(button->gameObject()) && hilo->GearStyle == want;
    }

    // Until the car has started its engine (its input part does that two seconds after it appears)
    // and settled on its springs. False when the engine never runs.
    bool Ready() {
        for (float t = 0; t < 5 && !vc_->engine.isRunning(); t += kStep) Step();
        Seconds(1);
        return vc_->engine.isRunning();
    }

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

// A car on level ground, engine running, in the test's range.
bool OnTheFlat(Run& run, float length, Trouble& trouble) {
    content::BuildSlab(-200, 200, -200, length);
    if (!run.Spawn({0, 0, 0}, Quaternion::identity(), trouble.usage)) return false;
    if (!run.Range())
        trouble.fault = "the range selector does not answer";
    else if (!run.Ready())
        trouble.fault = "the car's engine does not start";
    return !trouble.any();
}

int Accel(const Options& o, json& out) {
    Run run(o);
    Trouble trouble;
    if (!OnTheFlat(run, 3200, trouble)) return trouble.Report();
    run.Pedal(1);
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
    if (top < 1) return Fault("the car does not move under full throttle");
    return 0;
}

int Brake(const Options& o, json& out) {
    Run run(o);
    Trouble trouble;
    if (!OnTheFlat(run, 2000, trouble)) return trouble.Report();
    run.Pedal(1);
    double start = run.time();
    while (run.kmh() < 50) {
        if (run.time() - start > 60) return Fault("the car never reaches 50 km/h on this surface");
        run.Step();
    }
    Vector3 from = run.position();
    run.Pedal(-1);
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
    if (!run.Range()) return Fault("the range selector does not answer");
    if (!run.HandBrake(true)) return Fault("the hand brake does not come on");
    if (!run.Ready()) return Fault("the car's engine does not start");
    Vector3 from = run.position();
    run.Seconds(10);
    Vector3 held = run.position();
    if (!run.HandBrake(false)) return Fault("the hand brake does not let go");
    run.Seconds(5);
    out["slope_deg"] = Round(o.slope, 1);
    out["drift_m"] = Round(Vector3::Distance(from, held), 4);
    out["released_m"] = Round(Vector3::Distance(held, run.position()), 2);
    return 0;
}

// One climbing attempt in low range: true when the car gets 20 m up the slope.
bool Climb(const Options& o, float angle, Trouble& trouble) {
    Run run(o);
    if (!OnSlope(run, angle, 10, trouble.usage)) return false;
    if (!run.Range())
        trouble.fault = "the range selector does not answer";
    else if (!run.HandBrake(true))
        trouble.fault = "the hand brake does not come on";
    else if (!run.Ready())
        trouble.fault = "the car's engine does not start";
    if (trouble.any()) return false;
    VehicleController& car = run.car();
    const float rad = angle * engine::Mathf::Deg2Rad;
    const Vector3 up(0, std::sin(rad), std::cos(rad));
    auto progress = [&] { return Vector3::Dot(run.position(), up); };
    const float start = progress();
    // Hill start: the hand brake let go and full throttle at once (the controls give no throttle against the
    // hand brake), so the car rolls back until the clutch takes up.
    run.HandBrake(false);
    run.Pedal(1);
    float best = start, lastGain = run.time();
    while (true) {
        run.Step();
        float p = progress();
        if (p - start >= 20) return true;
        if (p > best + 0.05f) {
            best = p;
            lastGain = run.time();
        }
        bool upright = Vector3::Dot(car.transform()->up(), Vector3(0, std::cos(rad), -std::sin(rad))) > 0.5f;
        if (!upright || p < start - 8 || run.time() - lastGain > 6 || run.time() > 90) return false;
    }
}

int ClimbTest(const Options& o, json& out) {
    // Up in steps of 5° to the first slope it fails, then degree by degree above the last it climbed.
    int best = 0;
    Trouble trouble;
    auto climbs = [&](int angle) {
        bool ok = Climb(o, static_cast<float>(angle), trouble);
        if (ok) best = std::max(best, angle);
        return ok;
    };
    int failed = 5;
    while (failed <= 80 && climbs(failed)) failed += 5;
    for (int angle = failed - 4; angle < failed && !trouble.any(); ++angle)
        if (!climbs(angle)) break;
    if (trouble.any()) return trouble.Report();
    out["max_slope_deg"] = best;
    return 0;
}

// The lifted wheel's mean rpm over its partner's, and the two means.
struct DiffResult {
    double ratio = 0, lifted = 0, partner = 0;
    bool locked = false;  // the front differential as it drove
};

// With a type the differentials are set to it; without one the car gets the drive and differential
// chosen for it in the garage, as a map's drive settings give them.
bool Diff(const Options& o, std::optional<engine::DifferentialType> type, DiffResult& result, Trouble& trouble) {
    Run run(o);
    if (!type) engine::GameObject::Create("CarHelper")->AddComponent<CarHelper>();
    if (!run.Spawn({0, 0, 0}, Quaternion::identity(), trouble.usage)) return false;
    VehicleController& car = run.car();
    if (type) {
        car.transmission.differential.type = *type;
        for (engine::Axle& a : car.axles) {
            a.powerCoefficient = 1;
            a.differential.type = *type;
        }
    }
    engine::WheelController* lifted = car.axles.at(0).leftWheel.get();
    engine::WheelController* partner = car.axles.at(0).rightWheel.get();
    if (!lifted || !partner) {
        trouble.usage = "the car's front axle needs two wheels";
        return false;
    }
    // Floor with a pit under the front-left wheel, long enough for the car to creep along it.
    Vector3 w = lifted->transform()->position();
    float x0 = w.x - 0.35f, x1 = w.x + 0.35f, z0 = w.z - 0.6f, z1 = w.z + 3.0f;
    content::BuildSlab(-50, x0, -50, 50);
    content::BuildSlab(x1, 50, -50, 50);
    content::BuildSlab(x0, x1, -50, z0);
    content::BuildSlab(x0, x1, z1, 50);
    if (!run.Range())
        trouble.fault = "the range selector does not answer";
    else if (!run.Ready())
        trouble.fault = "the car's engine does not start";
    if (trouble.any()) return false;
    run.Pedal(0.5f);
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
        trouble.fault = "the front-left wheel never hung over the pit";
        return false;
    }
    result.locked = car.axles.at(0).differential.type == engine::DifferentialType::Locking;
    result.lifted = sumLifted / samples;
    result.partner = sumPartner / samples;
    result.ratio = result.lifted / std::max(1.0, result.partner);
    return true;
}

int DiffTest(const Options& o, json& out) {
    DiffResult open, locked;
    Trouble trouble;
    if (!Diff(o, engine::DifferentialType::Open, open, trouble) ||
        !Diff(o, engine::DifferentialType::Locking, locked, trouble))
        return trouble.Report();
    out["open_ratio"] = Round(open.ratio, 2);
    out["locked_ratio"] = Round(locked.ratio, 2);
    out["open_rpm"] = {Round(open.lifted, 1), Round(open.partner, 1)};
    out["locked_rpm"] = {Round(locked.lifted, 1), Round(locked.partner, 1)};
    if (o.store) {
        DiffResult stored;
        if (!Diff(o, std::nullopt, stored, trouble)) return trouble.Report();
        out["stored_differential"] = stored.locked ? "LOCK" : "OPEN";
        out["stored_ratio"] = Round(stored.ratio, 2);
    }
    return 0;
}

int SimVehicle(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    std::string dataDir, why;
    const bool ownStore = std::find(args.begin(), args.end(), "--data-dir") != args.end();
    if (!TakeDataDir(args, dataDir, why)) return Usage(why);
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
        } else if (a == "--range") {
            if (v != "hi" && v != "lo") return Usage("--range is hi or lo");
            o.range = v == "hi" ? Vardo::GearStyle::HI : Vardo::GearStyle::LO;
        } else if (a == "--surface") {
            if (!engine::ParsePreset(v.c_str(), o.surface)) return Usage("unknown surface \"" + v + "\"");
        } else {
            return Usage("unknown option " + a);
        }
    }
    if (o.test.empty()) return Usage("--test is required");
    o.store = ownStore;
    engine::Debug::SetEcho(false);
    // The controls and the car read the player's store; without one the run gets a store of its own.
    ScratchPrefs prefs;
    if (ownStore ? !OpenGameData(dataDir) : !prefs.Open("vehicle")) return 2;

    if (!o.range)
        o.range = o.test == "accel" || o.test == "brake" ? Vardo::GearStyle::HI : Vardo::GearStyle::LO;

    json out;
    out["car"] = o.car;
    out["test"] = o.test;
    out["surface"] = engine::PresetName(o.surface);
    out["range"] = *o.range == Vardo::GearStyle::HI ? "hi" : "lo";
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
