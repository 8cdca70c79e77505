#pragma once
// Plays a chain of tweens one after the other (an intro, a reward reveal): each waits for the one
// before, with a pause and a sound between them. A tap while the chain plays shows every remaining
// step in its final state at once.
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class UITweener;
}  // namespace engine

class TweenManager : public engine::Component {
  public:
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float duration = 0.5f;
    // Pause between one tween's end and the next one's start.
    float time = 0.2f;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::Ref<engine::UITweener>> tweens;
    int ActiveTweens = 0;
    int startPoint = 0;
    bool isplay = false;

    void Awake() override;
    void OnEnable() override { Prepare(); }
    void Update() override;

    void Play() { Play(0); }
    void Play(int start);
    void TweenFinish();
    void PlayTween();
    void Stop();

  private:
    void Prepare();
    void Show(int index);
};
