#pragma once
// The car as a player sees it, built by one builder from each car's figures and body shape
// (cars.json): the painted shell (nose, bonnet, sides with wheel arches, tail, roof, window frames), the
// cab's glass, black trim (grille, mirrors, arch flares, roof rails), bumpers, head and tail lamps, a
// canvas roof or cargo cover, and the spare wheel where the real car carries one.
//
// The template's objects keep their names and colliders: "Body" (the shell; the paint material with
// "_1DecalColor", "_2Decal", "_DirtColor", "_DirtIntensity", "_MudIntensity"; its mesh's texture
// coordinates are an atlas without overlaps for the decals), "Body/Trim", "Body/Bumpers", "Body/Cover",
// "Cabin" (the glass; the cab's inside hangs from it, CarCab.h), "Lights/HeadLight_L|R" and
// "Lights/TailLight_L|R" (each with its "LightBody" mesh and a "FlarePoint" in front of the lens), and
// "SpareWheel" with "Tyre" and "Rim".
#include <array>
#include <vector>

#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace content {

struct CarModel {
    // In the space of the object each goes on: "Body" stands at the ground clearance, "Cabin" at the
    // beltline over the cabin's middle, each lamp at its lens.
    engine::MeshPtr body, trim, bumpers, glass, cover, headLamp, tailLamp;

    // Where things are, in the car's own space (origin on the ground under the middle, at rest).
    struct Arch {
        float z = 0, y = 0, radius = 0;  // the arch's centre is the wheel's centre at rest
    };
    std::array<Arch, 2> arches;  // front, rear
    float side = 0;              // x of the body's flanks
    float beltline = 0;          // where the windows start
    struct Lamp {
        const char* name;
        engine::Vector3 at;
        float pitch;  // degrees about x: a raked nose tips the lamp up
        bool front;
    };
    std::vector<Lamp> lamps;
    bool spare = false;
    engine::Vector3 spareAt;
    float spareYaw = 0;  // degrees: 90 turns the wheel's axle along the car
};

// The model of a car. Pure geometry: the same figures give the same meshes.
CarModel BuildCarModel(const CarFigures& f);

// Puts the model on a car template built from f, whose root holds "Body" (at the ground clearance)
// and "Cabin" (at the beltline over the cabin's middle), with their colliders, which stay as they are.
void FitCarModel(engine::GameObject* root, const CarFigures& f);

}  // namespace content
