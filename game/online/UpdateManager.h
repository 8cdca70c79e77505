#pragma once
// The update notice: when the game web service announces a newer version than the running one (its
// "/update.txt") and has its picture ("/img/update/v<N>.jpg"), the notice button appears and its
// panel slides in 5 s after the picture arrived; the panel's download button opens the store page.
// VersionView labels the running version.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class TweenPosition;
class UITexture;
}  // namespace engine

// The sliding notice panel.
class UpdateBody : public engine::Component {
  public:
    // Forward slides the panel in, backward out.
    engine::TweenPosition* TP = nullptr;

    void OpenPanel();
    void ClosePanel();
};

class UpdateManager : public engine::Component {
  public:
    static constexpr float kNotifyDelay = 5;

    int Version = 0;  // the running version
    bool status = false;  // the panel is open
    engine::UITexture* updateTexture = nullptr;
    engine::GameObject* ObjBody = nullptr;  // the notice button, hidden until there is news
    UpdateBody* BODY = nullptr;

    void Awake() override;

    void Click_OpenButton();
    void Click_Close();
    void Click_Download();
    void FirstNotifiy();
    void InvokeNotify();

    // The service's version text read as a whole number, white space around it ignored.
    static std::optional<int> ReadVersion(std::string_view text);
    // The running version: the whole number the application's version starts with ("23", "1.0.0": 1).
    static int RunningVersion();

  private:
    engine::Routine Check();
};

// A label showing "V" and the application's version.
class VersionView : public engine::Component {
  public:
    void Start() override;
};
