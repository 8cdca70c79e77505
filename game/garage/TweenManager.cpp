/*
 * Steps through a list of tweens, with ActiveTweens as the position and isplay as the switch that
 * lets the chain advance. Each finished tween schedules PlayTween by name, which disables it and
 * shows the next until the list ends. Starting and stopping both cancel that pending call.
 */
#include "game/garage/TweenManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Tweens.h"

using namespace engine;

void TweenManager::Awake() {
    for (auto& t : tweens)
        if (t) t->onFinished.push_back([this] { TweenFinish(); });
}

void TweenManager::Prepare() {
    for (auto& t : tweens) {
        if (!t) continue;
        t->animationCurve = curve;
        t->duration = duration;
        // Disabled and inactive, a step stays hidden until Show turns both on.
        t->SetEnabled(false);
        t->gameObject()->SetActive(false);
        t->ResetToBeginning();
    }
}

void TweenManager::Show(int index) {
    if (index < 0 || index >= int(tweens.size()) || !tweens[std::size_t(index)]) return;
    UITweener* t = tweens[std::size_t(index)];
    t->gameObject()->SetActive(true);
    t->SetEnabled(true);
}

void TweenManager::Play(int start) {
    CancelInvoke("PlayTween");
    isplay = true;
    Prepare();
    ActiveTweens = startPoint = start;
    Show(start);
}

void TweenManager::TweenFinish() {
    // Tweens that Stop runs out also report their finish; with isplay already false they schedule
    // nothing.
    if (!isplay) return;
    if (audioSource) audioSource->Play();
    Invoke("PlayTween", time, &TweenManager::PlayTween);
}

void TweenManager::PlayTween() {
    if (ActiveTweens >= 0 && ActiveTweens < int(tweens.size()) && tweens[std::size_t(ActiveTweens)])
        tweens[std::size_t(ActiveTweens)]->SetEnabled(false);
    ++ActiveTweens;
    if (ActiveTweens < int(tweens.size()))
        Show(ActiveTweens);
    else
        isplay = false;
}

void TweenManager::Stop() {
    isplay = false;
    CancelInvoke("PlayTween");
    // Goes from the chain's start, with a negative start taken as 0, and gives each tween zero
    // duration so that it ends at once.
    for (int i = std::max(startPoint, 0); i < int(tweens.size()); ++i) {
        UITweener* t = tweens[std::size_t(i)];
        if (!t) continue;
        t->gameObject()->SetActive(true);
        t->duration = 0;
        t->SetEnabled(true);
        if (audioSource) audioSource->Play();
    }
}

void TweenManager::Update() {
    if (!isplay) return;
    bool tapped = Input::GetMouseButtonDown(0);
    for (int i = 0; i < Input::touchCount() && !tapped; ++i) tapped = Input::GetTouch(i).phase == TouchPhase::Began;
    if (tapped) Stop();
}
