/*
 * Finds the data folder, names the first scene, reports the car data faults that stop a start, and
 * registers the game's content with the engine a single time per process.
 */
#include "content/Content.h"

#include <cstdlib>

#include "content/cars/CarData.h"
#include "content/characters/Characters.h"
#include "content/ui/DrivingControls.h"
#include "content/ui/PlayerStatus.h"
#include "content/ui/SharedWidgets.h"
#include "content/ui/Sprites.h"
#include "engine/core/Scene.h"

namespace content {

std::string ContentDir() {
    // A variable that is set but empty counts as unset, so the built-in folder is used.
    if (const char* env = std::getenv("RUTMARK_CONTENT"); env && *env) return env;
    return RUTMARK_CONTENT_DIR;
}

void RegisterContent() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call also returns at once.
    done = true;
    LoadSprites();
    RegisterSandbox();
    RegisterLoadingOverlay();
    RegisterPopups();
    RegisterSharedWidgets();
    RegisterCars();
    RegisterCharacters();
    RegisterControlSetup();
    RegisterStartup();
    RegisterLoaderPage();
    RegisterMain();
    RegisterMaps();
    RegisterBattleLoby();
    LoadTexts();
}

std::string FirstScene() {
    return "Startup";
}

std::vector<std::string> StartupErrors() {
    return CarsErrors();
}

}  // namespace content
