#pragma once
// A driver for scenarios, soak runs and benchmarks. It drives the scene's car the way a player at a
// desktop does: through the axes "Horizontal" and "Vertical" (as a game controller feeds them) and the
// respawn key R. It follows the waypoints of the map's BotRoute in a loop, or wanders around where the
// car started when the map lists none. When the car stops making headway it works itself free as a
// driver would: low range and the locked differential (tapping the HUD's buttons, as a player does, so a
// replay keeps them), backing out, backing out the other way, forward
// again; only then does it ask for a respawn (the respawn point may lie in the same rut). Clear of
// it again, it puts the range and the differential back. Where it got stuck it remembers, and from then
// on passes those places a few metres aside, as a driver keeps out of the rut that held him. A car on
// its roof is respawned at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "game/controls/BotEventRun.h"

namespace engine {
class GameObject;
class VehicleController;
}  // namespace engine
class CustomInput;

// The map's route for the driving bot, in driving order.
class BotRoute : public engine::Component {
  public:
    std::vector<engine::Vector3> waypoints;
    // How close counts as reaching a waypoint, metres.
    float arriveRadius = 8;

    static BotRoute* Current();
};

class DrivingBot : public engine::Component {
  public:
    float cruiseKmh = 32;
    float cornerKmh = 12;
    // Steering angle (degrees off the car's heading) at which the wheel is full over.
    float fullLockDegrees = 35;
    // Wander targets lie this far around the car's first position, metres.
    float wanderRadius = 120;
    // Headway checked over this many seconds; less than stuckDistance metres is stuck.
    float stuckSeconds = 4;
    float stuckDistance = 1.5f;
    float reverseSeconds = 2.5f;
    // Driven this far clear of where it got stuck, the car leaves low range and unlocks the differential.
    float crawlClearDistance = 25;
    // A line that passes closer than this to a place the car got stuck bends round it at this distance.
    float trapDetour = 7;

    // The bot as the runner starts it: one object that lives across scenes and drives whichever car
    // the scene has.
    static engine::GameObject* Spawn();

    void Update() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

    // Runs the offered event of the kind instead of lapping the route: to its start marker, the
    // question answered, then through its gates to the finish.
    void RunEvent(Vardo::GameMode kind) { event_ = std::make_unique<BotEventRun>(kind); }
    const BotEventRun* eventRun() const { return event_.get(); }

    // What it drove so far.
    float distanceDriven() const { return distance_; }
    int waypointsReached() const { return reached_; }
    int respawns() const { return respawns_; }
    // The places it got stuck on this car, in the order it met them.
    const std::vector<engine::Vector3>& traps() const { return traps_; }
    // Where to steer for target from `from`: the target, or a point beside the nearest remembered trap
    // on the way (the line bends round it on the side it already passes).
    engine::Vector3 AroundTraps(const engine::Vector3& from, const engine::Vector3& target) const;
    void RememberTrap(const engine::Vector3& at);
    engine::VehicleController* car() const;

  private:
    enum class Mode { Drive, Reverse, Respawned };
    engine::VehicleController* FindCar();
    BotRoute* Route();
    void TakeCar(engine::VehicleController* car);
    engine::Vector3 Target();
    void NearestWaypoint(const engine::Vector3& from);
    void NextTarget();
    void Drive(float dt);
    void DriveEvent(const engine::Vector3& pos, float dt);
    void Steer(const engine::Vector3& target, float cruise);
    void CheckHeadway(float dt);
    void Respawn(const std::string& why);
    // Stuck recovery: one step per failed headway check, false once the steps are used up.
    bool Recover();
    void EngageCrawl();
    void ReleaseCrawl();
    void CheckCrawlDone(float step);
    void Feed(float horizontal, float vertical);
    static void Log(const std::string& line);

    // What the bot looked up, held until it goes away or drops out of the search: a scene walk a
    // frame would cost more than all the driving.
    engine::Ref<engine::VehicleController> car_;
    engine::Ref<CustomInput> carInput_;
    engine::Ref<BotRoute> route_;
    engine::Vector3 home_, lastPos_, checkPos_;
    bool haveRoute_ = false;
    int waypoint_ = 0;
    engine::Vector3 wanderTarget_;
    Mode mode_ = Mode::Drive;
    float modeTime_ = 0;
    float checkTime_ = 0;
    float upsideDownTime_ = 0;
    int stuckInRow_ = 0;
    bool pressedR_ = false;
    float distance_ = 0;
    int reached_ = 0;
    int respawns_ = 0;
    float reverseSteer_ = 0;
    std::unique_ptr<BotEventRun> event_;
    // What the recovery changed, to put back once the car is free.
    bool crawling_ = false, hadLowRange_ = false, hadLockedDiff_ = false;
    float crawlHeadway_ = 0;
    std::vector<engine::Vector3> traps_;
};
