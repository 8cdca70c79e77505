/*
 * Builds the objects that scenes are put together from: camera, sun, sky settings, boxes, service
 * components, sounds, car spawner and interface. The functions that create something add the
 * components, connect them through their public fields and return the main object, so a scene can
 * adjust it afterwards. Atmosphere and Dusk instead write to the shared render settings, and Dusk
 * must run second because Atmosphere starts with a reset. The volume settings and the interface
 * sounds both work on the one mixer from GameMixer.
 */
#include "content/scenes/SceneParts.h"

#include "content/Content.h"
#include "content/cars/CarData.h"
#include "content/ui/Layouts.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"
#include "game/flow/CarHelper.h"
#include "game/flow/FixedFPS.h"
#include "game/flow/FpsCounter.h"
#include "game/garage/MainSetting.h"
#include "game/flow/GUiLoading.h"
#include "game/flow/MemoryLeak.h"
#include "game/flow/SceneCarLoader.h"
#include "game/flow/SceneLoader.h"

namespace content::parts {

using namespace engine;

GameObject* MainCamera(const Vector3& position, const Vector3& lookAt) {
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    g->transform()->SetPosition(position);
    // The viewing direction is worked out from the current position, so the position has to be set
    // first.
    g->transform()->LookAt(lookAt);
    auto* cam = g->AddComponent<Camera>();
    cam->farClipPlane = 2000;
    return g;
}

GameObject* Sun(const Vector3& euler, float intensity) {
    GameObject* g = GameObject::Create("Sun");
    g->transform()->SetEulerAngles(euler);
    auto* light = g->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = intensity;
    light->shadows = LightShadows::Soft;
    // The player's shadow setting, a second in.
    g->AddComponent<QualitySettingOperator>();
    return g;
}

void Atmosphere(bool outdoors) {
    // These settings are static and outlive a scene, so the reset clears what the previous one
    // left, such as a dusk sky before the garage opens.
    RenderSettings::Reset();
    RenderSettings::fog = outdoors;
    // Indoors the sky over the walls stays clear: drifting clouds there only distract from the car.
    if (!outdoors) RenderSettings::cloudCover = 0;
    // Fog in the colour of the horizon lets distant ground fade into the sky. The colour is copied
    // at this moment, so code that changes the horizon later, as Dusk does, must set the fog
    // colour too.
    RenderSettings::fogColor = RenderSettings::skyHorizonColor;
    RenderSettings::fogDensity = 0.0035f;
}

void Dusk(GameObject* sun) {
    // With the setting absent or off, the daylight values set by Sun and Atmosphere stay as they
    // are.
    if (!Settings::GetBool("world.dusk", false)) return;
    // A null sun is accepted and the sky still darkens. A sun that is given must carry a Light,
    // since the component is used without a check.
    if (sun) {
        // A pitch of 6 degrees puts the light just above the horizon, against 45 for the daytime
        // sun of the maps.
        sun->transform()->SetEulerAngles({6, 250, 0});
        sun->GetComponent<Light>()->intensity = 0.08f;
        sun->GetComponent<Light>()->color = Color(1, 0.6f, 0.4f, 1);
    }
    RenderSettings::ambientIntensity = 0.16f;
    RenderSettings::skyTopColor = {0.05f, 0.07f, 0.14f, 1};
    RenderSettings::skyHorizonColor = {0.32f, 0.2f, 0.18f, 1};
    RenderSettings::skyGroundColor = {0.06f, 0.06f, 0.06f, 1};
    RenderSettings::fogColor = {0.12f, 0.1f, 0.12f, 1};
}

GameObject* Slab(const std::string& name, const Vector3& centre, const Vector3& size, const Color& color,
                 bool solid) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(centre);
    g->transform()->SetLocalScale(size);
    g->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Cube());
    // Each slab gets a new material, so a caller can change gloss or emission through it, as the
    // garage room does, without touching other slabs.
    auto mat = std::make_shared<Material>("Standard");
    mat->name = name;
    mat->SetColor(color);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    if (solid) g->AddComponent<BoxCollider>();
    return g;
}

// The returned object carries the service components, so a scene can fetch one and set it up; the
// garage does this with SoundSetting to mark itself as the garage. The interface sounds live on a
// separate object.
GameObject* SceneServices(int fps) {
    GameObject* g = GameObject::Create("SceneServices");
    // The overlay is built when a scene change starts; a broken layout of it keeps the scene from opening.
    ui::ReadLayout("loading_overlay.json");
    g->AddComponent<SceneLoader>()->LoaderPrefs = Resources::Load("UI/LoadingOverlay");
    g->AddComponent<MemoryLeak>();
    g->AddComponent<FixedFPS>()->FPS = fps;
    // The player's volumes on the game's mixer, and the drawing resolution of the graphics quality.
    g->AddComponent<SoundSetting>()->Master = GameMixer();
    g->AddComponent<ResulationSetting>();
    InterfaceSounds();
    return g;
}

GameObject* InterfaceSounds() {
    // One source per effect, each with its made-up clip, all through the mixer's "Sfx" group.
    static const std::pair<Vardo::Sfx, const char*> effects[] = {
        {Vardo::Sfx::BUTTON, "BUTTON"},
        {Vardo::Sfx::BUTTON2, "BUTTON2"},
        {Vardo::Sfx::BUTTON3, "BUTTON3"},
        {Vardo::Sfx::CHANGE_WHEEL, "CHANGE_WHEEL"},
        {Vardo::Sfx::CHANGE_RIM, "CHANGE_RIM"},
        {Vardo::Sfx::CHANGE_LIGHT, "CHANGE_LIGHT"},
        {Vardo::Sfx::SAVE, "SAVE"},
        {Vardo::Sfx::ERROR, "ERROR"},
        {Vardo::Sfx::CAR_SELECT, "CAR_SELECT"},
        {Vardo::Sfx::TIME_OUT, "TIME_OUT"},
        {Vardo::Sfx::COIN, "COIN"},
        {Vardo::Sfx::MECHANIC_CHANGE, "MECHANIC_CHANGE"},
        {Vardo::Sfx::TRAILER_ATTACH, "TRAILER_ATTACH"},
        {Vardo::Sfx::PO_HIT, "PO_HIT"},
    };
    GameObject* g = GameObject::Create("Sfx");
    auto* player = g->AddComponent<Sfx>();
    // The group is looked up once for all effects. If the mixer has no match, the sources are
    // still created, with no output group assigned.
    auto groups = GameMixer()->FindMatchingGroups("Sfx");
    for (const auto& [name, clipName] : effects) {
        GameObject* child = GameObject::Create(clipName);
        child->transform()->SetParent(g->transform(), false);
        auto* audio = child->AddComponent<AudioSource>();
        // Without this, the whole set of effects could sound together as the scene opens.
        audio->playOnAwake = false;
        audio->clip = ProceduralAudio::InterfaceEffect(clipName);
        if (!groups.empty()) audio->outputAudioMixerGroup = groups.front();
        auto* source = child->AddComponent<SfxSource>();
        source->AudioSfx = audio;
        source->SfxName = name;
        player->SfxSources.push_back(source);
    }
    return g;
}

GameObject* CarSpawner(Vardo::GAME_TYPE type, const Vector3& at, float heading) {
    GameObject* g = GameObject::Create("CarSpawner");
    g->transform()->SetPosition(at);
    g->transform()->SetEulerAngles({0, heading, 0});
    GameObject* point = GameObject::Create("CreatePoint");
    // The point is added with no offset of its own, so it takes over the spawner's position and
    // heading. Moving the spawner moves the place where the car appears.
    point->transform()->SetParent(g->transform(), false);
    auto* spawner = g->AddComponent<SceneCarLoader>();
    spawner->MasterCar_CreatePoint = point->transform();
    spawner->defaultCarName = Cars().defaultCar;
    spawner->GAME_TYPE = type;
    // Derived from the type, so the two fields cannot disagree.
    spawner->isGarage = type == Vardo::GAME_TYPE::GARAGE;
    GameObject::Create("CarHelper")->AddComponent<CarHelper>();
    return g;
}

GameObject* SceneUI() {
    GameObject* root = CreateUIRoot();
    const UILayout layout = ui::ReadLayout("scene_ui.json");
    layout.Build(root);
    // The component sits on "Loading" while the part it is given as its body is a child, so the
    // two can be handled separately. The paths here must match scene_ui.json.
    auto* overlay = UIFind(root, "Loading", layout.file())->AddComponent<GUiLoading>();
    overlay->lb = UIFind<UILabel>(root, "Loading/Body/Counter", layout.file());
    overlay->body = UIFind(root, "Loading/Body", layout.file());
    auto* onOff = UIFind(root, "Fps", layout.file())->AddComponent<FpsOnOff>();
    // The panel is found from the root, but its label is found from the panel, so "Label" is a
    // path relative to "Fps/Panel".
    GameObject* panel = UIFind(root, "Fps/Panel", layout.file());
    panel->AddComponent<FpsRead>()->fpsLabel = UIFind<UILabel>(panel, "Label", layout.file());
    onOff->FpsPanel = panel;
    return root;
}

}  // namespace content::parts
