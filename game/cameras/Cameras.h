#pragma once
// The map's choice of driving view: orbit, first person or chase, cycled by the camera button and
// remembered under "CameraIndex". The views themselves are the rigs it switches on and off.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/cameras/CameraRigiBody.h"

namespace engine {
class GameObject;
}

class Cameras : public engine::Component {
  public:
    enum class cameras { FREECAM = 1, FPSCAM = 2, RACINGCAM = 3 };

    // The current view; the scene's value is the default.
    cameras cameraEnum = cameras::FREECAM;
    engine::Ref<engine::GameObject> freeCam;
    engine::Ref<CameraRigiBody> fpsCam;
    engine::Ref<engine::GameObject> RacingCam;
    static inline engine::Ref<Cameras> Instance;

    void Start() override { Instance = this; }
    void OnEnable() override;

    // Takes the stored view (when one is stored) and shows it.
    void Intialize();
    // Orbit -> first person -> chase -> orbit; the new view is stored.
    void NextCam();
    static int LoadCamera();
    static void SaveCam(int cameraIndex);

  private:
    void Show();
};
