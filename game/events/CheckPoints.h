#pragma once
// The ordered checkpoints of an event. Only the one due next counts, and only while the clock runs;
// passing it moves the car's respawn point to the checkpoint's child 0 and marks its number as
// passed. Passing the last one arms the finish (the rock climb's finish waits for it); an event with
// no checkpoints has its finish armed at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"

class CheckPoint;

class CheckPoints : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> checkPoint;
    int maxCheckPoint = 0;

    void Awake() override;
    void OnEnable() override;

    // Checkpoint index was passed; -1 makes the first one due again.
    void CheckPointTrigger(int index);
    // Armed while the event clock runs.
    void SetStart(bool status);
    CheckPoint* At(int index) const;

  private:
    void ArmFinish();
};

class CheckPoint : public engine::Component {
  public:
    int index = 0;
    // The checkpoint due next.
    int currentCheckIndex = 0;
    // The number markers: child index + 1 is this checkpoint's, with the waiting look (child 0) and
    // the passed look (child 1).
    engine::Ref<engine::GameObject> Numbers;
    const engine::Template* particleTemplate = nullptr;
    bool start = false;

    void OnEnable() override;
    void Start() override { ResetLook(); }
    void OnTriggerEnter(engine::Collider& other) override;

    void ResetLook();
    // Shows the passed look and the passing effect.
    void Passed();

  private:
    engine::GameObject* Marker() const;
    void Look(bool passed);
};
