/*
 * Drives the car by feeding the input axes and pressing keys, as a player would. Each Update finds
 * the car, starts afresh if it changed, checks for a rollover and then acts by mode: Drive steers
 * along a route, to random points or by the orders of an event run; Reverse backs out; Respawned
 * waits. CheckHeadway watches the distance gained and escalates through Recover to Respawn.
 * Getting stuck also engages low range and the differential lock, which are released after enough
 * clear driving.
 */
#include "game/controls/DrivingBot.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UICamera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/flow/CarHelper.h"
#include "game/vehicle/HILOSystem.h"

using namespace engine;

namespace {
// After a respawn the car is held and released again; give it a moment.
constexpr float kSettleSeconds = 1.5f;
// A car whose up axis points this little upwards lies on its side or roof.
constexpr float kUpsideDownUp = 0.3f;
constexpr float kUpsideDownSeconds = 2.0f;
// A jump this long between frames is a respawn, not driving.
constexpr float kTeleport = 20;

// Distance on the ground plane; height is ignored, so a waypoint above or below the car still
// counts as reached.
float Flat(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", m);
    return buf;
}
}  // namespace

BotRoute* BotRoute::Current() {
    for (BotRoute* r : FindObjectsOfType<BotRoute>())
        if (!r->waypoints.empty()) return r;
    return nullptr;
}

GameObject* DrivingBot::Spawn() {
    GameObject* g = GameObject::Create("DrivingBot");
    g->AddComponent<DrivingBot>();
    DontDestroyOnLoad(g);
    return g;
}

VehicleController* DrivingBot::car() const {
    return car_.get();
}

void DrivingBot::Log(const std::string& line) {
    Debug::Log("bot: " + line);
}

// Keeps the held car while its input is active and not a garage display, which avoids a scene
// search each frame. It updates carInput_ but not car_; Update compares the result with car_ and
// calls TakeCar on a difference.
VehicleController* DrivingBot::FindCar() {
    CustomInput* held = carInput_.get();
    if (car_ && held && !held->isGarage && held->gameObject()->activeInHierarchy()) return car_.get();
    for (CustomInput* input : FindObjectsOfType<CustomInput>())
        if (!input->isGarage)
            if (auto* vc = input->GetComponent<VehicleController>()) {
                carInput_ = input;
                return vc;
            }
    carInput_ = nullptr;
    return nullptr;
}

BotRoute* DrivingBot::Route() {
    BotRoute* held = route_.get();
    if (held && !held->waypoints.empty() && held->gameObject()->activeInHierarchy()) return held;
    route_ = BotRoute::Current();
    return route_.get();
}

// Also called with null when the car is gone, so the state is reset before the early return. Traps
// and counters belong to the previous car's drive.
void DrivingBot::TakeCar(VehicleController* car) {
    crawling_ = false;
    traps_.clear();
    car_ = car;
    mode_ = Mode::Drive;
    modeTime_ = checkTime_ = upsideDownTime_ = 0;
    stuckInRow_ = 0;
    if (!car) return;
    // home_ must be set before NextTarget, which picks its wander points around it.
    home_ = lastPos_ = checkPos_ = car->transform()->position();
    BotRoute* route = Route();
    haveRoute_ = route != nullptr;
    if (haveRoute_) {
        NearestWaypoint(home_);
        Log("driving " + car->gameObject()->name + " along " + std::to_string(route->waypoints.size()) +
            " waypoints");
    } else {
        NextTarget();
        Log("driving " + car->gameObject()->name + ", wandering within " + Metres(wanderRadius) +
            " m of where it started");
    }
}

void DrivingBot::NearestWaypoint(const Vector3& from) {
    BotRoute* route = Route();
    if (!route) return;
    waypoint_ = 0;
    for (int i = 1; i < int(route->waypoints.size()); ++i)
        if (Flat(route->waypoints[std::size_t(i)], from) <
            Flat(route->waypoints[std::size_t(waypoint_)], from))
            waypoint_ = i;
}

Vector3 DrivingBot::Target() {
    if (haveRoute_) {
        BotRoute* route = Route();
        if (route && !route->waypoints.empty()) {
            // Route may return another route with fewer waypoints than the last one, so the index
            // is wrapped before use.
            waypoint_ %= int(route->waypoints.size());
            return route->waypoints[std::size_t(waypoint_)];
        }
        // The route has gone: switch to wandering for good, until TakeCar looks for a route again.
        haveRoute_ = false;
        NextTarget();
    }
    return wanderTarget_;
}

void DrivingBot::NextTarget() {
    if (haveRoute_) {
        if (BotRoute* route = Route()) {
            // The route is a loop: with 5 waypoints, index 4 is followed by 0.
            waypoint_ = (waypoint_ + 1) % int(route->waypoints.size());
            return;
        }
        haveRoute_ = false;
    }
    // The circle's y becomes the world z; the height stays that of home_.
    Vector2 p = Random::insideUnitCircle() * wanderRadius;
    wanderTarget_ = home_ + Vector3(p.x, 0, p.y);
}

// These are the axes CustomInput reads when it is not using the touch controls.
void DrivingBot::Feed(float horizontal, float vertical) {
    InputSystem& in = InputSystem::Current();
    in.SetAxis("Horizontal", horizontal);
    in.SetAxis("Vertical", vertical);
}

// Holds R down until the next Update releases it, and clears the stuck count so that recovery
// starts from its first stage again.
void DrivingBot::Respawn(const std::string& why) {
    InputSystem::Current().KeyDown(KeyCode::R);
    pressedR_ = true;
    ++respawns_;
    Log("respawn (" + why + ")");
    mode_ = Mode::Respawned;
    modeTime_ = 0;
    stuckInRow_ = 0;
    upsideDownTime_ = 0;
    Feed(0, 0);
}

void DrivingBot::Update() {
    float dt = Time::deltaTime();
    if (pressedR_) {
        InputSystem::Current().KeyUp(KeyCode::R);
        pressedR_ = false;
    }
    VehicleController* car = FindCar();
    if (car != car_.get()) TakeCar(car);
    if (!car) return;

    Vector3 pos = car->transform()->position();
    float step = Flat(pos, lastPos_);
    // A jump of 20 m or more is left out of the distance driven, and counts as no headway for the
    // crawl check below.
    if (step < kTeleport) distance_ += step;
    lastPos_ = pos;
    if (crawling_ && mode_ == Mode::Drive) CheckCrawlDone(step < kTeleport ? step : 0);

    // An up.y of 0.3 is a tilt of about 73 degrees. The tilt must last without a break, as one
    // frame above the limit resets the timer.
    if (car->transform()->up().y < kUpsideDownUp) {
        upsideDownTime_ += dt;
        // No second respawn is asked for while the first one settles, though the timer keeps
        // counting.
        if (upsideDownTime_ > kUpsideDownSeconds && mode_ != Mode::Respawned) {
            Respawn("on its side");
            return;
        }
    } else {
        upsideDownTime_ = 0;
    }

    modeTime_ += dt;
    switch (mode_) {
        case Mode::Respawned:
            Feed(0, 0);
            if (modeTime_ >= kSettleSeconds) {
                mode_ = Mode::Drive;
                checkTime_ = 0;
                checkPos_ = pos;
                // The respawn may have put the car elsewhere on the route, so the old waypoint
                // could lie far behind.
                if (haveRoute_) NearestWaypoint(pos);
            }
            return;
        case Mode::Reverse:
            Feed(reverseSteer_, -1);
            if (modeTime_ >= reverseSeconds) {
                mode_ = Mode::Drive;
                modeTime_ = 0;
            }
            // Headway is checked in reverse too: backing out far enough clears the stuck count.
            CheckHeadway(dt);
            return;
        case Mode::Drive:
            if (event_)
                DriveEvent(pos, dt);
            else
                Drive(dt);
            CheckHeadway(dt);
            return;
    }
}

void DrivingBot::Drive(float /*dt*/) {
    VehicleController& car = *car_;
    Transform* t = car.transform();
    float radius = haveRoute_ && Route() ? Route()->arriveRadius : 8.0f;
    Vector3 target = Target();
    if (Flat(t->position(), target) < radius) {
        ++reached_;
        if (haveRoute_)
            Log("waypoint " + std::to_string(waypoint_ + 1) + " of " +
                std::to_string(Route()->waypoints.size()));
        NextTarget();
        // Asks again so that this frame already steers for the new target.
        target = Target();
    }
    Steer(AroundTraps(t->position(), target), cruiseKmh);
}

// Bends the aim around a remembered trap. From (0, 0) to a target at z = 20, a trap at x = 1, z =
// 10 gives along = 10 and across = 1, so side is 1 and the aim is x = 1 - trapDetour, z = 10: the
// car passes on the left. Only the nearest trap is handled; the next one follows in later frames.
Vector3 DrivingBot::AroundTraps(const Vector3& from, const Vector3& target) const {
    float dx = target.x - from.x, dz = target.z - from.z;
    float length = std::sqrt(dx * dx + dz * dz);
    // Practically on the target: there is no direction to divide out.
    if (length < 1e-3f) return target;
    dx /= length;
    dz /= length;
    // The nearest trap ahead (more than a few metres on: one beside the car is being passed) that the
    // straight line comes too close to.
    const Vector3* nearest = nullptr;
    float nearestAlong = 0, side = 0;
    for (const Vector3& trap : traps_) {
        float tx = trap.x - from.x, tz = trap.z - from.z;
        float along = tx * dx + tz * dz;
        float across = tx * dz - tz * dx;  // > 0: the trap lies right of the line
        if (along < 3 || along > length || std::fabs(across) >= trapDetour) continue;
        if (!nearest || along < nearestAlong) {
            nearest = &trap;
            nearestAlong = along;
            side = across >= 0 ? 1.0f : -1.0f;
        }
    }
    if (!nearest) return target;
    // Beside the trap, trapDetour from it across the line's direction, on the side the line passes.
    return Vector3(nearest->x - dz * side * trapDetour, target.y, nearest->z + dx * side * trapDetour);
}

void DrivingBot::RememberTrap(const Vector3& at) {
    // Spots less than 3 m apart count as one trap, so getting stuck again in the same place adds
    // nothing.
    for (const Vector3& trap : traps_)
        if (Flat(trap, at) < 3) return;
    traps_.push_back(at);
}

void DrivingBot::DriveEvent(const Vector3& pos, float dt) {
    BotEventRun::Order order = event_->Next(pos, dt);
    auto* body = car_->GetComponent<Rigidbody>();
    if (order.hold || (body && body->isKinematic())) {
        // Held by the game (a question, a pause, the result): no headway is due.
        Feed(0, 0);
        // Restarts the headway window on each held frame; otherwise a long question would look
        // like being stuck.
        checkTime_ = 0;
        checkPos_ = pos;
        return;
    }
    // The event's speed can only lower the usual cruise speed. The target is taken as given,
    // without the detour around traps.
    Steer(order.target, std::min(cruiseKmh, order.maxKmh));
}

// In the car's own frame, atan2(x, z) is 0 straight ahead and positive to the right. The wanted
// speed falls with the angle: with a cruise of 40 and a cornerKmh of 20, a target 35 degrees off
// gives 30.
void DrivingBot::Steer(const Vector3& target, float cruise) {
    VehicleController& car = *car_;
    Transform* t = car.transform();
    Vector3 local = t->InverseTransformPoint(target);
    float angle = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    float steer = Mathf::Clamp(angle / fullLockDegrees, -1.0f, 1.0f);
    float wanted = Mathf::Lerp(cruise, std::min(cornerKmh, cruise), std::fabs(angle) / 70.0f);
    float kmh = car.speedKmh();
    float vertical;
    // With 30 wanted, 27 km/h gives a throttle of 0.7, and 24 or less gives full throttle. At 33 a
    // light 0.2 holds the speed, and at 40 the result is -0.5, which brakes. The 6 km/h band keeps
    // the bot from switching between gas and brake.
    if (kmh < wanted)
        vertical = Mathf::Clamp(0.4f + (wanted - kmh) * 0.1f, 0.0f, 1.0f);
    else if (kmh > wanted + 6)
        vertical = -Mathf::Clamp((kmh - wanted) * 0.05f, 0.2f, 1.0f);
    else
        vertical = 0.2f;
    // Kept for Reverse mode: opposite lock while backing up swings the nose towards the target.
    reverseSteer_ = -steer;
    Feed(steer, vertical);
}

void DrivingBot::CheckHeadway(float dt) {
    VehicleController& car = *car_;
    Vector3 pos = car.transform()->position();
    // The engine starts a moment after the car appears; nothing to check before it runs.
    if (!car.engine.isRunning()) {
        checkTime_ = 0;
        checkPos_ = pos;
        return;
    }
    checkTime_ += dt;
    if (checkTime_ < stuckSeconds) return;
    // Measured between the ends of the window, not along the path, so spinning or circling on the
    // spot still counts as stuck.
    float moved = Flat(pos, checkPos_);
    checkTime_ = 0;
    checkPos_ = pos;
    if (moved >= stuckDistance) {
        stuckInRow_ = 0;
        return;
    }
    ++stuckInRow_;
    if (!Recover()) Respawn("stuck");
}

// One stage for each failed window in a row: back out, back out with the other lock, go forward.
// The fourth returns false, and CheckHeadway then respawns.
bool DrivingBot::Recover() {
    switch (stuckInRow_) {
        case 1:
            RememberTrap(car_->transform()->position());
            EngageCrawl();
            Log("stuck at " + Metres(car_->transform()->position().x) + ", " +
                Metres(car_->transform()->position().z) + ": low range and locked differential, backing out");
            mode_ = Mode::Reverse;
            break;
        case 2:
            Log("still stuck, backing out the other way");
            // Full lock to the other side, whatever the earlier amount: 0.4 becomes -1 and -0.2
            // becomes 1.
            reverseSteer_ = reverseSteer_ >= 0 ? -1.0f : 1.0f;
            mode_ = Mode::Reverse;
            break;
        case 3:
            Log("still stuck, forward again");
            mode_ = Mode::Drive;
            break;
        default:
            return false;
    }
    modeTime_ = 0;
    return true;
}

namespace {
const char* const kLowRangeButton = "UI Root/HILO/LO";
const char* const kHighRangeButton = "UI Root/HILO/HI";
const char* const kDiffLockButton = "UI Root/Differential/Lock";

// The map HUD's button tapped as a player taps it, so that a replay keeps it; false when it is not
// there to tap (a scene without the HUD, something over it).
bool TapHud(const char* path) {
    GameObject* button = Engine::Current().FindByPath(path);
    return button && UICamera::Tap(button);
}
}  // namespace

void DrivingBot::EngageCrawl() {
    // Reset even when already crawling, so that getting stuck again demands the whole clear
    // distance anew.
    crawlHeadway_ = 0;
    // The had... flags must record the player's settings from before the crawl; running on would
    // record the crawl's own.
    if (crawling_) return;
    crawling_ = true;
    // Without a range selector this counts as low range already, so ReleaseCrawl leaves the range
    // alone.
    hadLowRange_ = !HILOSystem::Instance || HILOSystem::Instance->GearStyle == Vardo::GearStyle::LO;
    if (HILOSystem::Instance && !TapHud(kLowRangeButton)) HILOSystem::Instance->Click_LO();
    VehicleController& car = *car_;
    // The scene's mechanic settings when they drive this car, so the HUD shows the lock; else the axles.
    CarHelper* helper = CarHelper::Instance.get();
    if (helper && helper->vC.get() == &car) {
        hadLockedDiff_ = helper->DifferantialType == Vardo::DifferantialType::LOCK;
        // One button both locks and opens, so it is tapped only when the differential is not
        // locked; if the tap fails, the setting is changed directly.
        if (!hadLockedDiff_ && !TapHud(kDiffLockButton)) {
            helper->DifferantialType = Vardo::DifferantialType::LOCK;
            helper->Change_DifferantialType();
        }
        return;
    }
    hadLockedDiff_ = car.transmission.differential.type == DifferentialType::Locking;
    car.transmission.differential.type = DifferentialType::Locking;
    for (Axle& a : car.axles) a.differential.type = DifferentialType::Locking;
}

// Undoes only what EngageCrawl changed: a range or lock that was already on beforehand stays on.
void DrivingBot::ReleaseCrawl() {
    if (!crawling_) return;
    crawling_ = false;
    if (!hadLowRange_ && HILOSystem::Instance && !TapHud(kHighRangeButton)) HILOSystem::Instance->Click_HI();
    if (hadLockedDiff_ || !car_) return;
    VehicleController& car = *car_;
    CarHelper* helper = CarHelper::Instance.get();
    if (helper && helper->vC.get() == &car) {
        const bool locked = helper->DifferantialType == Vardo::DifferantialType::LOCK;
        // If the lock was opened in the meantime, a tap would close it again.
        if (locked && !TapHud(kDiffLockButton)) {
            helper->DifferantialType = Vardo::DifferantialType::OPEN;
            helper->Change_DifferantialType();
        }
        return;
    }
    car.transmission.differential.type = DifferentialType::Open;
    for (Axle& a : car.axles) a.differential.type = DifferentialType::Open;
}

// Called only in Drive mode, so metres covered in reverse are not added. The count starts once a
// headway window has passed and cleared stuckInRow_.
void DrivingBot::CheckCrawlDone(float step) {
    // Headway forward in drive counts; the recovery's own steps start the count again.
    if (stuckInRow_ > 0) {
        crawlHeadway_ = 0;
        return;
    }
    crawlHeadway_ += step;
    if (crawlHeadway_ < crawlClearDistance) return;
    Log("clear, back to the usual range and differential");
    ReleaseCrawl();
}

void DrivingBot::OnDisable() {
    // The engine may already be gone when this runs. The axes are cleared so that the bot's last
    // steering and throttle do not stay in force.
    if (Engine* e = Engine::TryCurrent()) {
        InputSystem& in = e->System<InputSystem>();
        in.ClearAxis("Horizontal");
        in.ClearAxis("Vertical");
    }
}

void DrivingBot::OnApplicationQuit() {
    Log("drove " + Metres(distance_) + " m, " + std::to_string(reached_) + " waypoints, " +
        std::to_string(respawns_) + " respawns");
}
