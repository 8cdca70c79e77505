#pragma once
// The showroom: from 8 s after it starts it shows the cars of its list one after another, 3 s apart,
// once through the list, and stays on the last. The tick comes from a periodic timer.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class GarageDemoCam : public engine::Component {
  public:
    static constexpr float kStartDelay = 5;
    static constexpr int kTickMs = 3000;
    static constexpr float kShowDelay = 0.25f;

    engine::Ref<engine::Transform> MasterCar_CreatePoint;
    engine::Ref<engine::GameObject> CarListParent;
    std::vector<std::string> CarList;
    engine::PeriodicTimer tmr;
    // Set by the timer's thread, taken by the next frame.
    std::shared_ptr<std::atomic<bool>> next = std::make_shared<std::atomic<bool>>(false);
    int nextCount = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // The names of CarListParent's children, in order.
    void GetCarList();
    void LoadCarPreview(const std::string& CarName);

  private:
    void StartTimer();
    void ShowCar();
    engine::Ref<engine::GameObject> shown_;
};
