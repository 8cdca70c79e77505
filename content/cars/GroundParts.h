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

struct TyreChoiceFigures {
    std::string name;
    int lugs = 0;
    float depth = 0;  // lug depth, share of the radius
    engine::Color color{0.06f, 0.06f, 0.06f, 1};
    float gloss = 0.2f;
};

struct RimChoiceFigures {
    std::string name;
    float size = 0.6f;  // share of the tyre radius
    int spokes = 8;
    engine::Color color{0.7f, 0.7f, 0.72f, 1};
    float metallic = 0.8f;
};

struct GroundPartFigures {
    // Slider 0 and 1 of each tuning value.
    std::array<float, 2> track{0.1f, 0}, base{-0.04f, 0.04f}, size{1, 1.2f}, width{1, 1.4f},
        travel{0.8f, 1.8f}, stiffness{0.8f, 1.8f};
    float longDistance = 0.5f;
    float tyreRadius = 1, tyreRayLength = 1.15f;
    std::vector<TyreChoiceFigures> tyres;
    std::vector<RimChoiceFigures> rims;
    int defaultTyre = 0, defaultRim = 0;
    int splash = 10;
};

// The figures for one car (the file's, with the car's own overrides). A broken file or figure is
// reported in errors, naming the file, and the built-in figures are used for what is missing.
GroundPartFigures ParseGroundParts(const std::string& json, const std::string& car, const std::string& source,
                                   std::vector<std::string>& errors);
GroundPartFigures GroundPartsFor(const std::string& car);

// Fits a car template's root (built from f, with its vehicle controller, four wheels each with a
// "Wheel" visual holding "Tyre" and "Rim", and the "Body" and "Cabin" parts) with the ground parts.
void FitGroundParts(engine::GameObject* root, const CarFigures& f);

}  // namespace content
