#pragma once
// The tyre package: per-car tyre records with their pressures, and how pressure changes a tyre.
//
// A TyreVehicle sits on a car's rigid body object and holds four wheel-mesh connections, 0 and 1 the front
// pair, 2 and 3 the rear (left before right), each linking one tyre to its WheelController. A connection
// carries the tyre's pressure (0 = aired right down .. 1 = hard, 0.5 is the tyre's nominal pressure) and
// its radius (the unloaded radius of the tyre, what the wheel collider's radius is set from).
//
// What pressure does, relative to nominal (s = (0.5 - pressure) x 2, from -1 hard to +1 soft):
// - the contact patch lengthens and widens as the tyre squashes: grip on soft ground (sand, mud, snow,
//   grass, gravel, each by how soft its preset is) rises by up to 25 % at pressure 0 and falls by as much
//   at pressure 1; hard ground is not affected;
// - rolling resistance on firm ground rises with the patch: x1.6 at pressure 0, x0.4 at pressure 1; on
//   soft ground it goes the other way, since a squashed tyre sinks in less (fully so on sand and mud);
// - the tyre sits lower: its loaded radius is the unloaded radius less 3 % (+/- 3 % with s).
// While the automatic radius update is on (the default), every physics step sets each wheel's radius to
// its connection's loaded radius. Switch it off while resizing wheels by hand, set the wheels and tell the
// connections their new radius, then switch it back on.
//
// TyreBehaviour is the per-wheel set-up of the visible tyre deformation: a radius and a ray length in the
// tyre mesh's units; every step it works out how far the mesh is pressed flat where it meets the ground.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
class WheelController;
class TyreVehicle;

class TyreManager final : public EngineSystem {
  public:
    // The current engine's tyre package settings (made on first use).
    static TyreManager& Current();

    bool autoRadiusUpdate() const { return autoRadiusUpdate_; }
    void SetAutoRadiusUpdate(bool on) { autoRadiusUpdate_ = on; }
    // The tyre record of a car: the TyreVehicle on the rigid body's object, or null.
    static TyreVehicle* GetVehicle(const Rigidbody& body);

  private:
    bool autoRadiusUpdate_ = true;
};

class WheelMeshConnection {
  public:
    static constexpr float kNominalPressure = 0.5f;

    Ref<WheelController> wheel;

    float pressure() const { return pressure_; }
    // Clamped to 0..1; the wheel's grip and rolling resistance follow at once.
    void SetPressure(float pressure);
    // The tyre's unloaded radius (metres); the wheel collider's radius is made from it.
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // The radius the wheel rolls on at this pressure.
    float LoadedRadius() const;
    // Grip factor on fully soft ground and the rolling resistance factor at this pressure.
    float SoftGroundGrip() const;
    float RollingResistanceFactor() const;

    // Pushes the pressure effects into the wheel, and the loaded radius when asked.
    void Apply(bool radiusToo) const;

  private:
    friend class TyreVehicle;
    float pressure_ = kNominalPressure;
    float radius_ = 0;
};

class TyreVehicle final : public Component {
  public:
    // 0, 1 front left and right; 2, 3 rear left and right.
    std::array<WheelMeshConnection, 4> connections;

    WheelMeshConnection& connection(int index) { return connections.at(index); }
    Rigidbody* rigidbody() const;

    // Links unassigned connections to the vehicle controller's wheels in its order and takes each
    // unset radius from its wheel.
    void Start() override;
    void FixedUpdate() override;
    void Link();
};

class TyreBehaviour final : public Component {
  public:
    float radius = 1;            // the tyre mesh's radius, in its own units
    float rayLength = 1;         // how far below the centre it looks for the ground, mesh units
    Ref<WheelController> wheel;  // null: the WheelController on this object or above it

    // How far the mesh is pressed flat at the bottom, mesh units (0 in the air).
    float deformation() const { return deformation_; }

    void FixedUpdate() override;

  private:
    float deformation_ = 0;
};

}  // namespace engine
