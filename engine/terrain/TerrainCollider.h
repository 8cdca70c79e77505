#pragma once
// The collider of a terrain: Bullet's heightfield reading the terrain data's live heights, so an edit is
// felt by the next ray cast or step without rebuilding anything. It spans the whole height range
// (0..1 of the terrain's height), so ruts dug below the first ground stay inside it. Bodies over an edited
// rectangle are woken and forget their cached contacts there. Ray hits report the hit's position across
// the terrain (0..1) as their texture coordinate and the cell's triangle (two per cell, row by row).
//
// Without data of its own it takes the data of the Terrain on its object when it is enabled. Always
// static: it never moves with a rigid body.
#include <memory>

#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

class TerrainCollider final : public Collider {
public:
    const std::shared_ptr<TerrainData>& terrainData() const { return terrainData_; }
    void SetTerrainData(std::shared_ptr<TerrainData> data);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                  Quaternion& rotation) override;
    bool worldAligned() const override { return true; }
    void CompleteHit(RaycastHit& hit, int part, int triangle, const Vector3& shapePoint) const override;
    void Registered() override;
    void Unregistered() override;

private:
    void Listen();
    void HeightsChanged(const TerrainRect& rect);

    std::shared_ptr<TerrainData> terrainData_;
    // The data the shape reads (kept alive while the shape lives) and its size at the time.
    std::shared_ptr<TerrainData> built_;
    Vector3 builtSize_;
    int builtResolution_ = 0;
    ScopedConnection heights_, layout_;
};

}  // namespace engine
