/*
 * Answers ground queries at world points by turning them into fractions of the terrain, which the
 * terrain data then samples. Enabling and disabling a terrain keeps one shared list current.
 */
#include "engine/terrain/Terrain.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::vector<Terrain*>& Active() {
    static std::vector<Terrain*> list;
    return list;
}
}  // namespace

Vector3 Terrain::GetPosition() const {
    return transform()->position();
}

Vector3 Terrain::NormalizedPosition(const Vector3& worldPosition) const {
    if (!terrainData_) return {};
    Vector3 local = worldPosition - GetPosition();
    Vector3 size = terrainData_->size();
    // With the corner at x 100 and a width of 1000, world x 350 gives 0.25. TerrainData::SetSize
    // keeps each side above zero, so the division holds.
    return {local.x / size.x, local.y / size.y, local.z / size.z};
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    if (!terrainData_) return 0;
    Vector3 n = NormalizedPosition(worldPosition);
    return terrainData_->GetSurfaceHeight(n.x, n.z);
}

Vector3 Terrain::SampleNormal(const Vector3& worldPosition) const {
    if (!terrainData_) return Vector3::up();
    Vector3 n = NormalizedPosition(worldPosition);
    return terrainData_->GetInterpolatedNormal(n.x, n.z);
}

Terrain* Terrain::activeTerrain() {
    return Active().empty() ? nullptr : Active().front();
}

const std::vector<Terrain*>& Terrain::activeTerrains() {
    return Active();
}

void Terrain::OnEnable() {
    Active().push_back(this);
}

void Terrain::OnDisable() {
    // Erasing keeps the order of the rest, so the next oldest terrain becomes the active one.
    std::erase(Active(), this);
}

}  // namespace engine
