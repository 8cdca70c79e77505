/*
 * Turns stored slider values into wheel, spring and position changes on the car. Start copies the
 * tuning record into the sliders, lets the resizer and the spring setting take the built sizes,
 * and applies everything once. After that Update compares each slider with its last applied value
 * and reapplies what differs. Multipliers act on the built sizes taken at the start, so repeated
 * changes don't build up. SaveTuningData gathers the live values back into a record.
 */
#include "game/vehicle/CarBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/WheelController.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/vehicle/PressureSystem.h"

using namespace engine;

namespace {
// Nothing is clamped: 0 gives min, 1 gives max, and a value outside that range runs past them.
// With min 0.8 and max 1.2, a slider at 0.5 gives 0.8 + 0.5 x 0.4 = 1.0.
float Map(float v, float min, float max) {
    return min + v * (max - min);
}
}  // namespace

// --- WheelResizer ---

std::vector<WheelController*> WheelResizer::Wheels() const {
    // Unassigned wheels are left out, so the loops over this list can use each pointer unchecked.
    std::vector<WheelController*> out;
    for (WheelController* w : {FrontLeft.get(), FrontRight.get(), RearLeft.get(), RearRight.get()})
        if (w) out.push_back(w);
    return out;
}

std::vector<TyreBehaviour*> WheelResizer::Tyres() const {
    std::vector<TyreBehaviour*> out;
    for (TyreBehaviour* t :
         {FrontLeft_Tyre.get(), FrontRight_Tyre.get(), RearLeft_Tyre.get(), RearRight_Tyre.get()})
        if (t) out.push_back(t);
    return out;
}

// Must run while the front-left wheel still has its built sizes, since these become the base of
// every later resize.
void WheelResizer::Init(Rigidbody& body) {
    FrontWheels.clear();
    RearWheels.clear();
    vehicle = TyreManager::GetVehicle(body);
    if (vehicle) {
        // Connections 0 and 1 are used as the front pair, 2 and 3 as the rear. These are plain
        // pointers into the vehicle, so they are good only as long as it keeps its connections.
        FrontWheels = {&vehicle->connection(0), &vehicle->connection(1)};
        RearWheels = {&vehicle->connection(2), &vehicle->connection(3)};
    }
    // Zero makes the first UpdateScale apply the size again, unless the slider itself is at 0.
    tempScale = 0;
    if (WheelController* fl = FrontLeft.get()) {
        startRadius = fl->radius;
        wheelCollWidth = fl->tyreWidth;
        if (GameObject* mesh = fl->visual.get()) {
            // The mesh's local y scale serves as its radius base and its x scale as its width
            // base; Resize uses the radius base for z too.
            Vector3 s = mesh->transform()->localScale();
            startRadiusMesh = s.y;
            startWidthMesh = s.x;
        }
    }
    // All tyres go back to the defaults before the base is read from one of them, so the base is
    // the default and not a size left by an earlier resize.
    for (TyreBehaviour* t : Tyres()) {
        t->radius = defaultRadius;
        t->rayLength = defaultRayLength;
    }
    if (TyreBehaviour* t = FrontLeft_Tyre.get()) {
        tyreRadius = t->radius;
        tyreRayLength = t->rayLength;
    } else {
        tyreRadius = defaultRadius;
        tyreRayLength = defaultRayLength;
    }
    scaleRangeValue = Map(scaleRange, minScaleRange, maxScaleRange);
    wheelWidthValue = Map(wheelWidth, minWheelWidth, maxWheelWidth);
    Resize();
}

void WheelResizer::UpdateScale() {
    // Copied before the comparisons, so a new size also reaches the width check below. When the
    // slider goes from 0.5 to 0.6, the first Resize still uses the old width multiplier; the
    // second block then maps 0.6 for the width and resizes again, which leaves both up to date.
    wheelWidth = scaleRange;
    if (scaleRange != tempScale) {
        tempScale = scaleRange;
        scaleRangeValue = Map(scaleRange, minScaleRange, maxScaleRange);
        Resize();
    }
    if (wheelWidth != tempWheelWidth) {
        wheelWidthValue = Map(wheelWidth, minWheelWidth, maxWheelWidth);
        tempWheelWidth = wheelWidth;
        Resize();
    }
}

// Works from the start values and the two multipliers, never from the current sizes, so calling it
// twice gives the same result. With a built radius of 0.4 and a multiplier of 1.25, every wheel
// and connection gets 0.5.
void WheelResizer::Resize() {
    // The tyre package would otherwise put its own radius back into the wheels halfway through.
    TyreManager& tyres = TyreManager::Current();
    tyres.SetAutoRadiusUpdate(false);
    Vector3 meshScale(startWidthMesh * wheelWidthValue, startRadiusMesh * scaleRangeValue,
                      startRadiusMesh * scaleRangeValue);
    for (TyreBehaviour* t : Tyres()) {
        t->radius = scaleRangeValue * tyreRadius * 0.29f;
        t->rayLength = scaleRangeValue * tyreRayLength;
    }
    const float radius = startRadius * scaleRangeValue;
    for (WheelController* w : Wheels()) {
        w->tyreWidth = wheelCollWidth * wheelWidthValue;
        w->radius = radius;
    }
    for (WheelMeshConnection* c : FrontWheels) c->SetRadius(radius);
    for (WheelMeshConnection* c : RearWheels) c->SetRadius(radius);
    for (WheelController* w : Wheels())
        if (GameObject* mesh = w->visual.get()) mesh->transform()->SetLocalScale(meshScale);
    // Switched back on only after the tyres, wheels and connections have all been given their new
    // radius.
    tyres.SetAutoRadiusUpdate(true);
}

// --- SpringSetting ---

std::vector<WheelController*> SpringSetting::Wheels() const {
    std::vector<WheelController*> out;
    for (WheelController* w : {FrontLeft.get(), FrontRight.get(), RearLeft.get(), RearRight.get()})
        if (w) out.push_back(w);
    return out;
}

// The front-left spring is read before anything is resized and serves as the base for all four
// wheels. Like the wheel sizes, it must still hold the built values here.
void SpringSetting::Init() {
    tempSpringSize = tempSpringForce = 0;
    if (WheelController* fl = FrontLeft.get()) {
        orginForce = fl->spring.maxForce;
        orginSize = fl->spring.maxLength;
    }
    springLongValue = Map(springLong, minSpringLong, maxSpringLong);
    springForceValue = Map(springForce, minSpringForce, maxSpringForce);
    ResizeSpring();
    ResizeSpringForce();
}

// Travel and force each have their own last applied value, so moving one slider leaves the other's
// spring setting alone.
void SpringSetting::UpdateScale() {
    if (springLong != tempSpringSize) {
        tempSpringSize = springLong;
        springLongValue = Map(springLong, minSpringLong, maxSpringLong);
        ResizeSpring();
    }
    if (springForce != tempSpringForce) {
        tempSpringForce = springForce;
        springForceValue = Map(springForce, minSpringForce, maxSpringForce);
        ResizeSpringForce();
    }
}

void SpringSetting::ResizeSpring() {
    for (WheelController* w : Wheels()) w->spring.maxLength = springLongValue * orginSize;
}

void SpringSetting::ResizeSpringForce() {
    for (WheelController* w : Wheels()) w->spring.maxForce = springForceValue * orginForce;
}

// --- CarBuilder ---

std::string CarBuilder::CarKey() const {
    // Without an ItemKey above this object the key is empty, and the tuning is read and stored
    // under that empty key.
    ItemKey* key = GetComponentInParent<ItemKey>();
    return key ? key->Key : std::string();
}

void CarBuilder::Start() {
    TuningData = DB::Read_TuningData(CarKey());
    // The sliders are filled before the Init calls below, which map and apply whatever values they
    // find.
    wheelResizer.scaleRange = TuningData.WheelSize;
    wheelResizer.wheelWidth = TuningData.WheelSize;
    springSetting.springLong = TuningData.SuspansionLength;
    springSetting.springForce = TuningData.SuspansionForce;
    if (auto* pressure = GetComponentInParent<PressureSystem>()) {
        pressure->FrontPressure = TuningData.WheelFrontPressure;
        pressure->RearPressure = TuningData.WHeelRearPressure;
    }
    widthDistance = TuningData.WheelOffset;
    widthDistanceValue = Map(widthDistance, minWidthDistance, maxWidthDistance);
    longDistanceValue = Map(longDistance, minLongDistance, maxLongDistance);
    // Has to come before DistanceUpdate, because the wheels are placed from the built positions.
    CarWheels.BackUpPos();
    if (auto* body = GetComponentInParent<Rigidbody>()) wheelResizer.Init(*body);
    springSetting.Init();
    DistanceUpdate();
    // Set last, so a start-up that breaks off earlier leaves Update idle.
    ready_ = true;
}

void CarBuilder::Update() {
    // Until the start-up has run (it fails when the tuning cannot be read) there are no built
    // positions to place the wheels from.
    if (!ready_) return;
    wheelResizer.UpdateScale();
    springSetting.UpdateScale();
    if (widthDistance != tempWidthDistance) {
        tempWidthDistance = widthDistance;
        DistanceUpdate();
    }
    if (longDistance != tempLongDistance) {
        tempLongDistance = longDistance;
        DistanceUpdate();
    }
}

// Maps both sliders on each call, so a change to either one passes SetPos a current pair.
void CarBuilder::DistanceUpdate() {
    longDistanceValue = Map(longDistance, minLongDistance, maxLongDistance);
    widthDistanceValue = Map(widthDistance, minWidthDistance, maxWidthDistance);
    CarWheels.SetPos(widthDistanceValue, longDistanceValue);
}

void CarBuilder::SaveTuningData() {
    Data::TuningData record;
    record.WheelOffset = widthDistance;
    // The width follows the size; the size is what the player set, even before the next frame.
    record.WheelSize = wheelResizer.scaleRange;
    record.SuspansionLength = springSetting.springLong;
    record.SuspansionForce = springSetting.springForce;
    if (auto* pressure = GetComponentInParent<PressureSystem>()) {
        record.WheelFrontPressure = pressure->FrontPressure;
        record.WHeelRearPressure = pressure->RearPressure;
    } else {
        // With no pressure system to ask, the pressures from the last loaded or saved record are
        // carried over instead of being stored as blanks.
        record.WheelFrontPressure = TuningData.WheelFrontPressure;
        record.WHeelRearPressure = TuningData.WHeelRearPressure;
    }
    DB::Save_TuningData(CarKey(), record);
    TuningData = record;
}
