// The driving maps of maps.json ("Map_02", the deformable "Mud_Valley", "Tamsel_Style"): the ground,
// camera and sun, the ambient sounds and storms, the car spawner of the map's kind at its spawn point,
// a map sign, and the in-map buttons (back to the garage, restart).
#include "content/Content.h"
#include "content/ambience/MapAtmosphere.h"
#include "content/cameras/CameraRigs.h"
#include "content/maps/MapData.h"
#include "content/maps/MapEvents.h"
#include "content/maps/MapHauling.h"
#include "content/maps/MapSurfaces.h"
#include "content/maps/MapTerrain.h"
#include "content/maps/MapTracks.h"
#include "content/maps/SurfaceAreas.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/DrivingControls.h"
#include "content/ui/EventPanels.h"
#include "content/ui/HaulingHud.h"
#include "content/ui/Layouts.h"
#include "content/ui/MiniSettings.h"
#include "content/ui/PlayerStatus.h"
#include "content/ui/TutorialPanel.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/SignalGizmos.h"

namespace content {

namespace {

using namespace engine;

// A sign over a point of interest that bobs and turns to the camera.
void Sign(const Vector3& at) {
    // The last argument leaves the sign without a collider, so a car can drive through it.
    GameObject* sign = parts::Slab("Sign", at, {1.2f, 1.2f, 0.1f}, Color(1, 0.8f, 0.1f, 1), false);
    auto* gizmo = sign->AddComponent<SignalGizmos>();
    gizmo->distance = 0.6f;
    gizmo->duration = 1.5f;
    gizmo->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
}

GameObject* MapUI() {
    GameObject* root = parts::SceneUI();
    const UILayout layout = ui::ReadLayout("map_hud.json");
    GameObject* hud = layout
                          .Build(root, {{"MainMenu",
                                         [] {
                                             // The loader is looked up at the moment of the click,
                                             // not when the HUD is built, so a press with no
                                             // loader present is ignored.
                                             if (SceneLoader::Instance) SceneLoader::Instance->GoMain();
                                         }},
                                        {"Restart",
                                         [] {
                                             if (SceneLoader::Instance) SceneLoader::Instance->ReloadScene();
                                         }}})
                          .front();
    DrivingHud(root);
    MiniSettings(root);
    MapStatus(root);
    ScenePopups(root);
    return hud;
}

void BuildMap(const MapFigures& f) {
    MapGround ground(f);
    // The car starts 0.3 above the ground at its spawn point: with ground at 12 the spawn height
    // is 12.3, and the car settles from there.
    float y = ground.Height(f.spawnX, f.spawnZ);
    Vector3 spawn{f.spawnX, y + 0.3f, f.spawnZ};
    Quaternion heading = Quaternion::Euler({0, f.spawnHeading, 0});
    DrivingCameras(spawn, f.spawnHeading);
    GameObject* sun = parts::Sun({45, 30, 0});
    parts::Atmosphere(true);
    // Dusk has to come after Atmosphere, which resets the render settings and would wipe the dark
    // sky and fog colours.
    parts::Dusk(sun);
    FitMapAtmosphere(f.name);
    BuiltGround built = BuildGround(f);
    FitMapGround(f, built);
    FitTracks();
    parts::SceneServices();
    parts::CarSpawner(f.gameType, spawn, f.spawnHeading);
    // The offset is turned with the spawn heading, so the sign keeps its place relative to the
    // waiting car. At heading 0 it stands 6 along x and 14 along z from the spawn.
    Vector3 signAt = spawn + heading * Vector3{6, 0, 14};
    // The height is taken from the ground under the sign, not under the car: on a slope where that
    // ground is at 5, the sign's centre is at 8.
    Sign({signAt.x, ground.Height(signAt.x, signAt.z) + 3, signAt.z});
    GameObject* hud = MapUI();
    FitSurfaceMap(f, UIFind<UILabel>(hud, "SurfaceType", "map_hud.json"));
    MapTutorial(f.name, hud->transform()->parent()->gameObject());
    BotRouteFor(f.name);
    // The event panels are built just for maps where FitMapEvents reports true, while the hauling
    // HUD is added on every map.
    if (FitMapEvents(f)) EventPanels(hud->transform()->root()->gameObject());
    HaulingHud(hud->transform()->root()->gameObject());
    FitMapHauling(f);
}

}  // namespace

void RegisterMaps() {
    // The templates are registered once for the program, ahead of the scenes, and not again each
    // time a map opens.
    RegisterEventTemplates();
    RegisterHaulingTemplates();
    for (const auto& entry : Maps()) {
        // The scene callback keeps this pointer and reads the figures when the map is opened, long
        // after the loop has ended. The entries of Maps() must therefore stay alive and in place.
        const MapFigures* f = &entry.second;
        SceneManager::RegisterScene(f->name, [f](Scene&) { BuildMap(*f); });
    }
}

}  // namespace content
