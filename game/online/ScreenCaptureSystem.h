#pragma once
// Screenshots for the store page: now, or five seconds from now, each into
// "Assets/ScreenCapture/screen<0-999>.png" under the data folder.
#include <string>

#include "engine/core/Component.h"

class ScreenCaptureSystem : public engine::Component {
  public:
    static constexpr float kDelay = 5;
    static inline const std::string kFolder = "Assets/ScreenCapture/";

    void CaptureScreen();
    void Capture5Second();
    void Invoke5s();
};
