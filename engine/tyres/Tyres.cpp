/*
 * Turns a tyre's pressure into wheel physics values, and wheel contact into a flattening depth for
 * the visible mesh. Start pairs connections with wheels and records their unloaded radii; after
 * that each physics step pushes grip, rolling resistance and, if the manager allows it, the loaded
 * radius into the wheels. TyreBehaviour then reads the wheel back, using the connection's unloaded
 * radius as the scale between metres and mesh units.
 */
#include "engine/tyres/Tyres.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"

namespace engine {

namespace {
constexpr float kGripSwing = 0.25f;    // grip change on fully soft ground at either end of the range
constexpr float kRollingSwing = 0.6f;  // rolling resistance change at either end
constexpr float kDeflection = 0.03f;   // loaded radius: this much of the radius at nominal pressure
constexpr float kDeflectionSwing = 0.03f;

float Softness(float pressure) {
    return (WheelMeshConnection::kNominalPressure - pressure) * 2;
}
}  // namespace

// --- TyreManager ---

TyreManager& TyreManager::Current() {
    return Engine::Current().System<TyreManager>();
}

TyreVehicle* TyreManager::GetVehicle(const Rigidbody& body) {
    return body.gameObject()->GetComponent<TyreVehicle>();
}

// --- WheelMeshConnection ---

void WheelMeshConnection::SetPressure(float pressure) {
    // Grip and resistance reach the wheel here; the radius waits for the next physics step, where
    // the manager's switch decides whether it is written.
    pressure_ = std::clamp(pressure, 0.0f, 1.0f);
    Apply(false);
}

void WheelMeshConnection::SetRadius(float radius) {
    radius_ = std::max(0.0f, radius);
}

float WheelMeshConnection::LoadedRadius() const {
    // For a 0.35 m tyre this gives 0.329 at pressure 0, 0.3395 at 0.5 and the full 0.35 at 1.
    return radius_ * (1 - kDeflection - kDeflectionSwing * Softness(pressure_));
}

float WheelMeshConnection::SoftGroundGrip() const {
    return kGripSwing * Softness(pressure_);
}

float WheelMeshConnection::RollingResistanceFactor() const {
    return 1 + kRollingSwing * Softness(pressure_);
}

void WheelMeshConnection::Apply(bool radiusToo) const {
    WheelController* w = wheel.get();
    if (!w) return;
    w->softGroundGrip = SoftGroundGrip();
    w->rollingResistanceFactor = RollingResistanceFactor();
    if (radiusToo && radius_ > 0) w->radius = LoadedRadius();
}

// --- TyreVehicle ---

Rigidbody* TyreVehicle::rigidbody() const {
    return GetComponent<Rigidbody>();
}

void TyreVehicle::Link() {
    auto* vc = GetComponent<VehicleController>();
    const std::vector<WheelController*> none;
    const auto& wheels = vc ? vc->wheels() : none;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        WheelMeshConnection& c = connections[i];
        if (!c.wheel && i < wheels.size()) c.wheel = wheels[i];
        // Only an unset radius is read from the wheel. Once Apply has written a loaded radius
        // there, reading it again would shrink the tyre a second time: 0.35 becomes 0.3395, then
        // about 0.329.
        if (c.radius_ <= 0 && c.wheel) c.radius_ = c.wheel->radius;
    }
}

void TyreVehicle::Start() {
    Link();
}

void TyreVehicle::FixedUpdate() {
    bool radius = TyreManager::Current().autoRadiusUpdate();
    for (const WheelMeshConnection& c : connections) c.Apply(radius);
}

// --- TyreBehaviour ---

void TyreBehaviour::FixedUpdate() {
    WheelController* w = wheel ? wheel.get() : GetComponentInParent<WheelController>();
    deformation_ = 0;
    if (!w || !w->isGrounded() || w->radius <= 0) return;
    // Unloaded radius: the tyre record's, when this wheel has one.
    float unloaded = w->radius;
    if (VehicleController* vc = w->vehicle())
        if (auto* tv = vc->GetComponent<TyreVehicle>())
            for (const WheelMeshConnection& c : tv->connections)
                if (c.wheel.get() == w && c.radius() > 0) unloaded = c.radius();
    // With a mesh radius of 1, an unloaded radius of 0.35 m and the ground 0.329 m below the
    // centre, ground is 0.94 and the deformation 0.06.
    const float toMesh = radius / unloaded;
    const float ground = (w->wheelHit().distance - w->springLength) * toMesh;  // centre to ground
    if (ground > rayLength) return;
    deformation_ = std::max(0.0f, radius - ground);
}

}  // namespace engine
