#pragma once
// Scene queries and world settings of the current engine's physics world: ray casts (closest hit, all
// hits), sphere casts, sphere overlaps, gravity and the layer collision matrix.
//
// Queries see the world as of the last physics step: a transform moved since then is seen after the next
// step or after SyncTransforms(). Colliders created or enabled since then are seen at once.
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders: as Physics::queriesHitTriggers says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    // Surface normal at the hit, facing the ray's origin.
    Vector3 normal;
    float distance = 0;
    // Mesh colliders: the interpolated vertex texture coordinate at the hit; terrain colliders: the hit's
    // position across the terrain (0..1 on x and z); other colliders: (0, 0).
    Vector2 textureCoord;
    // Mesh and terrain colliders: the triangle that was hit and the hit's weights on its three corners.
    int triangleIndex = -1;
    Vector3 barycentricCoordinate;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's rigid body, or null
    Transform* transform = nullptr;  // the rigid body's transform when there is one, else the collider's
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 1 << 2;
    static constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
    static constexpr int kAllLayers = ~0;

    // Closest hit along the ray within maxDistance; direction need not be unit length.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Hit on the segment from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // One hit per collider the ray passes, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return RaycastAll(Ray(origin, direction), maxDistance, layerMask, triggers);
    }
    // First collider a sphere swept along the ray touches; colliders the sphere already overlaps at the
    // start are not reported. hit.point is the touching point, hit.distance how far the centre moved.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in the order they were enabled.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& position, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    // Whether queries report triggers by default (true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // Layers that ignore each other neither collide nor meet as triggers.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Brings every collider and body to where its transform is now.
    static void SyncTransforms();
};

}  // namespace engine
