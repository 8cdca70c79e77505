#pragma once
// What a car template carries for the ground, from wheels.json beside this file: the builder with its
// tuning ranges, brake discs and disc points, the tyre and rim choices with plain and soft tyre
// materials, the tyre pressures, the tyre package's tyres, the renderers that get dirty, mud clumps,
// rut probes on the wheels, the hidden wheel-blur meshes, skid marks from the map's surfaces, and the
// splash triggers at the front and back of the body.
#include <array>
#include <string>
#include <vector>

#include "content/cars/CarData.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"

namespace content {

// Every figure comes from the file (a tyre's lugs and depth may be left out: no lugs).
struct TyreChoiceFigures {
    std::string name;
    int lugs = 0;
    float depth = 0;  // lug depth, share of the radius
    engine::Color color;
    float gloss = 0;
};

struct RimChoiceFigures {
    std::string name;
    float size = 0;  // share of the tyre radius
    int spokes = 0;
    engine::Color color;
    float metallic = 0;
};

struct GroundPartFigures {
    // Slider 0 and 1 of each tuning value.
    std::array<float, 2> track{}, base{}, size{}, width{}, travel{}, stiffness{};
    float longDistance = 0;
    float tyreRadius = 0, tyreRayLength = 0;
    std::vector<TyreChoiceFigures> tyres;
    std::vector<RimChoiceFigures> rims;
    int defaultTyre = 0, defaultRim = 0;
    int splash = 0;
    // False when the file's shared figures could not be read.
    bool valid = false;
};

// The figures for one car: the file's shared ones, which must all be there, with the car's own
// overrides under "cars". A broken file is reported in errors (file and JSON path) and gives figures
// that are not valid; a broken override is reported and the car keeps the shared figures.
GroundPartFigures ParseGroundParts(const std::string& json, const std::string& car, const std::string& source,
                                   std::vector<std::string>& errors);
GroundPartFigures GroundPartsFor(const std::string& car);

// Fits a car template's root (built from f, with its vehicle controller, four wheels each with a
// "Wheel" visual holding "Tyre" and "Rim", and the "Body" and "Cabin" parts) with the ground parts.
void FitGroundParts(engine::GameObject* root, const CarFigures& f);

}  // namespace content
