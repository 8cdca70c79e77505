#pragma once
// Tyre grip: the friction presets (one per kind of ground) and the slip curve that turns a wheel's slip
// into a force.
//
// The curve is a magic-formula shape over normalised slip: 0 at no slip, 1 (the peak friction) at the
// preset's peak slip, falling towards the sliding friction beyond it. Longitudinal slip (slip ratio) and
// lateral slip (slip angle) are each divided by their peak slip and combined into one slip length, so
// both directions share one friction circle: a wheel that spins cannot also hold the car sideways.
// The wheel's friction coefficients stretch the curve (slip coefficient: where the peak lies) and scale it
// (force coefficient: how much grip). Grip falls slightly as the load on a tyre rises above its nominal
// load, so the lighter side of a car grips a little better per newton than the heavier side.
#include <cstddef>

namespace engine {

// The ten presets of the package, in the order the game stores them, and mud (soft, sinking, high rolling
// resistance), which the game's surface records may also select.
enum class FrictionPreset : int {
    DryTarmac = 0,
    WetTarmac = 1,
    Gravel = 2,
    Grass = 3,
    Sand = 4,
    Snow = 5,
    Ice = 6,
    Generic = 7,
    Tracks = 8,
    Arcade = 9,
    Mud = 10,
};
constexpr int kFrictionPresetCount = 11;

struct FrictionPresetData {
    const char* name;
    float peakFriction;       // friction coefficient at the peak of the curve (static grip)
    float slideFriction;      // friction coefficient when fully sliding
    float peakSlipRatio;      // slip ratio at the peak
    float peakSlipAngle;      // slip angle at the peak, radians
    float rollingResistance;  // rolling resistance coefficient (force per newton of load)
    float softness;           // 0 hard ground .. 1 soft: how much a wide, low-pressure patch helps
    float sinkage;            // metres the tyre sinks into the ground
};

// The preset's data; an out-of-range preset reads as Generic.
const FrictionPresetData& PresetData(FrictionPreset preset);
// The preset's name ("DryTarmac"), or null for a name that is no preset.
const char* PresetName(FrictionPreset preset);
// Parses a preset name (case-insensitive, "dry_tarmac" and "drytarmac" alike) or a number 0..10.
bool ParsePreset(const char* text, FrictionPreset& out);

// A wheel's friction coefficients in one direction, as the game's surface records set them.
struct Friction {
    float slipCoefficient = 1;   // stretches the slip at which grip peaks
    float forceCoefficient = 1;  // scales the grip
};

// What the curve needs for one wheel.
struct TyreSlipInput {
    float slipRatio = 0;    // (tread speed - ground speed) / reference speed
    float slipAngle = 0;    // radians, positive when the contact slides to the wheel's right
    float load = 0;         // newtons along the contact normal
    float nominalLoad = 0;  // newtons; 0 means "no load sensitivity"
    FrictionPreset preset = FrictionPreset::Generic;
    Friction forward;
    Friction side;
    float gripFactor = 1;  // further scale (tyre pressure on soft ground)
};

struct TyreForce {
    float longitudinal = 0;  // newtons along the wheel's forward direction (signed like the slip ratio)
    float lateral = 0;       // newtons along the wheel's right (opposite to the slip angle)
    float peakForward = 0;   // the most the tyre could give forward at this load (friction circle)
    float peakSide = 0;      // the most it could give sideways
    float slope = 0;         // d(longitudinal)/d(slip ratio) near the current slip, newtons
};

// Normalised curve: 0 at 0, 1 at 1 (the peak), towards slide/peak as the slip grows. s >= 0.
float SlipCurve(float s, float peakFriction, float slideFriction);

// Load-sensitive friction scale: 1 at the nominal load, lower above it, higher below (bounded).
float LoadSensitivity(float load, float nominalLoad);

TyreForce EvaluateTyre(const TyreSlipInput& in);

}  // namespace engine
