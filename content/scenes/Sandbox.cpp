// A small scene for engine checks: a spinning marker and a metronome on the console, with a camera,
// a sun, a ground and a label so the window and screenshots have something to show.
#include "content/Content.h"
#include "content/ui/Layouts.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

namespace content {
namespace {

class Spinner : public engine::Component {
  public:
    float degreesPerSecond = 90;
    // Scaling by the frame time makes the speed independent of the frame rate: at 90 degrees per
    // second a full turn takes four seconds.
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

class Metronome : public engine::Component {
  public:
    float period = 1;
    void Start() override {
        engine::Debug::Log("sandbox ready");
        // The period serves as both the first delay and the interval, so with a period of 1 the
        // first tick comes one second after the start. It is read here once; a later change to the
        // field does not alter the running schedule.
        InvokeRepeating("Tick", period, period, &Metronome::Tick);
    }
    // The counter is raised before it is printed, so the first line reads "tick 1".
    void Tick() { engine::Debug::Log("tick " + std::to_string(++ticks_)); }

  private:
    int ticks_ = 0;
};

// The position is the centre of the box, so a box that rests on the ground needs half its height
// as y. The marker is 1.5 high and sits at 0.75; the ground is 0.1 thick and sits at -0.05, which
// puts its top at 0.
engine::GameObject* Box(const std::string& name, engine::Vector3 pos, engine::Vector3 size, engine::Color color,
                        float gloss = 0.3f) {
    auto* g = engine::GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(size);
    g->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::Cube());
    // A material of its own lets each box have its colour and gloss without changing the others,
    // though they share the cube mesh.
    auto mat = std::make_shared<engine::Material>("Standard");
    mat->SetColor(color);
    mat->SetFloat("_Glossiness", gloss);
    g->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

}  // namespace

void RegisterSandbox() {
    engine::SceneManager::RegisterScene("Sandbox", [](engine::Scene&) {
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 3, -7});
        cam->transform()->LookAt(engine::Vector3(0, 0.5f, 0));
        // Inverting the single layer bit gives a mask with every layer except "UI", so the world
        // camera does not draw the interface as well.
        cam->AddComponent<engine::Camera>()->cullingMask = ~(1 << engine::LayerMask::NameToLayer("UI"));

        auto* sun = engine::GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, -30, 0});
        auto* light = sun->AddComponent<engine::Light>();
        light->intensity = 1.1f;
        light->color = engine::Color(1, 0.96f, 0.88f);
        light->shadows = engine::LightShadows::Soft;

        Box("Ground", {0, -0.05f, 0}, {20, 0.1f, 20}, engine::Color(0.42f, 0.36f, 0.26f), 0.1f);
        auto* marker = Box("Marker", {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, engine::Color(0.85f, 0.2f, 0.12f), 0.7f);
        marker->AddComponent<Spinner>();
        auto* clock = engine::GameObject::Create("Metronome");
        clock->AddComponent<Metronome>();

        ui::BuildLayout("sandbox.json", engine::CreateUIRoot());
    });
}

}  // namespace content
