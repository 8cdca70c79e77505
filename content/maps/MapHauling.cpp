#include "content/maps/MapHauling.h"

#include "content/Content.h"
#include "content/maps/MapProps.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/vehicle/GasStation.h"

namespace content {

namespace {

using engine::DataValue;
using namespace engine;
using namespace props;

HaulPoint ReadPoint(const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object with at [x, z] and heading");
    auto at = j.Get("at").AsNumbers(2, 0, 1e5f);
    return {at[0], at[1], j.Number("heading", -360, 360)};
}

std::vector<HaulPoint> Points(const DataValue& j, const char* key) {
    std::vector<HaulPoint> out;
    if (auto list = j.Find(key))
        for (const DataValue& p : list->Items(0, 100)) out.push_back(ReadPoint(p));
    return out;
}

void CheckOnMap(const DataValue& j, const std::vector<HaulPoint>& points, float size) {
    for (const HaulPoint& p : points)
        if (p.x > size || p.z > size)
            j.Fail("has a point outside the map (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.z)) + ")");
}

const Color kConcrete{0.62f, 0.62f, 0.6f, 1}, kPumpRed{0.8f, 0.12f, 0.1f, 1}, kCanopy{0.95f, 0.95f, 0.93f, 1},
    kStripe{0.98f, 0.72f, 0.1f, 1}, kSteel{0.3f, 0.31f, 0.33f, 1};

class Places {
  public:
    explicit Places(const MapFigures& f) : ground_(f) {}

    GameObject* Place(GameObject* parent, const std::string& name, const HaulPoint& p) const {
        GameObject* g = Child(parent, name);
        g->transform()->SetPositionAndRotation({p.x, ground_.Height(p.x, p.z), p.z},
                                               Quaternion::Euler({0, p.heading, 0}));
        return g;
    }

    // A forecourt with two pumps under a canopy; driving onto it is what the station hears.
    void FuelStation(GameObject* parent, const std::string& name, const HaulPoint& p) const {
        GameObject* station = Place(parent, name, p);
        Block(station, "Forecourt", Paint("HaulConcrete", kConcrete), {0, -0.2f, 0}, {10, 0.5f, 8});
        for (float side : {-1.5f, 1.5f}) {
            const std::string n = side < 0 ? "Left" : "Right";
            Block(station, "Pump" + n, Paint("HaulPump", kPumpRed), {side, 0.85f, 0}, {0.7f, 1.6f, 0.45f});
            Block(station, "PumpTop" + n, Paint("HaulCanopy", kCanopy), {side, 1.72f, 0}, {0.74f, 0.16f, 0.5f});
        }
        for (float x : {-4.4f, 4.4f})
            for (float z : {-3.0f, 3.0f})
                Block(station, "Post", Paint("HaulSteel", kSteel), {x, 2.25f, z}, {0.25f, 4.5f, 0.25f})
                    ->AddComponent<BoxCollider>();
        Block(station, "Canopy", Paint("HaulCanopy", kCanopy), {0, 4.6f, 0}, {10, 0.35f, 7});
        Block(station, "CanopyStripe", Paint("HaulStripe", kStripe), {0, 4.6f, 0}, {10.1f, 0.18f, 7.1f});
        auto* box = station->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetCenter({0, 1.5f, 0});
        box->SetSize({9, 3, 7});
        station->AddComponent<GasStation>();
    }

  private:
    MapGround ground_;
};

}  // namespace

std::map<std::string, MapHaulingFigures> ParseMapHauling(const std::string& text, const std::string& source,
                                                         std::vector<std::string>& errors) {
    std::map<std::string, MapHaulingFigures> maps;
    CollectDataErrors(errors, [&] {
        const DataFile file = DataFile::Parse(text, source);
        for (const auto& [name, j] : file.root().Members()) {
            if (name.empty() || name[0] == '_') continue;
            CollectDataErrors(errors, [&] {
                if (!j.IsObject()) j.Expected("an object with the map's places");
                MapHaulingFigures m;
                m.fuelStations = Points(j, "fuelStations");
                const auto& all = Maps();
                if (auto map = all.find(name); map != all.end()) CheckOnMap(j, m.fuelStations, map->second.size());
                maps.emplace(name, std::move(m));
            });
        }
    });
    return maps;
}

const MapHaulingFigures* MapHaulingOf(const std::string& map) {
    static const std::map<std::string, MapHaulingFigures> all = [] {
        const std::string path = ContentDir() + "/maps/hauling.json";
        std::vector<std::string> errors;
        std::map<std::string, MapHaulingFigures> m;
        if (auto text = ReadTextFile(path))
            m = ParseMapHauling(*text, path, errors);
        else
            errors.push_back(DataError(path, "", "cannot be read").what());
        for (auto& e : errors) Debug::LogError(e);
        return m;
    }();
    auto it = all.find(map);
    return it == all.end() ? nullptr : &it->second;
}

void FitMapHauling(const MapFigures& figures) {
    const MapHaulingFigures* h = MapHaulingOf(figures.name);
    if (!h) return;
    const Places places(figures);
    GameObject* fuel = GameObject::Create("FuelStations");
    for (std::size_t i = 0; i < h->fuelStations.size(); ++i)
        places.FuelStation(fuel, "FuelStation" + std::to_string(i + 1), h->fuelStations[i]);
}

}  // namespace content
