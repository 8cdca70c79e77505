/*
 * Runs the particle simulation and puts particle systems, projectors and lens flares on and off
 * their draw lists. Each frame Update hands the frame time to Simulate, which ages and moves the
 * particles already there, drops the dead ones and then, while playing, calls Emit for new ones.
 * Play, Pause and Stop steer this through two flags: a stopped system's particles fly on until
 * they die, a paused one's freeze.
 */
#include "engine/render/Effects.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace engine {

void ParticleSystem::OnEnable() { DrawList<ParticleSystem>::Join(this); }
void ParticleSystem::OnDisable() { DrawList<ParticleSystem>::Leave(this); }
void Projector::OnEnable() { DrawList<Projector>::Join(this); }
void Projector::OnDisable() { DrawList<Projector>::Leave(this); }
void LensFlare::OnEnable() { DrawList<LensFlare>::Join(this); }
void LensFlare::OnDisable() { DrawList<LensFlare>::Leave(this); }

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // Only a start from stopped rewinds the clock and the carried fraction; resuming after a
        // pause keeps both.
        if (!p.playing_ && !p.paused_) {
            p.time_ = 0;
            p.emitCarry_ = 0;
        }
        p.playing_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A stopped system does not become paused, so its leftover particles keep moving.
        if (p.playing_) {
            p.playing_ = false;
            p.paused_ = true;
        }
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForSelfAndChildren(withChildren, [clear](ParticleSystem& p) {
        p.playing_ = p.paused_ = false;
        if (clear) p.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    Vector3 origin = main_.worldSpace ? transform()->position() : Vector3::zero();
    // With 990 particles alive and a limit of 1000, Emit(50) adds 10; the other 40 are dropped,
    // not kept for later.
    for (int i = 0; i < count && int(particles_.size()) < main_.maxParticles; ++i) {
        Particle p;
        p.position = origin;
        Vector3 local = Random::onUnitSphere();
        // Mirrored before the turn into world space, so "up" is the object's own up.
        if (main_.upward && local.y < 0) local.y = -local.y;
        Vector3 dir = main_.worldSpace ? transform()->TransformDirection(local) : local;
        p.velocity = dir * main_.startSpeed;
        p.size = main_.startSize;
        p.color = main_.startColor;
        p.remainingLifetime = p.startLifetime = main_.startLifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float t) {
    if (t <= 0) return;
    // Gravity pulls along the world's down; a local system feels it turned into its own frame.
    Vector3 pull{0, -9.81f * main_.gravityModifier * t, 0};
    if (!main_.worldSpace && main_.gravityModifier != 0) pull = transform()->InverseTransformDirection(pull);
    for (auto& p : particles_) {
        p.remainingLifetime -= t;
        p.velocity = p.velocity + pull;
        p.position = p.position + p.velocity * t;
    }
    // Removing the dead before emitting frees their places under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (!playing_) return;
    time_ += t;
    // The step that passes the duration emits nothing; paused_ stays false, so Update still ages
    // what is left.
    if (!main_.loop && time_ > main_.duration) {
        playing_ = false;
        return;
    }
    if (emission_.enabled && emission_.rateOverTime > 0) {
        // The fraction carries over: at rate 10 and steps of 0.016 s each adds 0.16, so the
        // seventh reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += emission_.rateOverTime * t;
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        Emit(n);
    }
}

void ParticleSystem::Start() {
    if (main_.playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    if (!paused_) Simulate(Time::deltaTime());
}

}  // namespace engine
