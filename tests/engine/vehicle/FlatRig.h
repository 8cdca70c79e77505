#pragma once
// A four-wheeled car on an analytic plane (optionally tilted, optionally with a hole), integrated without
// the physics engine: the model's own velocity copy is taken as the body's new velocity, exactly what the
// physics step does with the impulses. Lets the vehicle model be tested on its own.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/vehicle/VehicleDynamics.h"

namespace vehicletest {

using namespace engine;

struct FlatRig {
    // The car.
    float mass = 1500;
    Vector3 boxSize{1.8f, 1.4f, 4.2f};
    VehicleEngine engine;
    Clutch clutch;
    Transmission transmission;
    Brakes brakes;
    AxleSettings front, rear;
    WheelDynamics wheels[4];
    Vector3 mounts[4] = {
        {-0.8f, -0.1f, 1.5f}, {0.8f, -0.1f, 1.5f}, {-0.8f, -0.1f, -1.2f}, {0.8f, -0.1f, -1.2f}};
    VehicleDynamics model;
    // Stand-ins for the body's collider: corners of the floor that rest on the ground if the car sinks.
    std::vector<Vector3> bodyCorners{
        {-0.5f, -0.45f, 2.1f}, {0.5f, -0.45f, 2.1f}, {-0.5f, -0.45f, -2.1f}, {0.5f, -0.45f, -2.1f}};
    float steerAngle = 0;  // degrees, front axle
    float dragArea = 0.45f * 2.6f;

    // Its pose.
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Vector3 velocity, angularVelocity;

    // The ground: a plane through the origin rising by slopeDeg towards +z; hole(x, z) true where it is
    // missing.
    float slopeDeg = 0;
    FrictionPreset preset = FrictionPreset::DryTarmac;
    std::function<bool(const Vector3&)> hole;
    Vector3 gravity{0, -9.81f, 0};
    float time = 0;

    FlatRig() {
        front.steerCoefficient = 1;
        rear.handbrakeCoefficient = 1;
        for (auto& w : wheels) w.nominalLoad = mass * 9.81f / 4;
    }

    Vector3 GroundNormal() const {
        float a = slopeDeg * Mathf::Deg2Rad;
        return {0, std::cos(a), -std::sin(a)};
    }
    Vector3 Downhill() const {
        float a = slopeDeg * Mathf::Deg2Rad;
        return {0, -std::sin(a), -std::cos(a)};
    }

    // Places the car resting on the ground at distance s along the slope, facing uphill.
    void Place(float s = 0) {
        float a = slopeDeg * Mathf::Deg2Rad;
        rotation = Quaternion::AngleAxis(-slopeDeg, Vector3::right());
        Vector3 along{0, std::sin(a), std::cos(a)};
        position = along * s + GroundNormal() * 0.69f;
        velocity = angularVelocity = Vector3::zero();
    }

    std::vector<const AxleSettings*> Axles() const { return {&front, &rear}; }

    void Step(float vertical, float handbrake = 0, float dt = 0.02f) {
        for (auto& w : wheels) w.activeFrictionPreset = preset;
        VehicleParts parts;
        parts.engine = &engine;
        parts.clutch = &clutch;
        parts.transmission = &transmission;
        parts.brakes = &brakes;
        parts.axles = Axles();
        for (auto& w : wheels) parts.wheels.push_back(&w);
        parts.dragArea = dragArea;

        Vector3 up = rotation * Vector3::up();
        Vector3 fwd = rotation * Vector3::forward();
        for (int i = 0; i < 4; ++i) {
            WheelDynamics& w = wheels[i];
            float steer = i < 2 ? steerAngle * front.steerCoefficient : steerAngle * rear.steerCoefficient;
            w.mountPoint = position + rotation * mounts[i];
            w.up = up;
            w.heading = Quaternion::AngleAxis(steer, up) * fwd;
            w.contact = {};
            Vector3 n = GroundNormal();
            Vector3 dir = up * -1.0f;
            float denom = Vector3::Dot(dir, n);
            float reach = w.spring.maxLength + w.radius + 0.1f;
            if (denom < -1e-4f) {
                float t = -Vector3::Dot(w.mountPoint, n) / denom;
                Vector3 p = w.mountPoint + dir * t;
                if (t >= 0 && t <= reach && !(hole && hole(p))) {
                    w.contact.valid = true;
                    w.contact.point = p;
                    w.contact.normal = n;
                    w.contact.distance = t;
                }
            }
        }
        float forwardSpeed = Vector3::Dot(velocity, fwd);
        float gearbox = VehicleDynamics::ShiftRPM(parts, forwardSpeed);
        auto pedals =
            transmission.Automatic(vertical, forwardSpeed, gearbox, clutch.engagement() > 0.95f, dt);

        // Body corners touching the ground: a stiff penalty contact, as a body collider would give.
        for (const Vector3& c : bodyCorners) {
            Vector3 p = position + rotation * c;
            float depth = -Vector3::Dot(p, GroundNormal());
            if (depth <= 0 || (hole && hole(p))) continue;
            Vector3 pv = velocity + Vector3::Cross(angularVelocity, p - position);
            float f = std::max(0.0f, 300000 * depth - 20000 * Vector3::Dot(pv, GroundNormal()));
            Vector3 j = GroundNormal() * (f * dt);
            velocity = velocity + j / mass;
            Vector3 d0 = boxSize;
            Vector3 in0{mass / 12 * (d0.y * d0.y + d0.z * d0.z), mass / 12 * (d0.x * d0.x + d0.z * d0.z),
                        mass / 12 * (d0.x * d0.x + d0.y * d0.y)};
            angularVelocity = angularVelocity + WorldInverseInertia(in0) * Vector3::Cross(p - position, j);
        }

        BodyState body;
        body.velocity = velocity;
        body.angularVelocity = angularVelocity;
        body.centerOfMass = position;
        body.inverseMass = 1 / mass;
        Vector3 d = boxSize;
        Vector3 inertia{mass / 12 * (d.y * d.y + d.z * d.z), mass / 12 * (d.x * d.x + d.z * d.z),
                        mass / 12 * (d.x * d.x + d.y * d.y)};
        body.inverseInertia = WorldInverseInertia(inertia);
        StepInput in;
        in.throttle = pedals.throttle;
        in.brake = pedals.brake;
        in.handbrake = handbrake;
        model.Step(parts, body, gravity, dt, in);

        velocity = body.velocity;
        angularVelocity = body.angularVelocity;
        position = position + velocity * dt;
        float w = angularVelocity.magnitude();
        if (w > 1e-9f)
            rotation = Quaternion::Normalize(
                Quaternion::AngleAxis(w * dt * Mathf::Rad2Deg, angularVelocity / w) * rotation);
        time += dt;
    }

    Mat3 WorldInverseInertia(const Vector3& local) const {
        Vector3 ax[3] = {rotation * Vector3::right(), rotation * Vector3::up(),
                         rotation * Vector3::forward()};
        float inv[3] = {1 / local.x, 1 / local.y, 1 / local.z};
        Mat3 m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                float s = 0;
                for (int k = 0; k < 3; ++k) s += ax[k][r] * inv[k] * ax[k][c];
                m.m[r][c] = s;
            }
        return m;
    }

    float ForwardSpeed() const { return Vector3::Dot(velocity, rotation * Vector3::forward()); }

    void StartEngine() {
        engine.Start();
        for (int i = 0; i < 100 && engine.starting(); ++i) Step(0);
    }
};

}  // namespace vehicletest
