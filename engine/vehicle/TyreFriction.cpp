/*
 * Computes tyre forces from slip, load and ground preset. EvaluateTyre looks up the preset, scales
 * its peak friction by load and grip, and runs the combined slip through a sine-of-arctangent
 * curve whose two constants Shape derives from the peak and sliding friction. The functions keep
 * no state, so the result depends only on the arguments and the constant table, which is indexed
 * by the enum's value and must stay in its order.
 */
#include "engine/vehicle/TyreFriction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// Peak and sliding friction follow the usual ground tables of driving simulators; the peak slips are
// larger on loose ground, where the tyre has to dig in before it grips.
constexpr FrictionPresetData kPresets[kFrictionPresetCount] = {
    //  name         peak   slide  κ-peak α-peak  rolling softness sinkage
    {"DryTarmac", 1.20f, 0.75f, 0.10f, 0.14f, 0.013f, 0.0f, 0.00f},
    {"WetTarmac", 0.85f, 0.55f, 0.09f, 0.12f, 0.015f, 0.0f, 0.00f},
    {"Gravel", 0.85f, 0.60f, 0.16f, 0.20f, 0.030f, 0.4f, 0.01f},
    {"Grass", 0.80f, 0.55f, 0.14f, 0.18f, 0.045f, 0.5f, 0.01f},
    {"Sand", 0.70f, 0.55f, 0.25f, 0.25f, 0.100f, 1.0f, 0.04f},
    {"Snow", 0.65f, 0.40f, 0.15f, 0.20f, 0.040f, 0.8f, 0.03f},
    {"Ice", 0.30f, 0.20f, 0.06f, 0.10f, 0.010f, 0.0f, 0.00f},
    {"Generic", 1.00f, 0.70f, 0.12f, 0.16f, 0.020f, 0.3f, 0.00f},
    {"Tracks", 0.95f, 0.85f, 0.20f, 0.25f, 0.035f, 0.6f, 0.01f},
    {"Arcade", 1.30f, 1.25f, 0.12f, 0.15f, 0.015f, 0.0f, 0.00f},
    {"Mud", 0.50f, 0.40f, 0.30f, 0.30f, 0.150f, 1.0f, 0.08f},
};

struct CurveShape {
    float b, c;
};

// sin(C·atan(B·s)) peaks at s = 1 when B = tan(π / 2C) and ends at sin(C·π/2) = slide / peak.
CurveShape Shape(float peak, float slide) {
    // The upper clamp keeps c above 1; at a ratio of 1, c would be 1 and b the tangent of a right
    // angle, which has no finite value. DryTarmac has 0.75 / 1.20 = 0.625, giving c of about 1.57
    // and b of about 1.56.
    float ratio = peak > 0 ? std::clamp(slide / peak, 0.05f, 0.97f) : 0.97f;
    float c = 2.0f - 2.0f / 3.14159265f * std::asin(ratio);
    float b = std::tan(3.14159265f / (2.0f * c));
    return {b, c};
}

}  // namespace

const FrictionPresetData& PresetData(FrictionPreset preset) {
    int i = static_cast<int>(preset);
    if (i < 0 || i >= kFrictionPresetCount) i = static_cast<int>(FrictionPreset::Generic);
    return kPresets[i];
}

// Unlike PresetData, an out-of-range value is reported as null here instead of falling back to
// Generic.
const char* PresetName(FrictionPreset preset) {
    int i = static_cast<int>(preset);
    return i < 0 || i >= kFrictionPresetCount ? nullptr : kPresets[i].name;
}

// On failure the function returns false and leaves out untouched.
bool ParsePreset(const char* text, FrictionPreset& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // Only text that is a number to its last character counts as an index: "3" gives Grass, while
    // "11" fails without being tried as a name.
    if (end != text && *end == '\0') {
        if (n < 0 || n >= kFrictionPresetCount) return false;
        out = static_cast<FrictionPreset>(n);
        return true;
    }
    // Applied to the input and the table names alike, so case and separators drop out on both
    // sides. The unsigned char cast is needed because tolower is undefined for negative values
    // other than EOF.
    auto fold = [](const char* s) {
        std::string t;
        for (const char* p = s; *p; ++p)
            if (*p != '_' && *p != '-' && *p != ' ')
                t += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return t;
    };
    std::string t = fold(text);
    for (int i = 0; i < kFrictionPresetCount; ++i) {
        if (fold(kPresets[i].name) == t) {
            out = static_cast<FrictionPreset>(i);
            return true;
        }
    }
    return false;
}

float SlipCurve(float s, float peakFriction, float slideFriction) {
    CurveShape k = Shape(peakFriction, slideFriction);
    return std::sin(k.c * std::atan(k.b * std::max(0.0f, s)));
}

float LoadSensitivity(float load, float nominalLoad) {
    if (nominalLoad <= 0 || load <= 0) return 1;
    // The clamp bounds the result between about 0.85 at four times the nominal load and 1.18 at a
    // quarter of it; twice the load gives about 0.92.
    float r = std::clamp(load / nominalLoad, 0.25f, 4.0f);
    return std::pow(r, -0.12f);
}

TyreForce EvaluateTyre(const TyreSlipInput& in) {
    TyreForce out;
    if (in.load <= 0) return out;
    const FrictionPresetData& p = PresetData(in.preset);
    float mu = p.peakFriction * LoadSensitivity(in.load, in.nominalLoad) * std::max(0.0f, in.gripFactor);
    float dx = mu * std::max(0.0f, in.forward.forceCoefficient) * in.load;
    float dy = mu * std::max(0.0f, in.side.forceCoefficient) * in.load;
    out.peakForward = dx;
    out.peakSide = dy;

    // The floor of 0.05 keeps the divisions below finite when a slip coefficient is zero or
    // negative.
    float kp = p.peakSlipRatio * std::max(0.05f, in.forward.slipCoefficient);
    float ap = p.peakSlipAngle * std::max(0.05f, in.side.slipCoefficient);
    float sx = in.slipRatio / kp;
    float sy = in.slipAngle / ap;
    float s = std::sqrt(sx * sx + sy * sy);
    CurveShape k = Shape(p.peakFriction, p.slideFriction);
    // Without slip the direction sx / s would be 0 / 0. The forces stay zero, but the slope takes
    // its limit at the origin, where the curve is steepest.
    if (s < 1e-6f) {
        out.slope = dx * k.b * k.c / kp;
        return out;
    }
    // The curve gives the size of the force, and sx / s and sy / s split it by direction.
    // DryTarmac at a nominal load of 4000 N has a peak of 4800 N; a slip ratio of 0.05 alone is s
    // = 0.5 and yields about 4140 N.
    float f = std::sin(k.c * std::atan(k.b * s));
    out.longitudinal = dx * f * sx / s;
    out.lateral = -dy * f * sy / s;
    float bs = k.b * s;
    float df = std::cos(k.c * std::atan(bs)) * k.c * k.b / (1 + bs * bs);
    // Derivative along the combined slip, which is the longitudinal one when there is no slip
    // angle. Past the peak the curve falls, and the negative slope is reported as 0.
    out.slope = std::max(0.0f, dx * df / kp);
    return out;
}

}  // namespace engine
