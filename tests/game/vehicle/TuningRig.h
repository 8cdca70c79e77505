/*
 * Builds the car on which the tuning and wheel tests compute their expected numbers. BuildCar
 * creates the four wheels and then hands the same objects to the tyre record, the builder, its
 * wheel resizer and its spring settings, so a change made through one shows up in the others.
 * Wheels are indexed front left, front right, rear left, rear right everywhere. The whole car is
 * assembled inside one construction bracket, so its components find their references filled in
 * when they wake.
 */
#pragma once
// A small car for the tuning and wheel tests: a rigid body with its tyre record, four wheels with their
// meshes, tyres, brake discs and disc points, the car key, the pressures and the builder with known
// ranges. Nothing drives it; the preferences store lives in a temporary folder.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/WheelController.h"
#include "game/data/ItemKey.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/PressureSystem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace tuningtest {

using namespace engine;

// One wheel's objects, gathered so that tests can reach them by index. The pointers do not own
// anything and stay null until BuildCar runs.
struct RigWheel {
    GameObject* object = nullptr;
    WheelController* wc = nullptr;
    GameObject* mesh = nullptr;
    TyreBehaviour* tyre = nullptr;
    GameObject* disc = nullptr;
    GameObject* discPoint = nullptr;
};

class CarRig : public testsupport::EngineTest {
  protected:
    // The unscaled sizes. Tests derive their results from them: at the largest wheel scale of 1.3
    // the radius must be 0.4 * 1.3 = 0.52.
    static constexpr float kRadius = 0.4f, kWidth = 0.25f, kSpringLength = 0.3f, kSpringForce = 12000;
    // Half distances from the car's centre, so the front left wheel stands at x = -0.8, z = 1.3.
    static constexpr float kHalfTrack = 0.8f, kHalfBase = 1.3f;

    // The store is opened before a car exists, because its components may read stored choices as
    // soon as they start. The destructor body closes it before the member dir is destroyed.
    CarRig() { PlayerPrefs::Open(dir.File("prefs.sqlite")); }
    ~CarRig() override { PlayerPrefs::Close(); }

    // Builds the car (switched off when active is false, so a test can set fields before it starts).
    GameObject* BuildCar(bool active = true) {
        e.BeginConstruction();
        car = GameObject::Create("Car");
        // Stored choices are kept under this key; a test that saves or reads them must use "RIG"
        // too.
        car->AddComponent<ItemKey>()->Key = "RIG";
        body = car->AddComponent<Rigidbody>();
        body->SetMass(1200);
        // The rig has no ground, so with gravity on the body would fall while frames run.
        body->SetUseGravity(false);
        tyres = car->AddComponent<TyreVehicle>();
        pressure = car->AddComponent<PressureSystem>();
        builder = car->AddComponent<CarBuilder>();
        // The loop works the position out from the index: odd is right, below 2 is front. Index 2
        // is therefore RearLeft, at x = -0.8 and z = -1.3. Changing this order would break the
        // assignments further down.
        const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
        for (int i = 0; i < 4; ++i) {
            RigWheel& w = wheels[std::size_t(i)];
            w.object = GameObject::Create(names[i]);
            w.object->transform()->SetParent(car->transform(), false);
            w.object->transform()->SetLocalPosition(
                {i % 2 ? kHalfTrack : -kHalfTrack, 0, i < 2 ? kHalfBase : -kHalfBase});
            w.wc = w.object->AddComponent<WheelController>();
            w.wc->side = i % 2 ? WheelSide::Right : WheelSide::Left;
            w.wc->radius = kRadius;
            w.wc->tyreWidth = kWidth;
            w.wc->spring.maxLength = kSpringLength;
            w.wc->spring.maxForce = kSpringForce;
            w.mesh = GameObject::Create(std::string(names[i]) + "Mesh");
            w.mesh->transform()->SetParent(w.object->transform(), false);
            w.mesh->transform()->SetLocalScale({0.9f, 1.1f, 1.1f});
            w.wc->visual = w.mesh;
            w.tyre = w.mesh->AddComponent<TyreBehaviour>();
            // The tyre, the record's connection and the builder must all refer to the same
            // controller, or a resize would reach only some of them.
            w.tyre->wheel = w.wc;
            w.disc = GameObject::Create(std::string(names[i]) + "Disc");
            w.disc->transform()->SetParent(w.object->transform(), false);
            w.disc->transform()->SetLocalPosition({0, 0.05f, 0.02f});
            w.discPoint = GameObject::Create(std::string(names[i]) + "DiscPoint");
            w.discPoint->transform()->SetParent(w.object->transform(), false);
            w.discPoint->transform()->SetLocalPosition({0.01f, 0.1f, 0});
            // Connection i belongs to wheel i, so a test can read connection(0) as the front left
            // tyre.
            tyres->connection(i).wheel = w.wc;
        }
        Vardo::CarBuilder_Wheels& cw = builder->CarWheels;
        cw.FrontLeft = wheels[0].object;
        cw.FrontRight = wheels[1].object;
        cw.RearLeft = wheels[2].object;
        cw.RearRight = wheels[3].object;
        cw.FrontLeftDisc = wheels[0].disc;
        cw.FrontRightDisc = wheels[1].disc;
        cw.RearLeftDisc = wheels[2].disc;
        cw.RearRightDisc = wheels[3].disc;
        cw.FrontLeftDiscPoint = wheels[0].discPoint;
        cw.FrontRightDiscPoint = wheels[1].discPoint;
        cw.RearLeftDiscPoint = wheels[2].discPoint;
        cw.RearRightDiscPoint = wheels[3].discPoint;
        // The value for the low end of the offset slider is the larger one: at 0 the left wheel
        // moves inward by 0.1, from x = -0.8 to -0.7.
        builder->minWidthDistance = 0.1f;
        builder->maxWidthDistance = -0.05f;
        builder->minLongDistance = -0.1f;
        builder->maxLongDistance = 0.1f;
        builder->longDistance = 0.5f;
        WheelResizer& r = builder->wheelResizer;
        r.FrontLeft_Tyre = wheels[0].tyre;
        r.FrontRight_Tyre = wheels[1].tyre;
        r.RearLeft_Tyre = wheels[2].tyre;
        r.RearRight_Tyre = wheels[3].tyre;
        r.FrontLeft = wheels[0].wc;
        r.FrontRight = wheels[1].wc;
        r.RearLeft = wheels[2].wc;
        r.RearRight = wheels[3].wc;
        // These ranges multiply the wheel's own sizes. At the top end the radius becomes 0.4 * 1.3
        // = 0.52 and the width 0.25 * 1.6 = 0.4.
        r.minScaleRange = 0.9f;
        r.maxScaleRange = 1.3f;
        r.minWheelWidth = 0.8f;
        r.maxWheelWidth = 1.6f;
        r.defaultRadius = 2.0f;
        r.defaultRayLength = 1.5f;
        SpringSetting& s = builder->springSetting;
        s.FrontLeft = wheels[0].wc;
        s.FrontRight = wheels[1].wc;
        s.RearLeft = wheels[2].wc;
        s.RearRight = wheels[3].wc;
        s.minSpringLong = 0.5f;
        s.maxSpringLong = 1.5f;
        s.minSpringForce = 0.6f;
        s.maxSpringForce = 2.0f;
        // The state is set before construction ends, so a car built inactive does not start with
        // the rest. The caller can then add components and fields and must call SetActive(true)
        // itself.
        car->SetActive(active);
        e.EndConstruction();
        return car;
    }

    // Holds the preferences file, so every test begins with an empty store of its own.
    testsupport::TempDir dir;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    TyreVehicle* tyres = nullptr;
    PressureSystem* pressure = nullptr;
    CarBuilder* builder = nullptr;
    std::array<RigWheel, 4> wheels;
};

}  // namespace tuningtest
