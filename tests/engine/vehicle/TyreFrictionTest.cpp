/*
 * Checks the tyre model as plain functions, without a car or a physics world: the normalised slip
 * curve, the force that EvaluateTyre derives from slip, load and preset, and the parsing of preset
 * names. Input builds the slip state that the force tests vary one value at a time. Expected
 * forces come mostly from the preset table itself, as peak friction times load, so retuning a
 * preset need not break them. Ordering checks between presets and loads cover what has no exact
 * figure.
 */
#include "engine/vehicle/TyreFriction.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The default load equals the nominal load of 4000 N, so load sensitivity stays out of a result
// unless a test passes another load. The coefficients and grip factor keep their defaults.
TyreSlipInput Input(FrictionPreset preset, float slipRatio, float slipAngle, float load = 4000) {
    TyreSlipInput in;
    in.preset = preset;
    in.slipRatio = slipRatio;
    in.slipAngle = slipAngle;
    in.load = load;
    in.nominalLoad = 4000;
    return in;
}

}  // namespace

TEST(SlipCurve, PeaksAtOneAndSettlesAtTheSlidingFriction) {
    // Walks the presets by number, so a preset added within the count is tested without a change
    // here.
    for (int i = 0; i < kFrictionPresetCount; ++i) {
        const FrictionPresetData& p = PresetData(static_cast<FrictionPreset>(i));
        SCOPED_TRACE(p.name);
        EXPECT_FLOAT_EQ(SlipCurve(0, p.peakFriction, p.slideFriction), 0);
        EXPECT_NEAR(SlipCurve(1, p.peakFriction, p.slideFriction), 1, 1e-4);
        // Values on both sides of 1 must be lower, which shows that the peak lies at 1 and is not
        // a plateau.
        EXPECT_LT(SlipCurve(0.9f, p.peakFriction, p.slideFriction), 1);
        EXPECT_LT(SlipCurve(1.1f, p.peakFriction, p.slideFriction), 1);
        // Far past the peak the tyre slides: the curve settles at slide / peak.
        EXPECT_NEAR(SlipCurve(500, p.peakFriction, p.slideFriction), p.slideFriction / p.peakFriction, 0.02);
    }
}

TEST(TyreForce, PeakForceFollowsThePresetsGrip) {
    // At each preset's own peak slip the force is its peak friction times the load.
    for (int i = 0; i < kFrictionPresetCount; ++i) {
        auto preset = static_cast<FrictionPreset>(i);
        const FrictionPresetData& p = PresetData(preset);
        SCOPED_TRACE(p.name);
        TyreForce f = EvaluateTyre(Input(preset, p.peakSlipRatio, 0));
        EXPECT_NEAR(f.longitudinal, p.peakFriction * 4000, 1);
        EXPECT_NEAR(f.lateral, 0, 1e-3);
    }
    // Here all four get the same slip ratio of 0.1 instead of their own peak, as wheels of one car
    // would.
    float ice = EvaluateTyre(Input(FrictionPreset::Ice, 0.1f, 0)).longitudinal;
    float snow = EvaluateTyre(Input(FrictionPreset::Snow, 0.1f, 0)).longitudinal;
    float gravel = EvaluateTyre(Input(FrictionPreset::Gravel, 0.1f, 0)).longitudinal;
    float tarmac = EvaluateTyre(Input(FrictionPreset::DryTarmac, 0.1f, 0)).longitudinal;
    EXPECT_LT(ice, snow);
    EXPECT_LT(snow, gravel);
    EXPECT_LT(gravel, tarmac);
}

TEST(TyreForce, SignsFollowTheSlip) {
    TyreForce drive = EvaluateTyre(Input(FrictionPreset::DryTarmac, 0.05f, 0));
    TyreForce brake = EvaluateTyre(Input(FrictionPreset::DryTarmac, -0.05f, 0));
    EXPECT_GT(drive.longitudinal, 0);
    // Equal size with opposite sign: the longitudinal force is symmetric about zero slip.
    EXPECT_FLOAT_EQ(brake.longitudinal, -drive.longitudinal);
    // Sliding to the right gives a force to the left.
    EXPECT_LT(EvaluateTyre(Input(FrictionPreset::DryTarmac, 0, 0.05f)).lateral, 0);
    EXPECT_GT(EvaluateTyre(Input(FrictionPreset::DryTarmac, 0, -0.05f)).lateral, 0);
}

TEST(TyreForce, CombinedSlipSharesOneFrictionCircle) {
    // A positive slip angle gives a negative lateral force, so the sign is flipped to compare
    // sizes.
    float sideAlone = -EvaluateTyre(Input(FrictionPreset::DryTarmac, 0, 0.1f)).lateral;
    float previous = sideAlone;
    // The ratios must stay in rising order, because each pass compares its side force with that of
    // the pass before.
    for (float kappa : {0.05f, 0.1f, 0.3f, 1.0f}) {
        TyreForce f = EvaluateTyre(Input(FrictionPreset::DryTarmac, kappa, 0.1f));
        EXPECT_LT(-f.lateral, previous) << kappa;  // a spinning wheel loses its side grip
        previous = -f.lateral;
        // The resultant of both forces is bounded, not each one alone: at most 1.2 * 4000 + 1 =
        // 4801 N.
        EXPECT_LE(std::hypot(f.longitudinal, f.lateral), 1.2f * 4000 + 1);
    }
    EXPECT_LT(previous, 0.3f * sideAlone);
}

TEST(TyreForce, CoefficientsScaleGripAndMoveThePeak) {
    TyreSlipInput in = Input(FrictionPreset::Gravel, 0.08f, 0);
    float base = EvaluateTyre(in).longitudinal;
    in.forward.forceCoefficient = 0.5f;
    EXPECT_NEAR(EvaluateTyre(in).longitudinal, 0.5f * base, 1e-2);

    // A larger slip coefficient moves the peak to a larger slip ratio.
    in.forward.forceCoefficient = 1;
    in.forward.slipCoefficient = 2;
    float peak = PresetData(FrictionPreset::Gravel).peakSlipRatio;
    // With a slip coefficient of 2 the peak sits at twice the preset's slip ratio, and its height
    // stays the same. The old peak slip is now only halfway up the curve.
    in.slipRatio = 2 * peak;
    float atNewPeak = EvaluateTyre(in).longitudinal;
    in.slipRatio = peak;
    EXPECT_GT(atNewPeak, EvaluateTyre(in).longitudinal);
    EXPECT_NEAR(atNewPeak, PresetData(FrictionPreset::Gravel).peakFriction * 4000, 1);

    // The slip coefficient is still 2, so the slip ratio must be doubled again to compare with
    // atNewPeak.
    in.gripFactor = 1.2f;
    in.slipRatio = 2 * peak;
    EXPECT_NEAR(EvaluateTyre(in).longitudinal, 1.2f * atNewPeak, 1);
}

TEST(TyreForce, HeavierLoadGripsLessPerNewton) {
    const float peak = PresetData(FrictionPreset::DryTarmac).peakSlipRatio;
    float light = EvaluateTyre(Input(FrictionPreset::DryTarmac, peak, 0, 2000)).longitudinal;
    float nominal = EvaluateTyre(Input(FrictionPreset::DryTarmac, peak, 0, 4000)).longitudinal;
    float heavy = EvaluateTyre(Input(FrictionPreset::DryTarmac, peak, 0, 8000)).longitudinal;
    // Dividing by the load gives the effective friction, which must fall as the load rises from
    // 2000 to 8000 N.
    EXPECT_GT(light / 2000, nominal / 4000);
    EXPECT_GT(nominal / 4000, heavy / 8000);
    EXPECT_GT(heavy, nominal);  // but more load still means more force
    // A wheel without load must give zero, not a NaN from a division by the load.
    EXPECT_FLOAT_EQ(EvaluateTyre(Input(FrictionPreset::DryTarmac, peak, 0, 0)).longitudinal, 0);
}

// Names match whatever their case, with underscores, hyphens or no separator. Plain numbers select
// a preset by its value, and numbers outside the range are refused like unknown or empty text.
TEST(FrictionPreset, NamesAndNumbersParse) {
    struct Case {
        const char* text;
        bool ok;
        FrictionPreset preset;
    } cases[] = {
        {"dry_tarmac", true, FrictionPreset::DryTarmac},
        {"DryTarmac", true, FrictionPreset::DryTarmac},
        {"wet-tarmac", true, FrictionPreset::WetTarmac},
        {"ice", true, FrictionPreset::Ice},
        {"9", true, FrictionPreset::Arcade},
        {"mud", true, FrictionPreset::Mud},
        {"11", false, {}},
        {"-1", false, {}},
        {"lava", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // No accepted case expects Generic, so a parse that reports success without writing its
        // result fails below.
        FrictionPreset out = FrictionPreset::Generic;
        EXPECT_EQ(ParsePreset(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.preset) << c.text;
        }
    }
    EXPECT_STREQ(PresetName(FrictionPreset::Tracks), "Tracks");
    // An invalid value has no name, but its data falls back to Generic, so code that reads the
    // data always gets a usable entry.
    EXPECT_EQ(PresetName(static_cast<FrictionPreset>(42)), nullptr);
    EXPECT_STREQ(PresetData(static_cast<FrictionPreset>(42)).name, "Generic");
}
