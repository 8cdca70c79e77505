/*
 * Feeds a wheel's ground contact to the terrain's deformer on each physics step. Start decides
 * once whether this map and the player's setting allow it; on other maps canUpdate stays false and
 * FixedUpdate returns at once.
 */
#include "game/terrain/DeformHitDetect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/TerrainDeformer.h"

using namespace engine;

void DeformHitDetect::Start() {
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->GAME_TYPE == Vardo::GAME_TYPE::DEFORM_MAP) {
        deformEn = PlayerPrefs::GetInt(kPrefKey, 0) != 1;
        hit = WheelHit();
        wheelController = GetComponent<WheelController>();
        canUpdate = true;
    } else {
        canUpdate = false;
    }
}

void DeformHitDetect::FixedUpdate() {
    if (!canUpdate || !wheelController || !wheelController->GetGroundHit(hit)) return;
    GameObject* ground = hit.gameObject();
    if (!ground || !ground->CompareTag("Terrain")) return;
    // No return lies between here and the end, so canUpdate is raised again for the next step.
    canUpdate = false;
    // The sign is dropped, so a wheel rolling backwards digs as well.
    const float rpm = std::fabs(wheelController->rpm());
    if (deformEn && rpm > kMinRpm && rpm < kMaxRpm)
        if (auto* deformer = ground->GetComponent<TerrainDeformer>())
            deformer->DestroyTerrain(hit.point, wheelController->tyreWidth + kFootprintMargin,
                                     std::fabs(wheelController->wheelSpeed()));
    canUpdate = true;
}
