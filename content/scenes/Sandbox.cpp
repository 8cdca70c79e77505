// A small scene for engine checks: a spinning marker and a metronome on the console.
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace content {
namespace {

class Spinner : public engine::Component {
  public:
    float degreesPerSecond = 90;
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

class Metronome : public engine::Component {
  public:
    float period = 1;
    void Start() override {
        engine::Debug::Log("sandbox ready");
        InvokeRepeating("Tick", period, period, &Metronome::Tick);
    }
    void Tick() { engine::Debug::Log("tick " + std::to_string(++ticks_)); }

  private:
    int ticks_ = 0;
};

}  // namespace

void RegisterSandbox() {
    engine::SceneManager::RegisterScene("Sandbox", [](engine::Scene&) {
        auto* marker = engine::GameObject::Create("Marker");
        marker->AddComponent<Spinner>();
        auto* clock = engine::GameObject::Create("Metronome");
        clock->AddComponent<Metronome>();
    });
}

}  // namespace content
