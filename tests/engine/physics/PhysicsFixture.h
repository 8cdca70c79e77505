/*
 * Builds named boxes and balls and advances the engine in fixed frames. Box gives an object with a
 * collider only, so it stays static until a caller adds a Rigidbody; Ball brings a body of its
 * own. A Recorder attached to an object collects its callbacks while the frames run, and Count
 * then tells how often one exact line was logged.
 */
#pragma once
// Small scenes for the physics tests: static and moving boxes, spheres, and a component that writes
// down every collision and trigger message it gets.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace physicstest {

using namespace engine;

// Writes "<event> <other's tag>" lines, e.g. "trigger enter Water", "collision stay Car".
class Recorder : public Component {
public:
    std::vector<std::string> log;
    // Filled by enter messages only; stay and exit leave just their line in log.
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { log.push_back("trigger enter " + other.tag()); }
    void OnTriggerStay(Collider& other) override { log.push_back("trigger stay " + other.tag()); }
    void OnTriggerExit(Collider& other) override { log.push_back("trigger exit " + other.tag()); }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("collision enter " + c.collider->tag());
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override {
        log.push_back("collision stay " + c.collider->tag());
    }
    void OnCollisionExit(const Collision& c) override {
        log.push_back("collision exit " + c.collider->tag());
    }

    int Count(const std::string& line) const {
        int n = 0;
        // The comparison adds 0 or 1, so only whole lines count: "collision stay Car" does not
        // match "collision stay Cart".
        for (auto& l : log) n += l == line;
        return n;
    }
};

inline GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                       const Quaternion& rotation = Quaternion::identity()) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPositionAndRotation(position, rotation);
    g->AddComponent<BoxCollider>()->SetSize(size);
    return g;
}

inline GameObject* Ball(const std::string& name, const Vector3& position, float radius, float mass = 1) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(position);
    g->AddComponent<SphereCollider>()->SetRadius(radius);
    g->AddComponent<Rigidbody>()->SetMass(mass);
    return g;
}

class PhysicsTest : public testsupport::EngineTest {
protected:
    // Fixed steps of 0.02 s.
    void Steps(int n) {
        // One frame per step, so Steps(250) covers 5 s of game time.
        for (int i = 0; i < n; ++i) e.Frame(0.02);
    }
};

}  // namespace physicstest
