/*
 * Reads each map's driving events from JSON and builds them as GameObjects: markers, gates,
 * checkpoints, cones and the components that run them. ParseMapEvents checks the figures against
 * Maps(), MapEventsOf keeps the result, and FitMapEvents hands each event to a Course, which takes
 * its heights from the map's MapGround. The gates share one trigger shape and are turned along the
 * course. RegisterEventTemplates belongs before FitMapEvents, as the checkpoints load the effect
 * it registers.
 */
#include "content/maps/MapEvents.h"

#include <cmath>
#include <memory>

#include "content/Content.h"
#include "content/maps/MapProps.h"
#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/controls/BotApproach.h"
#include "game/events/CheckPoints.h"
#include "game/events/Coni.h"
#include "game/events/EventModes.h"
#include "game/events/EventTypes.h"
#include "content/replays/BestRuns.h"
#include "game/events/GameEventManager.h"
#include "game/events/GateParts.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/events/StartTrigger.h"
#include "game/garage/LevelSystem.h"

namespace content {

namespace {

using engine::DataValue;
using namespace engine;
using Vardo::GameMode;
using namespace props;

// ---- reading

const std::vector<std::string> kKinds{"ROCKCLIMBING", "RACING", "HILLCLIMBING"};

// Only a coarse upper bound, as the map's size is not known here; CheckOnMap tests the real one.
// Negative coordinates are refused here.
EventPoint Point(const DataValue& v) {
    auto p = v.AsNumbers(2, 0, 1e5f);
    return {p[0], p[1]};
}

std::vector<EventPoint> Points(const DataValue& j, const char* key, std::size_t most) {
    std::vector<EventPoint> out;
    if (auto list = j.Find(key))
        for (const DataValue& p : list->Items(0, most)) out.push_back(Point(p));
    return out;
}

EventFigures ReadEvent(const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object of the event's figures");
    EventFigures e;
    e.name = j.Text("name");
    // The position in kKinds is cast straight to GameMode, so the list has to follow the enum's
    // values.
    e.kind = GameMode(j.Choice("kind", kKinds));
    e.index = j.Integer("index", 0, 1000);
    e.marker = Point(j.Get("marker"));
    e.start = Point(j.Get("start"));
    e.timeStart = Point(j.Get("timeStart"));
    e.finish = Point(j.Get("finish"));
    e.checkpoints = Points(j, "checkpoints", 50);
    e.cones = Points(j, "cones", 200);
    e.approach = Points(j, "approach", 100);
    e.gateWidth = j.Number("gateWidth", 3, 60);
    e.timeLimit = j.Integer("timeLimit", 1, 3600);
    e.starTime = j.Integer("starTime", 0, e.timeLimit);
    // Read for rock climbs only; for the other kinds the key is not looked at and the value is 0.
    e.collisionTime = e.kind == GameMode::ROCKCLIMBING ? j.Integer("collisionTime", 0, 3600) : 0;
    e.successPrice = j.Number("successPrice", 0, 1e7f);
    e.timeMultiplier = j.Number("timeMultiplier", 0, 1e6f);
    e.starMultiplier = j.Number("starMultiplier", 0, 1e6f);
    e.damageMultiplier = j.Number("damageMultiplier", 0, 1e6f);
    e.maxDamagePrice = j.Number("maxDamagePrice", 0, 1e7f);
    const DataValue award = j.Object("levelUp");
    e.levelUpValue = award.Number("value", 0, 10);
    e.levelUpId = award.Text("id");
    return e;
}

// Every point must lie on the map.
void CheckOnMap(const DataValue& j, const EventFigures& e, float size) {
    // Only the far edges are tested, because Point has already refused anything below 0. Fail is
    // called on the event as a whole, so one stray cone costs the entire event.
    auto on = [size](const EventPoint& p) { return p.x <= size && p.z <= size; };
    std::vector<EventPoint> all{e.marker, e.start, e.timeStart, e.finish};
    for (auto* list : {&e.checkpoints, &e.cones, &e.approach}) all.insert(all.end(), list->begin(), list->end());
    for (const EventPoint& p : all)
        if (!on(p)) j.Fail("has a point outside the map (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.z)) + ")");
}

// ---- looks

const Color kRed{0.86f, 0.13f, 0.1f, 1}, kGreen{0.16f, 0.72f, 0.22f, 1}, kYellow{0.98f, 0.8f, 0.08f, 1},
    kWhite{0.94f, 0.94f, 0.92f, 1}, kBlack{0.08f, 0.08f, 0.09f, 1}, kOrange{0.98f, 0.45f, 0.05f, 1},
    kPost{0.25f, 0.26f, 0.28f, 1};

// A gate across the course: two posts and a banner over the way, in the gate's own frame (x across,
// z along the course).
void GateLook(GameObject* gate, float width, const MaterialPtr& banner, const MaterialPtr& stripe,
              bool checkered) {
    // The posts stand at the ends of the width: a gate 8 wide has them at -4 and 4. The checkered
    // branch does not touch banner and stripe, so those may be null there.
    const float half = width / 2, top = 4.2f;
    for (float side : {-1.0f, 1.0f}) {
        Block(gate, side < 0 ? "PostLeft" : "PostRight", Paint("EventPost", kPost), {side * half, top / 2, 0},
              {0.35f, top, 0.35f});
        Block(gate, side < 0 ? "FootLeft" : "FootRight", Paint("EventPost", kPost), {side * half, 0.1f, 0},
              {1.1f, 0.2f, 1.1f});
    }
    GameObject* bar = Child(gate, "Banner");
    bar->transform()->SetLocalPosition({0, top - 0.45f, 0});
    if (checkered) {
        // About 0.9 a square, but at least six: 8 wide gives 8 squares of 1, while 3 wide would
        // give 3 and gets 6 of 0.5.
        const int squares = std::max(6, int(width / 0.9f));
        const float w = width / float(squares);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < squares; ++i)
                Block(bar, "Square" + std::to_string(row) + "_" + std::to_string(i),
                      (i + row) % 2 ? Paint("EventBlack", kBlack) : Paint("EventWhite", kWhite),
                      {-half + w * (float(i) + 0.5f), row == 0 ? 0.22f : -0.22f, 0}, {w, 0.44f, 0.12f});
    } else {
        Block(bar, "Cloth", banner, {}, {width, 0.9f, 0.1f});
        // The cloth is 0.1 thick, so its faces lie at 0.05; a stripe 0.02 thick centred at 0.06
        // stands out from the face instead of being buried in it.
        Block(bar, "Stripe", stripe, {0, -0.3f, -0.06f}, {width, 0.18f, 0.02f});
        Block(bar, "StripeBack", stripe, {0, -0.3f, 0.06f}, {width, 0.18f, 0.02f});
    }
}

// Centred at half its height, the box stands on the gate's origin and reaches 5 up and 1.25 to
// each side along the course. As a trigger it notices a car without blocking it.
BoxCollider* GateTriggerBox(GameObject* g, float width) {
    auto* box = g->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetCenter({0, 2.5f, 0});
    box->SetSize({width, 5, 2.5f});
    return box;
}

// The look of a start marker of one kind: a pad on the ground, a flag, and a turning beacon.
GameObject* MarkerLook(GameObject* marker, const std::string& name, const Color& c) {
    GameObject* look = Child(marker, name);
    const MaterialPtr paint = Paint("EventMarker" + name, c);
    Shape(look, "Pad", Frustum(3.2f, 3.0f, 0.08f, 24), paint, {0, 0.02f, 0}, Vector3::one());
    Shape(look, "Rim", Frustum(3.5f, 3.3f, 0.05f, 24), Paint("EventWhite", kWhite), {0, 0.0f, 0}, Vector3::one());
    // A column of light over the pad, seen from afar.
    Shape(look, "Beam", Frustum(2.9f, 2.6f, 9, 24), Paint("EventBeam" + name, Color(c.r, c.g, c.b, 0.22f),
                                                          MaterialKind::Additive),
          {0, 0.1f, 0}, Vector3::one());
    Block(look, "Pole", Paint("EventPost", kPost), {3.3f, 2.6f, 0}, {0.16f, 5.2f, 0.16f});
    Block(look, "Flag", paint, {4.2f, 4.6f, 0}, {1.7f, 1.1f, 0.05f});
    GameObject* beacon = Child(look, "Beacon");
    beacon->transform()->SetLocalPosition({0, 4.2f, 0});
    beacon->AddComponent<CheckPointRotate>()->speed = 70;
    Block(beacon, "Diamond", Paint("EventGlow" + name, c, MaterialKind::Unlit), {}, {1.3f, 1.3f, 1.3f},
          {45, 0, 45});
    return look;
}

// A checkpoint's number marker above its gate: a turning diamond with one pip per checkpoint number,
// yellow while it is due, green once passed.
void NumberLook(GameObject* parent, const std::string& name, int number, const Color& c) {
    GameObject* look = Child(parent, name);
    // The whole look turns, pips included, since they are children of the object that carries the
    // component; on a start marker only the beacon does.
    look->AddComponent<CheckPointRotate>()->speed = 60;
    Block(look, "Diamond", Paint("EventGlow" + name, c, MaterialKind::Unlit), {}, {1.1f, 1.1f, 1.1f}, {45, 0, 45});
    const float gap = 0.45f;
    // Centres the row under the diamond: three pips lie at -0.45, 0 and 0.45, two at -0.225 and
    // 0.225.
    for (int i = 0; i < number; ++i)
        Block(look, "Pip" + std::to_string(i), Paint("EventWhite", kWhite),
              {(float(i) - float(number - 1) / 2) * gap, -1.3f, 0}, {0.28f, 0.28f, 0.28f});
}

GameObject* ConeLook(GameObject* parent) {
    GameObject* cone = Child(parent, "Cone");
    Shape(cone, "Body", Frustum(0.28f, 0.06f, 0.75f, 12), Paint("EventCone", kOrange), {0, 0.04f, 0},
          Vector3::one());
    Shape(cone, "Band", Frustum(0.2f, 0.15f, 0.12f, 12), Paint("EventWhite", kWhite), {0, 0.38f, 0},
          {1.04f, 1, 1.04f});
    Block(cone, "Base", Paint("EventBlack", kBlack), {0, 0.02f, 0}, {0.62f, 0.04f, 0.62f});
    return cone;
}

// ---- building

class Course {
  public:
    Course(const MapFigures& f, const EventFigures& e) : ground_(f), e_(e) {}

    // Builds the event under manager. The root is placed before its children get their world
    // positions; moved later, it would carry them along.
    GameObject* Build(GameObject* manager) {
        GameObject* root = Child(manager, e_.name);
        root->transform()->SetPosition(At(e_.start));
        auto* types = root->AddComponent<EventTypes>();
        types->gameMode = e_.kind;
        types->EventIndex = e_.index;
        Mode(root);
        // In this order: start, finish, props, time start gate, checkpoints.
        Start(root);
        // Made empty now and filled below, so that it keeps its place among the root's children
        // ahead of Props.
        GameObject* finish = Child(root, "Finish");
        GameObject* props = Child(root, "Props");
        GameObject* numbers = Child(props, "Numbers");
        // An empty entry ahead of the checkpoint numbers, so checkpoint 1 is the second child of
        // Numbers.
        Child(numbers, "Start");
        Finish(finish);
        TimeStart(root);
        // A rock climb without checkpoints still has their list: it arms the finish at once.
        if (!e_.checkpoints.empty() || e_.kind == GameMode::ROCKCLIMBING) Checkpoints(root, numbers);
        Cones(props);
        if (!e_.approach.empty()) {
            auto* approach = root->AddComponent<BotApproach>();
            for (const EventPoint& p : e_.approach) approach->waypoints.push_back(At(p));
        }
        return root;
    }

  private:
    // The ground height has the ramps in it, so things stand on the graded road; lift is added on
    // top.
    Vector3 At(const EventPoint& p, float lift = 0) const { return {p.x, ground_.Height(p.x, p.z) + lift, p.z}; }

    // The way the course runs through the i-th of its points (start, time start gate, checkpoints,
    // finish).
    Quaternion Heading(std::size_t i) const {
        // Indexes count start as 0, time start as 1, checkpoints from 2 and finish last. The
        // direction runs from the point before to the point after, so a gate at a bend stands
        // across the middle of the turn; the first and last points stand in for their own missing
        // neighbour.
        std::vector<EventPoint> course{e_.start, e_.timeStart};
        course.insert(course.end(), e_.checkpoints.begin(), e_.checkpoints.end());
        course.push_back(e_.finish);
        const EventPoint a = course[i == 0 ? 0 : i - 1], b = course[std::min(i + 1, course.size() - 1)];
        // atan2 takes x first, so 0 looks along z. At i = 1 with neighbours (0, 0) and (50, 50)
        // the gate is turned by 45 degrees.
        return Quaternion::Euler({0, std::atan2(b.x - a.x, b.z - a.z) * Mathf::Rad2Deg, 0});
    }

    void Mode(GameObject* root) const {
        // Stays null for a kind without a case, and the lines after the switch write through it,
        // so a new kind needs its case here.
        EventMode* mode = nullptr;
        switch (e_.kind) {
            case GameMode::HILLCLIMBING: mode = root->AddComponent<HillClimbing>(); break;
            case GameMode::RACING: mode = root->AddComponent<Race>(); break;
            case GameMode::ROCKCLIMBING:
                mode = root->AddComponent<RockClimbing>();
                static_cast<RockClimbing*>(mode)->collisionTime = e_.collisionTime;
                break;
        }
        mode->timeLimit = e_.timeLimit;
        mode->starTime = e_.starTime;
        mode->successPrice = e_.successPrice;
        mode->timeMultiplier = e_.timeMultiplier;
        mode->starMultiplier = e_.starMultiplier;
        mode->damageMultiplier = e_.damageMultiplier;
        mode->maxDamagePrice = e_.maxDamagePrice;
    }

    // Marker and start may lie far apart: the trigger stands at marker, while StartPosition lies
    // at start, 0.3 above the ground and facing the time start gate.
    void Start(GameObject* root) const {
        GameObject* start = Child(root, "Start");
        start->transform()->SetPosition(At(e_.marker));
        GameObject* place = Child(start, "StartPosition");
        place->transform()->SetPositionAndRotation(At(e_.start, 0.3f), Heading(0));
        GameObject* marker = Child(start, "Marker");
        marker->transform()->SetPosition(At(e_.marker));
        auto* capsule = marker->AddComponent<CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetRadius(3);
        capsule->SetHeight(6);
        // Height 6 around a centre at 2 reaches from 1 below the marker to 5 above, which leaves
        // room for ground that falls away around it.
        capsule->SetCenter({0, 2, 0});
        auto* trigger = marker->AddComponent<OnStartTrigger>();
        trigger->startObjeRed = MarkerLook(marker, "Red", kRed);
        trigger->startObjeGreen = MarkerLook(marker, "Green", kGreen);
        trigger->startObjeYellow = MarkerLook(marker, "Yellow", kYellow);
    }

    void Finish(GameObject* finish) const {
        // Start and time start come before the checkpoints: with three of them the course has six
        // points and the finish is index 5.
        const std::size_t last = e_.checkpoints.size() + 2;
        GameObject* gate = Child(finish, "FinishGate");
        gate->transform()->SetPositionAndRotation(At(e_.finish), Heading(last));
        GateTriggerBox(gate, e_.gateWidth);
        gate->AddComponent<OnFinishTrigger>();
        auto* award = gate->AddComponent<LevelUP>();
        award->_LevelUpVal = e_.levelUpValue;
        award->_UpGuidID = e_.levelUpId;
        GateLook(gate, e_.gateWidth, nullptr, nullptr, true);
    }

    void TimeStart(GameObject* root) const {
        GameObject* gate = Child(root, "TimeStart");
        gate->transform()->SetPositionAndRotation(At(e_.timeStart), Heading(1));
        GateTriggerBox(gate, e_.gateWidth);
        gate->AddComponent<StartTrigger>();
        GateLook(gate, e_.gateWidth, Paint("EventGreen", kGreen), Paint("EventWhite", kWhite), false);
    }

    void Checkpoints(GameObject* root, GameObject* numbers) const {
        GameObject* list = Child(root, "CheckPoints");
        list->AddComponent<CheckPoints>();
        // Loaded once and shared by the event's checkpoints; RegisterEventTemplates supplies the
        // template under this name.
        const Template* effect = Resources::Load(kCheckPointEffect);
        for (std::size_t i = 0; i < e_.checkpoints.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            GameObject* cp = Child(list, "CheckPoint" + n);
            // i + 2 skips start and time start; names count from 1, so i = 0 is CheckPoint1 at
            // course index 2.
            cp->transform()->SetPositionAndRotation(At(e_.checkpoints[i]), Heading(i + 2));
            // Child 0: where the car comes back after a respawn, facing along the course.
            Child(cp, "Respawn")->transform()->SetLocalPosition({0, 0.4f, 0});
            GateTriggerBox(cp, e_.gateWidth);
            auto* checkpoint = cp->AddComponent<CheckPoint>();
            checkpoint->Numbers = numbers;
            checkpoint->particleTemplate = effect;
            GateLook(cp, e_.gateWidth, Paint("EventYellow", kYellow), Paint("EventBlack", kBlack), false);

            GameObject* number = Child(numbers, "CheckPoint" + n);
            // Clear of the gate: the pips hang 1.3 below this point, at 4.9, and the posts end at
            // 4.2.
            number->transform()->SetPosition(At(e_.checkpoints[i], 6.2f));
            NumberLook(number, "Waiting", int(i + 1), kYellow);
            NumberLook(number, "Passed", int(i + 1), kGreen);
        }
    }

    void Cones(GameObject* props) const {
        if (e_.cones.empty()) return;
        GameObject* cones = Child(props, "Cones");
        for (std::size_t i = 0; i < e_.cones.size(); ++i) {
            // The slot keeps the cone's place; the cone itself is knocked about and stood back up.
            GameObject* slot = Child(cones, "Slot" + std::to_string(i + 1));
            slot->transform()->SetPosition(At(e_.cones[i], 0.02f));
            GameObject* cone = ConeLook(slot);
            auto* body = cone->AddComponent<Rigidbody>();
            body->SetMass(3);
            auto* box = cone->AddComponent<BoxCollider>();
            // The box stands on the cone's origin and is 0.8 high, just over the top of the cone's
            // body at 0.79.
            box->SetCenter({0, 0.4f, 0});
            box->SetSize({0.55f, 0.8f, 0.55f});
            // In the other modes a cone is still a loose body, but carries no Coni.
            if (e_.kind == GameMode::ROCKCLIMBING) cone->AddComponent<Coni>();
        }
    }

    // Both members lead to figures owned elsewhere: MapGround keeps a reference too, so the map's
    // and the event's figures must outlive the Course.
    MapGround ground_;
    const EventFigures& e_;
};

// A single burst: 250 a second for 0.4 seconds makes about 100 sparks, under the cap of 120, and
// the last is gone after about 1.5 seconds. With worldSpace set they stay where they were thrown.
GameObject* BuildCheckPointEffect() {
    GameObject* root = GameObject::Create("CheckPointEffect");
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->main().startSize = 0.35f;
    ps->main().startLifetime = 1.1f;
    ps->main().startSpeed = 5;
    ps->main().startColor = Color(0.4f, 1, 0.45f, 1);
    ps->main().maxParticles = 120;
    ps->main().duration = 0.4f;
    ps->main().loop = false;
    ps->main().worldSpace = true;
    ps->emission().rateOverTime = 250;
    ps->material = Paint("EventSparks", Color(0.4f, 1, 0.45f, 1), MaterialKind::Particle);
    return root;
}

}  // namespace

std::map<std::string, MapEventsFigures> ParseMapEvents(const std::string& text, const std::string& source,
                                                       std::vector<std::string>& errors) {
    std::map<std::string, MapEventsFigures> maps;
    // Three collectors nest here: a fault in the file ends the reading, one in a map's own entry
    // drops that map, and one inside an event drops that event alone.
    CollectDataErrors(errors, [&] {
        const DataFile file = DataFile::Parse(text, source);
        for (const auto& member : file.root().Members()) {
            // Named references, not a structured binding: the lambda below takes them, which clang
            // before 16 refuses for bindings.
            const std::string& name = member.first;
            const DataValue& j = member.second;
            if (name.empty() || name[0] == '_') continue;
            CollectDataErrors(errors, [&] {
                if (!j.IsObject()) j.Expected("an object with the map's mapId and events");
                MapEventsFigures m;
                m.mapId = j.Integer("mapId", 0, 100000);
                m.fingerprint = j.Fingerprint();
                const auto& all = Maps();
                const auto map = all.find(name);
                for (const DataValue& item : j.Get("events").Items()) {
                    CollectDataErrors(errors, [&] {
                        EventFigures e = ReadEvent(item);
                        // A map that Maps() does not have, for instance because its own figures
                        // were refused, still gets its events; only the check against its edges is
                        // left out.
                        if (map != all.end()) CheckOnMap(item, e, map->second.size());
                        m.events.push_back(std::move(e));
                    });
                }
                // Reached even when all the events were refused, so a map can be present with an
                // empty list; FitMapEvents tests for that.
                maps.emplace(name, std::move(m));
            });
        }
    });
    return maps;
}

// The file is read on the first call only and the result is const after that, so the pointer stays
// valid for later use.
const MapEventsFigures* MapEventsOf(const std::string& map) {
    static const std::map<std::string, MapEventsFigures> all =
        props::ReadMapFile<MapEventsFigures>(ContentDir() + "/maps/events.json", ParseMapEvents);
    auto it = all.find(map);
    return it == all.end() ? nullptr : &it->second;
}

void RegisterEventTemplates() {
    Templates::Register(kCheckPointEffect, BuildCheckPointEffect);
}

// Returns null when the map has no events, and then makes no manager either.
GameObject* FitMapEvents(const MapFigures& figures) {
    const MapEventsFigures* events = MapEventsOf(figures.name);
    if (!events || events->events.empty()) return nullptr;
    GameObject* g = GameObject::Create("GameEventManager");
    g->AddComponent<GameEventManager>()->mapId = events->mapId;
    g->AddComponent<BestRuns>()->map = figures.name;
    for (const EventFigures& e : events->events) Course(figures, e).Build(g);
    return g;
}

}  // namespace content
