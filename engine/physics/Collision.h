#pragma once
// What a collision message carries: seen from the receiving side, "this" is the receiver's collider and
// "other" the collider it touched.
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points from the other collider towards this one (a ball landing on the ground gets up).
    Vector3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Negative when the two shapes overlap.
    float separation = 0;
};

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or null
    // The other rigid body's object when there is one, else the other collider's.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the other body relative to this one just before the step that found the contact.
    Vector3 relativeVelocity;
    // Total impulse the solver applied over the contacts in the step, pushing this side.
    Vector3 impulse;
    // Empty in exit messages.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(std::size_t(index)); }
};

}  // namespace engine
