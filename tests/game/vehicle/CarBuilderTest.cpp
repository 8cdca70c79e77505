// The car builder: stored tuning applied on the car's first frame, live changes applied the next
// frame, wheel size, track and wheel base, springs, and saving.
#include <gtest/gtest.h>

#include "game/data/DB.h"
#include "game/vehicle/TuningRig.h"

namespace tuningtest {
namespace {

// These tests drive a built car through its builder. A test may first save a tuning, then calls
// BuildCar, runs frames, and compares wheels, tyres, springs and pressures with the figures the
// rig was built with. Later slider changes are written straight into the builder or the pressure
// system and are expected on the parts one frame on. Expected values are written as built figure
// times or plus the slider's share, so a result that drifts from the built car shows up at once.
class CarBuilderTest : public CarRig {};

TEST_F(CarBuilderTest, ANewCarGetsTheStoreDefaults) {
    BuildCar();
    Frames(2);
    const Data::TuningData& t = builder->TuningData;
    EXPECT_FLOAT_EQ(t.WheelSize, 0);
    EXPECT_FLOAT_EQ(t.WheelOffset, 1);
    EXPECT_FLOAT_EQ(t.SuspansionLength, 0.2f);
    EXPECT_FLOAT_EQ(t.SuspansionForce, 0.2f);
    // Smallest wheels, track at maxWidthDistance (-0.05: wheels out), wheel base as built.
    EXPECT_FLOAT_EQ(wheels[0].wc->tyreWidth, kWidth * 0.8f);
    EXPECT_FLOAT_EQ(tyres->connection(0).radius(), kRadius * 0.9f);
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().x, -kHalfTrack - 0.05f);
    EXPECT_FLOAT_EQ(wheels[1].object->transform()->localPosition().x, kHalfTrack + 0.05f);
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().z, kHalfBase);
    // Travel and stiffness 0.2 of their ranges.
    for (const RigWheel& w : wheels) {
        EXPECT_FLOAT_EQ(w.wc->spring.maxLength, kSpringLength * (0.5f + 0.2f * 1.0f));
        EXPECT_FLOAT_EQ(w.wc->spring.maxForce, kSpringForce * (0.6f + 0.2f * 1.4f));
    }
    // Pressures 0.5 on all four tyres.
    EXPECT_FLOAT_EQ(pressure->FrontPressure, 0.5f);
    EXPECT_FLOAT_EQ(pressure->RearPressure, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(tyres->connection(i).pressure(), 0.5f);
}

TEST_F(CarBuilderTest, WheelSizeDrivesRadiusWidthTyresAndMeshesFromTheBuiltValues) {
    BuildCar();
    Frames(2);
    struct Case {
        float size, scale, width;
    };
    // Each slider runs straight between two factors: scale 0.9 + 0.4 * size and width 0.8 + 0.8 *
    // size, so 0.5 gives 1.1 and 1.2. Going from largest to smallest to middle matters: scaling
    // the current radius instead of the built one would give 1.3 * 0.9 = 1.17 on the second case.
    for (Case c : {Case{1, 1.3f, 1.6f}, Case{0, 0.9f, 0.8f}, Case{0.5f, 1.1f, 1.2f}}) {
        SCOPED_TRACE(c.size);
        builder->wheelResizer.scaleRange = c.size;
        Frames(1);
        // Only scaleRange was set, so this shows that the width slider follows the size slider.
        EXPECT_FLOAT_EQ(builder->wheelResizer.wheelWidth, c.size);
        for (int i = 0; i < 4; ++i) {
            const RigWheel& w = wheels[std::size_t(i)];
            EXPECT_FLOAT_EQ(w.wc->tyreWidth, kWidth * c.width);
            EXPECT_FLOAT_EQ(tyres->connection(i).radius(), kRadius * c.scale);
            EXPECT_FLOAT_EQ(w.tyre->radius, 0.29f * c.scale * 2.0f);
            EXPECT_FLOAT_EQ(w.tyre->rayLength, c.scale * 1.5f);
            Vector3 s = w.mesh->transform()->localScale();
            EXPECT_FLOAT_EQ(s.x, 0.9f * c.width);
            EXPECT_FLOAT_EQ(s.y, 1.1f * c.scale);
            EXPECT_FLOAT_EQ(s.z, 1.1f * c.scale);
        }
        // The wheels roll on the tyres' loaded radius, made from the new size.
        Seconds(0.05);
        EXPECT_FLOAT_EQ(wheels[3].wc->radius, tyres->connection(3).LoadedRadius());
        EXPECT_TRUE(TyreManager::Current().autoRadiusUpdate());
    }
}

TEST_F(CarBuilderTest, TrackAndWheelBaseAlwaysStartFromTheBuiltPositions) {
    BuildCar();
    Frames(2);
    // Repeating the two settings exposes offsets that pile up. Adding to the current position
    // would move a left wheel by 0.1 + 0.025 in each pass, 0.375 after three, where the last
    // setting alone gives 0.025.
    for (int pass = 0; pass < 3; ++pass) {
        builder->widthDistance = 0;  // +0.1: wheels in
        builder->longDistance = 1;   // +0.1: base longer
        Frames(1);
        builder->widthDistance = 0.5f;  // +0.025
        builder->longDistance = 0;      // -0.1
        Frames(1);
    }
    const float w = 0.025f, l = -0.1f;
    auto local = [](GameObject* g) { return g->transform()->localPosition(); };
    // Left wheels sit at negative x and rear wheels at negative z, so the signs flip by side and
    // by axle. With l = -0.1 the front axle moves back 0.1 and the rear one forward 0.1, which
    // shortens the wheel base by 0.2 in all.
    EXPECT_FLOAT_EQ(local(wheels[0].object).x, -kHalfTrack + w);
    EXPECT_FLOAT_EQ(local(wheels[0].object).z, kHalfBase + l);
    EXPECT_FLOAT_EQ(local(wheels[1].object).x, kHalfTrack - w);
    EXPECT_FLOAT_EQ(local(wheels[1].object).z, kHalfBase + l);
    EXPECT_FLOAT_EQ(local(wheels[2].object).x, -kHalfTrack + w);
    EXPECT_FLOAT_EQ(local(wheels[2].object).z, -kHalfBase - l);
    EXPECT_FLOAT_EQ(local(wheels[3].object).x, kHalfTrack - w);
    EXPECT_FLOAT_EQ(local(wheels[3].object).z, -kHalfBase - l);
    // Discs and disc points go the other way, sideways only; the discs keep their height and length.
    EXPECT_FLOAT_EQ(local(wheels[0].disc).x, -w);
    EXPECT_FLOAT_EQ(local(wheels[1].disc).x, w);
    EXPECT_FLOAT_EQ(local(wheels[2].disc).x, -w);
    EXPECT_FLOAT_EQ(local(wheels[3].disc).x, w);
    EXPECT_FLOAT_EQ(local(wheels[0].disc).y, 0.05f);
    EXPECT_FLOAT_EQ(local(wheels[0].disc).z, 0.02f);
    // Both disc points are built at x = 0.01, not mirrored, and the shift is added to that: -0.015
    // on the left and 0.035 on the right.
    EXPECT_FLOAT_EQ(local(wheels[0].discPoint).x, 0.01f - w);
    EXPECT_FLOAT_EQ(local(wheels[1].discPoint).x, 0.01f + w);
    EXPECT_FLOAT_EQ(local(wheels[1].discPoint).y, 0.1f);
    EXPECT_FLOAT_EQ(builder->CarWheels.widthDis, w);
    EXPECT_FLOAT_EQ(builder->CarWheels.longDis, l);
}

TEST_F(CarBuilderTest, StoredTuningIsAppliedAndPressuresReachTheTyresWhateverStartsFirst) {
    // Each figure differs from the store's default (size 0, offset 1, travel and stiffness 0.2,
    // pressures 0.5), so a car built from the defaults could not pass.
    Data::TuningData t;
    t.WheelSize = 1;
    t.WheelOffset = 0;
    t.SuspansionLength = 1;
    t.SuspansionForce = 0;
    t.WheelFrontPressure = 0.2f;
    t.WHeelRearPressure = 0.9f;
    // The save has to come before BuildCar, so that the figures are there to be read when the car
    // starts.
    DB::Save_TuningData("RIG", t);
    BuildCar();
    Frames(2);
    EXPECT_FLOAT_EQ(tyres->connection(0).radius(), kRadius * 1.3f);
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().x, -kHalfTrack + 0.1f);
    EXPECT_FLOAT_EQ(wheels[2].wc->spring.maxLength, kSpringLength * 1.5f);
    EXPECT_FLOAT_EQ(wheels[2].wc->spring.maxForce, kSpringForce * 0.6f);
    EXPECT_FLOAT_EQ(tyres->connection(0).pressure(), 0.2f);
    EXPECT_FLOAT_EQ(tyres->connection(1).pressure(), 0.2f);
    EXPECT_FLOAT_EQ(tyres->connection(2).pressure(), 0.9f);
    EXPECT_FLOAT_EQ(tyres->connection(3).pressure(), 0.9f);

    // A pressure changed from outside reaches its pair in the next frame.
    pressure->RearPressure = 0.4f;
    // Only the rear value was written. The front pair must keep its stored 0.2, so the two values
    // may not be mixed up or reset on the way to the tyres.
    Frames(1);
    EXPECT_FLOAT_EQ(tyres->connection(2).pressure(), 0.4f);
    EXPECT_FLOAT_EQ(tyres->connection(0).pressure(), 0.2f);
}

TEST_F(CarBuilderTest, SavingRightAfterASizeChangeStoresTheNewSize) {
    BuildCar();
    Frames(2);
    builder->wheelResizer.scaleRange = 0.7f;
    builder->springSetting.springForce = 0.9f;
    builder->widthDistance = 0.3f;
    pressure->FrontPressure = 0.1f;
    // No frame runs between the changes and the save. SaveTuningData therefore has to collect the
    // live values itself; relying on what the last frame applied would store size 0 instead of
    // 0.7.
    builder->SaveTuningData();
    Data::TuningData t = DB::Read_TuningData("RIG");
    EXPECT_FLOAT_EQ(t.WheelSize, 0.7f);
    EXPECT_FLOAT_EQ(t.SuspansionForce, 0.9f);
    // Figures nobody touched must survive the save with the values they had, here the default
    // travel and, below, the default rear pressure.
    EXPECT_FLOAT_EQ(t.SuspansionLength, 0.2f);
    EXPECT_FLOAT_EQ(t.WheelOffset, 0.3f);
    EXPECT_FLOAT_EQ(t.WheelFrontPressure, 0.1f);
    EXPECT_FLOAT_EQ(t.WHeelRearPressure, 0.5f);
    EXPECT_FLOAT_EQ(builder->TuningData.WheelSize, 0.7f);
}

TEST_F(CarBuilderTest, ABuilderThatCannotReadTheTuningLeavesTheCarAsBuilt) {
    // Closing the prefs before the car exists makes the read of its tuning fail.
    PlayerPrefs::Close();
    BuildCar();
    Frames(3);
    EXPECT_TRUE(ConsoleHas("CarBuilder"));
    // A failed read must not be taken for a default tuning: the default offset of 1 would put this
    // wheel at -kHalfTrack - 0.05, and size 0 would shrink the width to 0.8 and the mesh height to
    // 0.9 of the built figures.
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().x, -kHalfTrack);
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().z, kHalfBase);
    EXPECT_FLOAT_EQ(wheels[0].wc->tyreWidth, kWidth);
    EXPECT_FLOAT_EQ(wheels[0].mesh->transform()->localScale().y, 1.1f);
}

}  // namespace
}  // namespace tuningtest
