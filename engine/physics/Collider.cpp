/*
 * Links collider components to the physics world and builds the Bullet shapes for boxes, spheres
 * and capsules. Enabling adds a collider to the world, and disabling or destroying removes it.
 * Setters store their value first and then notify the world if the collider is registered, which a
 * nonzero state_->seq marks; CreateShape later turns the stored values and the world scale into a
 * shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

using physics_internal::ColliderState;

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
    // When the two sides ask for different modes, the one with the larger enumerator value wins,
    // so reordering the enum would change how surfaces combine.
    switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

Collider::Collider() = default;

Collider::~Collider() {
    if (state_ && state_->seq)
        if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Current().AddCollider(this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (state_ && state_->seq)
        if (auto* w = PhysicsWorld::Find()) w->ColliderChanged(this, false);
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
    sharedMaterial_ = std::move(material);
    // Makes the next material() call copy the new material, so edits through it do not reach other
    // colliders sharing it.
    ownMaterial_ = false;
}

PhysicMaterial& Collider::material() {
    if (!ownMaterial_) {
        sharedMaterial_ =
            std::make_shared<PhysicMaterial>(sharedMaterial_ ? *sharedMaterial_ : PhysicMaterial{});
        ownMaterial_ = true;
    }
    return *sharedMaterial_;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!state_ || !state_->seq) return nullptr;
    // Must come before the read: state_->body is a stored pointer, and pending changes may still
    // alter it.
    PhysicsWorld::Current().Flush();
    return state_->body;
}

Bounds Collider::bounds() const {
    return PhysicsWorld::Current().ColliderBounds(*this);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    return PhysicsWorld::Current().RaycastCollider(*this, ray, maxDistance, &hit);
}

void Collider::ShapeChanged() {
    if (state_ && state_->seq)
        if (auto* w = PhysicsWorld::Find()) w->ColliderChanged(this, true);
}

// ---------------------------------------------------------------- primitives

namespace {
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxAbs(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
constexpr float kMinExtent = 1e-3f;
}  // namespace

void BoxCollider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale, Vector3& offset,
                                                           Quaternion&) {
    Vector3 half = Abs(Vector3::Scale(size_, scale)) * 0.5f;
    // A flat box, with a size of 0 on some axis, still gets a half extent of 0.001 there.
    half = Vector3::Max(half, {kMinExtent, kMinExtent, kMinExtent});
    auto box = std::make_unique<btBoxShape>(physics_internal::ToBt(half));
    // Thin boxes (widgets, gates) keep a margin that fits inside them.
    box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    offset = Vector3::Scale(center_, scale);
    return box;
}

void SphereCollider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vector3& scale, Vector3& offset,
                                                              Quaternion&) {
    offset = Vector3::Scale(center_, scale);
    // A sphere cannot stretch, so the largest axis scale counts: radius 0.5 under scale (1, 2, 1)
    // becomes 1.
    return std::make_unique<btSphereShape>(std::max(kMinExtent, std::fabs(radius_) * MaxAbs(scale)));
}

void CapsuleCollider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // CreateShape indexes the scale with this value, so it has to stay within 0 to 2.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vector3& scale, Vector3& offset,
                                                               Quaternion&) {
    Vector3 s = Abs(scale);
    float along = s[direction_];
    float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
    float r = std::max(kMinExtent, std::fabs(radius_) * across);
    // height_ includes the round ends, while Bullet takes the length between their centres. Along
    // y with radius 0.5, height 2 and scale (2, 3, 1), r is 1 and the cylinder 6 - 2 = 4. A height
    // below the diameter gives 0, a plain sphere.
    float cylinder = std::max(0.0f, std::fabs(height_) * along - 2 * r);
    offset = Vector3::Scale(center_, scale);
    switch (direction_) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

}  // namespace engine
