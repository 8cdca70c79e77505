// rutmark sim water [--car NAME] [--seed N]
// Puts a car, fully muddy, on Map_02's east bank facing the river, and drives it at full throttle in
// high range into the water and across, headless, through the game's input path (the axis "Vertical"
// as a controller gives it, steering on "Horizontal" to hold the heading, the range selector's button).
// Prints one JSON line:
//   {"speed_bank_kmh": V, "speed_water_min_kmh": W, "wheel_surface_in_water": "Water", "dirt_before": 1,
//    "dirt_after": D, "ripple_energy": E}
// speed_bank_kmh is the speed as the car's probe reaches the water, speed_water_min_kmh the lowest
// speed while the ground detection holds the car in water, wheel_surface_in_water the surface record
// its grounded wheels used there, dirt the body's mud intensity (0..1) before and after, and
// ripple_energy the summed height magnitude of the ripple texture within 6 m of where the car went in,
// half a second after. Exit 1 when the car never reached the water, 2 on bad arguments.
#include <algorithm>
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
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/data/DB.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/WaterSimulation.h"
#include "game/vehicle/HILOSystem.h"

namespace app {
namespace {

using engine::Vector3;

const char* kUsage = "usage: rutmark sim water [--car NAME] [--seed N]";
const std::string kMap = "Map_02";

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim water: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

// The river surface under a point, or none.
WaterSimulation_V3* SurfaceAt(engine::Engine& e, const Vector3& p) {
    for (WaterSimulation_V3* w : e.FindObjectsOfType<WaterSimulation_V3>()) {
        Vector3 c = w->transform()->position();
        engine::Vector2 s = water::BoxWorldSize(*w);
        if (std::fabs(p.x - c.x) <= s.x / 2 && std::fabs(p.z - c.z) <= s.y / 2) return w;
    }
    return nullptr;
}

// Summed |height| of a surface's ripples within radius metres of a world point.
double RippleEnergy(const WaterSimulation_V3& w, const Vector3& at, float radius) {
    if (!w.texture || !w.texture->IsCreated()) return 0;
    const engine::UpdatableTexture& t = *w.texture;
    engine::Vector2 size = water::BoxWorldSize(w);
    engine::Vector2 uv = water::TextureCoordinates(at, w.transform()->position(), size);
    // Brushes land at (1 - u, v).
    float cu = 1 - uv.x, cv = uv.y;
    double sum = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            float dx = ((float(x) + 0.5f) / float(t.width()) - cu) * size.x;
            float dz = ((float(y) + 0.5f) / float(t.height()) - cv) * size.y;
            if (dx * dx + dz * dz <= radius * radius) sum += std::fabs(t.GetPixel(x, y).r);
        }
    return sum;
}

int SimWater(const std::vector<std::string>& args) {
    std::string car;
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool more = i + 1 < args.size();
        if (a == "--car") {
            if (!more || args[i + 1].empty()) return Usage("--car needs a car name");
            car = args[++i];
        } else if (a == "--seed") {
            if (!more || !ParseSeed(args[++i], seed)) return Usage("--seed needs a whole number, 0 to 4294967295");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    content::RegisterContent();
    if (std::string unknown = UnknownCar(car); !unknown.empty()) return Usage(unknown);
    auto map = content::Maps().find(kMap);
    if (map == content::Maps().end() || !map->second.river) {
        std::fprintf(stderr, "rutmark sim water: %s has no river\n", kMap.c_str());
        return 1;
    }
    ScratchPrefs prefs;
    if (!prefs.Open("water")) return 2;
    if (!car.empty()) DB::SetSelectedCar(car);

    const content::MapGround ground(map->second);
    const float z = map->second.spawnZ;
    const float river = ground.RiverX(z);
    const float reach = map->second.river->width / 2 + map->second.river->bank;
    nlohmann::ordered_json out;
    bool reached = false;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.frameTime = 1.0 / 60;
        eo.seed = seed;
        engine::Engine e(eo);
        int sink = ProblemsToStderr();
        e.LoadSceneAsync(kMap, true);
        engine::InputSystem& in = engine::InputSystem::Current();
        // The car arrives, is announced and the ground detection takes it a second later.
        while (e.clock.time < 30 && !(GroundDetected::Instance && GroundDetected::Instance->start)) e.Frame();
        engine::GameObject* root = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
        engine::VehicleController* vc = root ? root->GetComponentInChildren<engine::VehicleController>(true) : nullptr;
        DirtyMaterials* dirt = root ? root->GetComponentInChildren<DirtyMaterials>(true) : nullptr;
        if (!vc || !dirt || !GroundDetected::Instance || !GroundDetected::Instance->start) {
            std::fprintf(stderr, "rutmark sim water: the car did not arrive on %s\n", kMap.c_str());
            engine::Debug::RemoveSink(sink);
            return 1;
        }
        // On the bank, 40 m east of the river's middle, facing west.
        const float startX = river + reach + 25;
        Vector3 at{startX, ground.Height(startX, z) + 1.0f, z};
        engine::Quaternion west = engine::Quaternion::Euler({0, -90, 0});
        vc->transform()->SetPositionAndRotation(at, west);
        if (auto* body = vc->GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(Vector3::zero());
            body->SetAngularVelocity(Vector3::zero());
        }
        dirt->dirtIntensity = 1;
        for (int i = 0; i < 60; ++i) e.Frame();
        // High range, through the selector's button.
        if (HILOSystem* hilo = HILOSystem::Instance.get(); hilo && hilo->HILabel && hilo->GearStyle != Vardo::GearStyle::HI)
            engine::UICamera::Tap(hilo->HILabel->gameObject());
        const double dirtBefore = dirt->dirtIntensity;

        double bankKmh = 0, waterMin = 1e9, energy = 0;
        std::string surface;
        Vector3 entry;
        WaterSimulation_V3* entered = nullptr;
        double enteredAt = -1;
        const double t0 = e.clock.time;
        while (e.clock.time - t0 < 40) {
            Vector3 p = vc->transform()->position();
            if (p.x < river - reach - 12) break;
            // Hold the heading west.
            float heading = vc->transform()->eulerAngles().y;
            float error = std::remainder(270.0f - heading, 360.0f);
            in.SetAxis("Horizontal", std::clamp(error / 20.0f, -1.0f, 1.0f));
            in.SetAxis("Vertical", 1);
            e.Frame();
            float kmh = vc->speedKmh();
            bool inWater = GroundDetected::Instance->water;
            if (!reached && WaterSimulation_V3::ActiveCount() > 0) {
                reached = true;
                bankKmh = kmh;
            }
            if (!entered && inWater) {
                entry = vc->transform()->position();
                entered = SurfaceAt(e, entry);
                enteredAt = e.clock.time;
            }
            if (entered && enteredAt >= 0 && e.clock.time - enteredAt >= 0.5) {
                energy = RippleEnergy(*entered, entry, 6);
                enteredAt = -1;
            }
            if (inWater) {
                waterMin = std::min(waterMin, double(kmh));
                const GroundDetected& g = *GroundDetected::Instance;
                for (std::size_t w = 0; w < g.WCs.size() && w < g.wheelLastGround.size(); ++w)
                    if (g.WCs[w] && g.WCs[w]->isGrounded() && g.wheelLastGround[w] >= 0)
                        surface = g.grounds[std::size_t(g.wheelLastGround[w])].name;
            }
        }
        in.ClearAxis("Vertical");
        in.ClearAxis("Horizontal");
        auto round = [](double v, int digits) {
            double k = std::pow(10.0, digits);
            return std::round(v * k) / k;
        };
        out = {{"speed_bank_kmh", round(bankKmh, 2)},
               {"speed_water_min_kmh", waterMin < 1e8 ? nlohmann::ordered_json(round(waterMin, 2)) : nullptr},
               {"wheel_surface_in_water", surface.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(surface)},
               {"dirt_before", round(dirtBefore, 4)},
               {"dirt_after", round(dirt->dirtIntensity, 4)},
               {"ripple_energy", round(energy, 3)}};
        e.Quit();
        engine::Debug::RemoveSink(sink);
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    if (!reached) std::fprintf(stderr, "rutmark sim water: the car never reached the water\n");
    return reached ? 0 : 1;
}

SimRegistrar reg("water", &SimWater);

}  // namespace
}  // namespace app
