#pragma once
// Particle systems, projectors and lens flares as scene data. Each is on its DrawList while enabled and
// active (see DrawList.h).
//
// A particle system simulates on the CPU in its Update: particles are born at the object with the
// start values, move with their velocity (pulled down by gravity times gravityModifier) and die after
// their lifetime. Emit works whether or not the
// system plays; a playing system also emits rateOverTime particles a second.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"

namespace engine {

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float size = 1;
    Color color = Color::white();
    float remainingLifetime = 1;
    float startLifetime = 1;
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float startSize = 1;
        float startLifetime = 5;
        float startSpeed = 5;
        Color startColor = Color::white();
        int maxParticles = 1000;
        float duration = 5;
        bool loop = true;
        bool playOnAwake = true;
        bool worldSpace = false;
        // Share of gravity (9.81 m/s² down the world's y) on the particles: 0 floats, 1 falls like a stone.
        float gravityModifier = 0;
        // Born flying into the half of the sphere above the object's xz plane only (thrown up, not down).
        bool upward = false;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
    };

    MainModule& main() { return main_; }
    const MainModule& main() const { return main_; }
    EmissionModule& emission() { return emission_; }
    MaterialPtr material;

    // withChildren also reaches the particle systems of the child objects.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits at once (at most up to maxParticles).
    void Emit(int count);
    // Advances the simulation by t seconds.
    void Simulate(float t);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& fn);
    MainModule main_;
    EmissionModule emission_;
    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false;
    float time_ = 0, emitCarry_ = 0;
};

// Throws a material onto what lies in front of it (the decal preview).
class Projector : public Component {
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    float fieldOfView = 60;
    float aspectRatio = 1;
    bool orthographic = false;
    float orthographicSize = 10;
    int ignoreLayers = 0;
    MaterialPtr material;

    void OnEnable() override;
    void OnDisable() override;
};

// The glow of a lamp or a lightning flash.
class LensFlare : public Component {
public:
    Color color = Color::white();
    float brightness = 1;
    // How fast the flare fades in and out when it appears and disappears.
    float fadeSpeed = 3;
    std::string flare;  // which flare picture

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
