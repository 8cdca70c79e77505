/*
 * Builds a heightfield shape over the terrain data's own height array and follows that data's
 * events. A height edit only reports the touched region to the physics world, because the shape
 * already reads the new values. A change of size or resolution, or a new data object, goes through
 * ShapeChanged instead.
 */
#include "engine/terrain/TerrainCollider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Heightfield.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"

namespace engine {

using physics_internal::ToBt;

void TerrainCollider::SetTerrainData(std::shared_ptr<TerrainData> data) {
    terrainData_ = std::move(data);
    Listen();
    ShapeChanged();
}

void TerrainCollider::Registered() {
    if (!terrainData_)
        if (auto* t = GetComponent<Terrain>()) terrainData_ = t->terrainData();
    Listen();
}

void TerrainCollider::Unregistered() {
    heights_.Disconnect();
    layout_.Disconnect();
}

void TerrainCollider::Listen() {
    // Old subscriptions go first, so repeated calls never listen twice and replaced data is no
    // longer heard.
    heights_.Disconnect();
    layout_.Disconnect();
    if (!terrainData_ || !isActiveAndEnabled()) return;
    heights_ = terrainData_->heightsChanged.Subscribe([this](const TerrainRect& r) { HeightsChanged(r); });
    layout_ = terrainData_->layoutChanged.Subscribe([this] { ShapeChanged(); });
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const Vector3&, Vector3& offset, Quaternion&) {
    // The shape gets a bare pointer to the heights; this reference keeps their owner alive even
    // after terrainData_ is replaced.
    built_ = terrainData_;
    if (!built_) return nullptr;
    int res = built_->heightmapResolution();
    Vector3 size = built_->size();
    builtSize_ = size;
    builtResolution_ = res;
    // Heights 0..1, scaled to metres by the shape's scaling. Bullet centres the shape on its box: the
    // middle of the grid and of the height range.
    auto shape = std::make_unique<physics_internal::HeightfieldShape>(res, res, built_->heightsData());
    Vector3 spacing = built_->heightmapScale();
    shape->setLocalScaling(ToBt(spacing));
    // Puts the centred shape's corner on the object: a size of 1000, 600, 1000 gives 500, 300,
    // 500.
    offset = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    return shape;
}

void TerrainCollider::CompleteHit(RaycastHit& hit, int part, int triangle, const Vector3& shapePoint) const {
    if (!built_) return;
    Vector3 local = shapePoint + Vector3(builtSize_.x * 0.5f, builtSize_.y * 0.5f, builtSize_.z * 0.5f);
    hit.textureCoord = {local.x / builtSize_.x, local.z / builtSize_.z};
    // Here triangle carries the grid row and part the column's two halves. On a 33-sample map, row
    // 2 and part 5 give (2 * 32 + 2) * 2 + 1 = 133.
    if (part >= 0 && triangle >= 0)
        hit.triangleIndex = (triangle * (builtResolution_ - 1) + part / 2) * 2 + (part & 1);
}

void TerrainCollider::HeightsChanged(const TerrainRect& r) {
    auto* world = PhysicsWorld::Find();
    if (!world || !built_) return;
    Vector3 scale = built_->heightmapScale();
    Vector3 corner = transform()->position();
    // One cell of margin: the triangles beside the written samples changed too.
    Vector3 lo = corner + Vector3(float(r.x - 1) * scale.x, -1.0f, float(r.y - 1) * scale.z);
    // Writing samples 4 to 6 (x 4, width 3) yields a region from sample 3 to 7.
    Vector3 hi = corner + Vector3(float(r.x + r.width) * scale.x, builtSize_.y + 1.0f,
                                  float(r.y + r.height) * scale.z);
    Bounds region;
    region.SetMinMax(lo, hi);
    world->GeometryChanged(*this, region);
}

}  // namespace engine
