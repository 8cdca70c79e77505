/*
 * Reads the hauling places of the maps from JSON and builds them into the scene: fuel stations,
 * delivery yards, trailers and winch anchors. Text goes through the Read functions into plain
 * figures, grouped by map name, and a map enters the result only once its figures have been read
 * and checked. FitMapHauling then looks up the figures of one map and hands them to Places, which
 * sets each object on that map's ground and adds its shapes, colliders and game components. The
 * builders lean on the limits the readers enforce, such as a trailer having at least one cargo, so
 * the two halves must change together.
 */
#include "content/maps/MapHauling.h"

#include "content/Content.h"
#include "content/maps/MapProps.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/BotApproach.h"
#include "game/garage/LevelSystem.h"
#include "game/hauling/Crane.h"
#include "game/hauling/TrailerStation.h"
#include "game/hauling/TrailerV2.h"
#include "game/vehicle/GasStation.h"

namespace content {

namespace {

using engine::DataValue;
using namespace engine;
using namespace props;

// Both coordinates must lie between 0 and 100000, so negative places are refused here and
// CheckOnMap has only the upper edge left to test. The heading is in degrees and must be given,
// unlike in ReadAt.
HaulPoint ReadPoint(const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object with at [x, z] and heading");
    auto at = j.Get("at").AsNumbers(2, 0, 1e5f);
    return {at[0], at[1], j.Number("heading", -360, 360)};
}

// A missing key gives an empty list and no error, so a map may leave the whole group out. More
// than 100 entries are refused.
std::vector<HaulPoint> Points(const DataValue& j, const char* key) {
    std::vector<HaulPoint> out;
    if (auto list = j.Find(key))
        for (const DataValue& p : list->Items(0, 100)) out.push_back(ReadPoint(p));
    return out;
}

// For places where the direction may not matter, such as a rock: the heading falls back to 0 when
// it is left out. It reads from the object that holds the other figures too, so it leaves the
// check for an object to its callers.
HaulPoint ReadAt(const DataValue& j) {
    auto at = j.Get("at").AsNumbers(2, 0, 1e5f);
    return {at[0], at[1], j.Number("heading", -360, 360, 0)};
}

// Choice gives an index into these lists, so the figures hold exactly one of these spellings. The
// builders compare against the same words and give the last kind, Barrels or rock, the final else
// branch; a kind added here without its own branch would be built as that one.
const std::vector<std::string> kCargoKinds{"Logs", "Crates", "Gravel", "Barrels"};
const std::vector<std::string> kAnchorKinds{"tree", "post", "rock"};

TrailerStationFigures ReadStation(const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object of the station's figures");
    TrailerStationFigures t;
    t.name = j.Text("name");
    t.at = ReadAt(j);
    // Without an award the id stays empty, and that empty id is what later tells Station to add no
    // LevelUP component.
    if (auto award = j.Find("levelUp")) {
        t.levelUpValue = award->Number("value", 0, 10);
        t.levelUpId = award->Text("id");
    }
    if (auto list = j.Find("approach"))
        for (const DataValue& p : list->Items(0, 100)) {
            auto xz = p.AsNumbers(2, 0, 1e5f);
            // Approach points carry no direction; the 0 only fills the heading, which At ignores
            // when it turns them into waypoints.
            t.approach.push_back({xz[0], xz[1], 0});
        }
    return t;
}

TrailerFigures ReadTrailer(const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object of the trailer's figures");
    TrailerFigures t;
    t.at = ReadAt(j);
    // At least one cargo is required because Trailer takes the body's mass and the spring strength
    // from the first entry. The lower mass limit of 50 also keeps that spring strength above zero.
    for (const DataValue& c : j.Get("cargo").Items(1, 20)) {
        if (!c.IsObject()) c.Expected("an object with the cargo's kind, mass and drag");
        t.cargo.push_back({kCargoKinds[c.Choice("kind", kCargoKinds)], c.Integer("mass", 50, 20000), c.Number("drag", 0, 5)});
    }
    return t;
}

// A point exactly on the edge passes. On a map of size 2000, x = 2100.7 with z = 40 fails and is
// reported as (2100, 40), since the message cuts off the fractions.
void CheckOnMap(const DataValue& j, const std::vector<HaulPoint>& points, float size) {
    for (const HaulPoint& p : points)
        if (p.x > size || p.z > size)
            j.Fail("has a point outside the map (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.z)) + ")");
}

// Each colour is used below under a material name of its own, for example HaulSteel with kSteel in
// the fuel station, the yard and the trailer. Keep such pairs together when adding parts, so that
// one name does not stand for two colours.
const Color kYard{0.15f, 0.45f, 0.95f, 1}, kTrailer{0.2f, 0.36f, 0.24f, 1}, kTyre{0.07f, 0.07f, 0.08f, 1},
    kBark{0.36f, 0.24f, 0.14f, 1}, kLeaves{0.16f, 0.38f, 0.14f, 1}, kPost{0.55f, 0.42f, 0.26f, 1},
    kRock{0.45f, 0.44f, 0.42f, 1}, kCrate{0.66f, 0.5f, 0.3f, 1}, kGravel{0.5f, 0.48f, 0.44f, 1},
    kBarrel{0.15f, 0.3f, 0.6f, 1};
const Color kConcrete{0.62f, 0.62f, 0.6f, 1}, kPumpRed{0.8f, 0.12f, 0.1f, 1}, kCanopy{0.95f, 0.95f, 0.93f, 1},
    kStripe{0.98f, 0.72f, 0.1f, 1}, kSteel{0.3f, 0.31f, 0.33f, 1};

class Places {
  public:
    explicit Places(const MapFigures& f) : ground_(f) {}

    // The height comes from the map's ground at the point, and the pose is set in world space.
    // Parts added under the returned object are then measured from ground level and turn with the
    // heading.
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
        // Five centimetres wider than the canopy on each side and about half as thick, so it shows
        // as a band around the canopy's edge and stays hidden inside it elsewhere.
        Block(station, "CanopyStripe", Paint("HaulStripe", kStripe), {0, 4.6f, 0}, {10.1f, 0.18f, 7.1f});
        auto* box = station->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        // Centre 1.5 and height 3 make the trigger reach from the ground to 3 m, under the canopy.
        // It ends half a metre inside the forecourt's edges, so a vehicle has to be properly on
        // the slab.
        box->SetCenter({0, 1.5f, 0});
        box->SetSize({9, 3, 7});
        station->AddComponent<GasStation>();
    }

    // A delivery yard: a pad with a blue beam and flag, seen from afar while it is a trailer's target.
    void Station(GameObject* list, const TrailerStationFigures& t) const {
        GameObject* station = Place(list, t.name, t.at);
        Shape(station, "Pad", Frustum(5.2f, 5.0f, 0.08f, 28), Paint("HaulYard", kYard), {0, 0.02f, 0}, Vector3::one());
        Shape(station, "Rim", Frustum(5.6f, 5.4f, 0.05f, 28), Paint("HaulCanopy", kCanopy), {}, Vector3::one());
        // The beam uses the yard's blue at 0.2 alpha with an additive material, under its own name
        // because the pad's HaulYard material is a solid one.
        Shape(station, "Beam", Frustum(4.8f, 4.4f, 14, 28), Paint("HaulBeam", Color(kYard.r, kYard.g, kYard.b, 0.2f), MaterialKind::Additive),
              {0, 0.1f, 0}, Vector3::one());
        Block(station, "Pole", Paint("HaulSteel", kSteel), {5.4f, 3, 0}, {0.18f, 6, 0.18f});
        Block(station, "Flag", Paint("HaulYard", kYard), {6.4f, 5.3f, 0}, {1.9f, 1.2f, 0.05f});
        auto* box = station->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetCenter({0, 2, 0});
        box->SetSize({9, 4, 9});
        station->AddComponent<TrailerStation>();
        if (!t.levelUpId.empty()) {
            auto* award = station->AddComponent<LevelUP>();
            award->_LevelUpVal = t.levelUpValue;
            award->_UpGuidID = t.levelUpId;
        }
        auto* approach = station->AddComponent<BotApproach>();
        // Waypoints are world positions at ground height, kept in the order of the data, and do
        // not turn with the station's heading.
        for (const HaulPoint& p : t.approach) approach->waypoints.push_back(At(p));
        // Yards start switched off, beam and trigger included, and need to be activated before
        // they can be seen or reached. This comes last, once the components and their figures are
        // in place.
        station->SetActive(false);
    }

    // A one-axle trailer: a bed on two wheels, a drawbar with its coupling ("Trailer") at the front,
    // one cargo object per cargo type.
    void Trailer(GameObject* parent, const std::string& name, const TrailerFigures& t) const {
        GameObject* root = Place(parent, name, t.at);
        root->transform()->SetPosition(root->transform()->position() + Vector3{0, 0.05f, 0});
        auto* body = root->AddComponent<Rigidbody>();
        body->SetMass(float(t.cargo.front().mass));
        body->SetIsKinematic(true);  // parked trailers stand frozen until coupled
        // The centre of mass lies at z 0.25 while the wheels stand at z -0.2. The load therefore
        // sits 0.45 m ahead of the axle and presses the drawbar down instead of tipping the
        // trailer onto its tail.
        body->SetCenterOfMass({0, 0.7f, 0.25f});
        auto* bed = root->AddComponent<BoxCollider>();
        bed->SetCenter({0, 0.85f, 0});
        bed->SetSize({1.7f, 0.5f, 2.8f});
        Block(root, "Bed", Paint("HaulTrailer", kTrailer), {0, 0.8f, 0}, {1.7f, 0.16f, 2.8f});
        for (float side : {-1.0f, 1.0f})
            Block(root, side < 0 ? "SideLeft" : "SideRight", Paint("HaulTrailer", kTrailer), {side * 0.82f, 1.05f, 0}, {0.06f, 0.4f, 2.8f});
        Block(root, "Front", Paint("HaulTrailer", kTrailer), {0, 1.05f, 1.37f}, {1.7f, 0.4f, 0.06f});
        Block(root, "Tail", Paint("HaulTrailer", kTrailer), {0, 1.05f, -1.37f}, {1.7f, 0.4f, 0.06f});
        Block(root, "Drawbar", Paint("HaulSteel", kSteel), {0, 0.55f, 1.95f}, {0.14f, 0.12f, 1.3f}, {-8, 0, 0});
        GameObject* coupling = Child(root, "Coupling");
        coupling->tag = "Trailer";
        // The drawbar runs from about z 1.3 to 2.6, so the coupling at 2.65 sits on its tip. The
        // tag, the collider and TrailerCoupling are on this child and not on the trailer's root.
        coupling->transform()->SetLocalPosition({0, kCouplingHeight, 2.65f});
        coupling->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
        coupling->AddComponent<TrailerCoupling>();
        Block(coupling, "Eye", Paint("HaulSteel", kSteel), {}, {0.22f, 0.14f, 0.3f});

        auto* vc = root->AddComponent<VehicleController>();
        Axle axle;
        // With all four coefficients at zero the axle neither drives, steers nor brakes, so the
        // trailer only rolls behind whatever pulls it.
        axle.powerCoefficient = 0;
        axle.steerCoefficient = 0;
        axle.handbrakeCoefficient = 0;
        axle.brakeCoefficient = 0;
        const float radius = 0.34f, travel = 0.2f, sag = 0.06f;
        // Stiffness at which half the weight presses one spring in by sag. A first cargo of 600
        // gives 600 * 9.81 / 2 / 0.06 = 49050 N/m, and the maximum force below becomes 49050 * 0.2
        // * 2.5 = 24525 N. A heavier first cargo thus gets stiffer springs along with the heavier
        // body.
        const float spring = float(t.cargo.front().mass) * 9.81f / 2 / sag;
        for (float side : {-1.0f, 1.0f}) {
            GameObject* w = Child(root, side < 0 ? "WheelLeft" : "WheelRight");
            // The mount is at 0.34 + 0.2 - 0.06 = 0.48 and the visual hangs 0.14 below it, which
            // puts the wheel's centre at 0.34, one radius above the root's origin. Change radius,
            // travel or sag through the constants so that both lines follow.
            w->transform()->SetLocalPosition({side * 1.0f, radius + travel - sag, -0.2f});
            auto* wc = w->AddComponent<WheelController>();
            wc->radius = radius;
            wc->tyreWidth = 0.18f;
            wc->mass = 15;
            wc->spring.maxLength = travel;
            wc->spring.maxForce = spring * travel * 2.5f;
            wc->damper.bumpRate = 2500;
            wc->damper.reboundRate = 3500;
            GameObject* visual = Child(w, "Wheel");
            visual->transform()->SetLocalPosition({0, -(travel - sag), 0});
            Shape(visual, "Tyre", Frustum(radius, radius, 0.2f, 16), Paint("HaulTyre", kTyre), {-0.1f, 0, 0}, Vector3::one(), {0, 0, 90});
            (side < 0 ? axle.leftWheel : axle.rightWheel) = wc;
        }
        // The axle is copied into the list, so both wheels must be assigned before this line.
        vc->axles.push_back(axle);

        auto* trailer = root->AddComponent<TrailerV2>();
        trailer->rigibody = body;
        // Each cargo entry gets its own object under the root, stored with its mass and drag in
        // the order of the data. The first entry is the one the body and springs were set up for.
        for (const CargoFigures& c : t.cargo) trailer->cargos.push_back({Cargo(root, c.kind), c.mass, c.drag});
    }

    // A tree, a post or a rock a winch can hook: a solid part, the hook point ("CranePoint") a metre up,
    // and the reach around it that a winch leaves.
    void Anchor(GameObject* parent, const std::string& name, const AnchorFigures& a, const Template* marker) const {
        GameObject* root = Place(parent, name, a.at);
        if (a.kind == "tree") {
            Shape(root, "Trunk", Frustum(0.28f, 0.2f, 3.2f, 10), Paint("HaulBark", kBark), {}, Vector3::one());
            Shape(root, "Crown", Frustum(1.8f, 0.1f, 4.2f, 12), Paint("HaulLeaves", kLeaves), {0, 2.2f, 0}, Vector3::one());
            // The capsule covers the trunk from the ground to its top at 3.2 m. The crown, which
            // begins at 2.2 m, gets no collider of its own here.
            auto* c = root->AddComponent<CapsuleCollider>();
            c->SetRadius(0.3f);
            c->SetHeight(3.2f);
            c->SetCenter({0, 1.6f, 0});
        } else if (a.kind == "post") {
            Block(root, "Post", Paint("HaulPost", kPost), {0, 0.75f, 0}, {0.25f, 1.5f, 0.25f})->AddComponent<BoxCollider>();
            Block(root, "Band", Paint("HaulStripe", kStripe), {0, 1.3f, 0}, {0.27f, 0.15f, 0.27f});
        } else {
            Block(root, "Rock", Paint("HaulRock", kRock), {0, 0.5f, 0}, {1.8f, 1.3f, 1.5f}, {8, 25, 6})->AddComponent<BoxCollider>();
        }
        GameObject* point = Child(root, "Point");
        point->transform()->SetLocalPosition({0, 1, 0});
        // Two triggers share this centre: the wide one on Point belongs to CraneConnectPoint, and
        // the one of radius 1 on Hook carries the CranePoint tag. Separate objects keep the wide
        // reach from being taken for the tagged hook.
        auto* reach = point->AddComponent<SphereCollider>();
        reach->SetIsTrigger(true);
        reach->SetRadius(CraneConnectPoint::kReach);
        point->AddComponent<CraneConnectPoint>()->hudObj = marker;
        GameObject* hook = Child(point, "Hook");
        hook->tag = "CranePoint";
        auto* hookSphere = hook->AddComponent<SphereCollider>();
        hookSphere->SetIsTrigger(true);
        hookSphere->SetRadius(1);
    }

    Vector3 At(const HaulPoint& p) const { return {p.x, ground_.Height(p.x, p.z), p.z}; }

  private:
    static constexpr float kCouplingHeight = 0.45f;

    GameObject* Cargo(GameObject* trailer, const std::string& kind) const {
        GameObject* cargo = Child(trailer, kind);
        if (kind == "Logs") {
            // The first four logs lie side by side at x -0.55, -0.27, 0.01 and 0.29, their
            // undersides on the bed's top at 0.88. The fifth wraps back to -0.55, is shifted by
            // 0.4 to -0.15 and raised to 1.28, so it rests in the hollow between the second and
            // third.
            for (int i = 0; i < 5; ++i)
                Shape(cargo, "Log", Frustum(0.16f, 0.16f, 2.6f, 10), Paint("HaulBark", kBark),
                      {-0.55f + 0.28f * float(i % 4) + (i >= 4 ? 0.4f : 0), i >= 4 ? 1.28f : 1.04f, -1.3f}, Vector3::one(), {90, 0, 0});
        } else if (kind == "Crates") {
            for (int i = 0; i < 4; ++i)
                Block(cargo, "Crate", Paint("HaulCrate", kCrate), {i % 2 ? 0.4f : -0.4f, 1.2f, i < 2 ? 0.6f : -0.6f}, {0.7f, 0.7f, 0.9f});
        } else if (kind == "Gravel") {
            // The scale stretches the round heap to 0.8 across and 1.3 along from its middle,
            // which just fits between the side walls at 0.82 and the end walls at 1.37.
            Shape(cargo, "Heap", Frustum(1.0f, 0.3f, 0.55f, 12), Paint("HaulGravel", kGravel), {0, 0.88f, 0}, {0.8f, 1, 1.3f});
        } else {
            // Two rows of three: i % 3 gives x -0.55, 0 or 0.55, and the first three barrels stand
            // in the front row.
            for (int i = 0; i < 6; ++i)
                Shape(cargo, "Barrel", Frustum(0.27f, 0.27f, 0.85f, 12), Paint("HaulBarrel", kBarrel),
                      {(float(i % 3) - 1) * 0.55f, 0.88f, i < 3 ? 0.55f : -0.55f}, Vector3::one());
        }
        return cargo;
    }

    MapGround ground_;
};

}  // namespace

std::map<std::string, MapHaulingFigures> ParseMapHauling(const std::string& text, const std::string& source,
                                                         std::vector<std::string>& errors) {
    std::map<std::string, MapHaulingFigures> maps;
    // The outer collector takes errors of the text as a whole, the inner one those of a single
    // map, so one broken map is reported and dropped while the others are still read.
    CollectDataErrors(errors, [&] {
        const DataFile file = DataFile::Parse(text, source);
        for (const auto& [name, j] : file.root().Members()) {
            // Names starting with an underscore are passed over without an error, which leaves
            // room for notes in the data.
            if (name.empty() || name[0] == '_') continue;
            CollectDataErrors(errors, [&] {
                if (!j.IsObject()) j.Expected("an object with the map's places");
                MapHaulingFigures m;
                m.fuelStations = Points(j, "fuelStations");
                std::vector<HaulPoint> every = m.fuelStations;
                if (auto list = j.Find("trailerStations"))
                    for (const DataValue& t : list->Items(0, 50)) {
                        m.trailerStations.push_back(ReadStation(t));
                        every.push_back(m.trailerStations.back().at);
                    }
                if (auto list = j.Find("trailers"))
                    for (const DataValue& t : list->Items(0, 50)) {
                        m.trailers.push_back(ReadTrailer(t));
                        every.push_back(m.trailers.back().at);
                    }
                if (auto list = j.Find("anchors"))
                    for (const DataValue& a : list->Items(0, 500)) {
                        if (!a.IsObject()) a.Expected("an object with the anchor's kind and at");
                        m.anchors.push_back({kAnchorKinds[a.Choice("kind", kAnchorKinds)], ReadAt(a)});
                        every.push_back(m.anchors.back().at);
                    }
                if (!m.trailers.empty() && m.trailerStations.empty())
                    j.Fail("has trailers but no trailer station to deliver them to");
                const auto& all = Maps();
                // The edge check needs the map's size, so it is skipped for a name that Maps()
                // does not know; such an entry is still kept.
                if (auto map = all.find(name); map != all.end()) CheckOnMap(j, every, map->second.size());
                // Stands last so that a map which failed any check above is never stored half
                // read.
                maps.emplace(name, std::move(m));
            });
        }
    });
    return maps;
}

const MapHaulingFigures* MapHaulingOf(const std::string& map) {
    // Read on the first call and kept for the rest of the run, so the returned pointers stay valid
    // and later edits to the data are not picked up.
    static const std::map<std::string, MapHaulingFigures> all =
        props::ReadMapFile<MapHaulingFigures>(ContentDir() + "/maps/hauling.json", ParseMapHauling);
    auto it = all.find(map);
    return it == all.end() ? nullptr : &it->second;
}

void FitMapHauling(const MapFigures& figures) {
    const MapHaulingFigures* h = MapHaulingOf(figures.name);
    // A map without hauling figures gets none of the group objects. With figures, the fuel,
    // trailer and anchor groups are made even when empty, but the station group only when there is
    // a station.
    if (!h) return;
    const Places places(figures);
    GameObject* fuel = GameObject::Create("FuelStations");
    for (std::size_t i = 0; i < h->fuelStations.size(); ++i)
        places.FuelStation(fuel, "FuelStation" + std::to_string(i + 1), h->fuelStations[i]);
    if (!h->trailerStations.empty()) {
        GameObject* list = GameObject::Create("TrailerStations");
        for (const TrailerStationFigures& t : h->trailerStations) places.Station(list, t);
        // The list component is added once the stations already stand under its object.
        list->AddComponent<TrailerStationList>();
    }
    GameObject* trailers = GameObject::Create("Trailers");
    for (std::size_t i = 0; i < h->trailers.size(); ++i)
        places.Trailer(trailers, "Trailer" + std::to_string(i + 1), h->trailers[i]);
    GameObject* anchors = GameObject::Create("AnchorPoints");
    // Loaded once, and the same marker template is handed to each anchor.
    const Template* marker = Resources::Load(kCraneHudTemplate);
    for (std::size_t i = 0; i < h->anchors.size(); ++i)
        places.Anchor(anchors, "Anchor" + std::to_string(i + 1), h->anchors[i], marker);
}

}  // namespace content
