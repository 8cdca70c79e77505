#pragma once
// A terrain in the scene: its data placed with its corner at the object's position (terrains do not turn
// or scale). Every enabled terrain is listed in activeTerrains(), in the order they were enabled.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

class Terrain : public Component {
public:
    const std::shared_ptr<TerrainData>& terrainData() const { return terrainData_; }
    void SetTerrainData(std::shared_ptr<TerrainData> data) { terrainData_ = std::move(data); }

    // The terrain's corner in the world.
    Vector3 GetPosition() const;
    // Height of the ground (as the collider has it) under a world point, in metres above the terrain's
    // position; points beyond the edge take the edge's height. 0 without data.
    float SampleHeight(const Vector3& worldPosition) const;
    // The smooth ground normal under a world point.
    Vector3 SampleNormal(const Vector3& worldPosition) const;
    // A world point as a fraction of the terrain (x and z 0..1 over it, y 0..1 of its height); not clamped.
    Vector3 NormalizedPosition(const Vector3& worldPosition) const;

    // The first enabled terrain, or null.
    static Terrain* activeTerrain();
    static const std::vector<Terrain*>& activeTerrains();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<TerrainData> terrainData_;
};

}  // namespace engine
