#pragma once
// Many copies of one mesh with one material (grass tufts, trees, rocks): each copy is a position on the
// ground, a size and a turn about the up axis. The backend keeps them in cells of `cellSize` metres,
// draws a cell only when the camera's frustum holds it and it is nearer than `fadeEnd`, and shrinks
// each copy into the ground between `fadeStart` and `fadeEnd` so none pops in or out.
#include <cstdint>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

struct MeshInstance {
    Vector3 position;
    float scale = 1;
    float yawDegrees = 0;
};

class InstancedMeshRenderer : public Renderer {
public:
    MeshPtr mesh;
    float cellSize = 32;
    float fadeStart = 60, fadeEnd = 80;
    // How far the wind moves a copy's top, in metres per metre of height (grass sways, rocks do not).
    float sway = 0;

    const std::vector<MeshInstance>& instances() const { return instances_; }
    void SetInstances(std::vector<MeshInstance> list);
    // Changes whenever the instances do (the backend rebuilds its cells then).
    std::uint64_t version() const { return version_; }

    Bounds bounds() const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<MeshInstance> instances_;
    std::uint64_t version_ = 0;
    Bounds bounds_;
};

}  // namespace engine
