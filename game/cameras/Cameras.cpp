/*
 * Chooses which driving view is shown and remembers the choice. A car's announcement leads, a
 * quarter of a second later, to the stored view being restored, while NextCam steps on, shows and
 * saves. Both end in Show, which sets every rig and so does not depend on the view before.
 */
#include "game/cameras/Cameras.h"

#include "engine/core/GameObject.h"
#include "game/data/GamePrefs.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void Cameras::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar,
           [this](GameObject*) { Invoke("Intialize", 0.25f, &Cameras::Intialize); });
}

int Cameras::LoadCamera() {
    return int(GamePrefs::GetInt("CameraIndex", 0));
}

void Cameras::SaveCam(int cameraIndex) {
    // The enum's number is what is stored, so renumbering the views would change the meaning of
    // saved choices.
    GamePrefs::SetInt("CameraIndex", cameraIndex);
}

void Cameras::Intialize() {
    // 0 is the default for a missing entry and no view has that number, so the scene's own choice
    // then stands.
    if (int stored = LoadCamera(); stored != 0) cameraEnum = cameras(stored);
    Show();
}

void Cameras::NextCam() {
    switch (cameraEnum) {
        case cameras::RACINGCAM:
            cameraEnum = cameras::FREECAM;
            break;
        case cameras::FPSCAM:
            cameraEnum = cameras::RACINGCAM;
            break;
        case cameras::FREECAM:
            cameraEnum = cameras::FPSCAM;
            break;
    }
    Show();
    SaveCam(int(cameraEnum));
}

void Cameras::Show() {
    auto rig = [](GameObject* g, bool on) {
        if (g) g->SetActive(on);
    };
    switch (cameraEnum) {
        case cameras::RACINGCAM:
            rig(RacingCam, true);
            rig(freeCam, false);
            // The first-person rig is told rather than deactivated, so its object can go on
            // following the car while hidden.
            if (fpsCam) fpsCam->CameraSetActive(false);
            break;
        case cameras::FPSCAM:
            if (fpsCam) fpsCam->CameraSetActive(true);
            rig(freeCam, false);
            rig(RacingCam, false);
            break;
        case cameras::FREECAM:
            rig(freeCam, true);
            if (fpsCam) fpsCam->CameraSetActive(false);
            rig(RacingCam, false);
            break;
    }
}
