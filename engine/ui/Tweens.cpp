/*
 * Runs the tween components. Each Update waits out the delay, moves a 0 to 1 factor by the frame's
 * share of duration, and hands it to Sample, which eases it, passes it through the curve and calls
 * the subclass's OnUpdate to blend from and to. The static Begin functions reuse or add a
 * component, take the present value as the start, and restart it through BeginOn and Kick.
 * Finishing applies the last value, disables the component and only then runs the callbacks.
 */
#include "engine/ui/Tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"

namespace engine {

UITweener* UITweener::current = nullptr;

// Applies nothing by itself; the value follows at the next Update or Sample.
void UITweener::SetTweenFactor(float f) { factor_ = std::clamp(f, 0.0f, 1.0f); }

// Keeps factor_ and started_, so a tween reversed at 0.4 with a duration of 1 needs 0.4 seconds
// back, and a delay already waited is not repeated.
void UITweener::Play(bool forward) {
    dir_ = forward ? 1 : -1;
    SetEnabled(true);
}

// Clearing started_ makes the next Update work out the start time anew. The enabled state is left
// alone.
void UITweener::ResetToBeginning() {
    started_ = false;
    factor_ = dir_ < 0 ? 1.0f : 0.0f;
    Sample(factor_, false);
}

void UITweener::Finish() {
    factor_ = dir_ < 0 ? 0.0f : 1.0f;
    Sample(factor_, true);
    // Disabled before the callbacks run, so a callback that plays this tween again is not undone
    // afterwards.
    SetEnabled(false);
    Finished();
}

void UITweener::Sample(float factor, bool isFinished) {
    float v = std::clamp(factor, 0.0f, 1.0f);
    switch (method) {
        // Each easing keeps 0 at 0 and 1 at 1. At v = 0.5 EaseIn gives about 0.29, EaseOut about
        // 0.71 and EaseInOut 0.5.
        case Method::EaseIn: v = 1 - std::sin(0.5f * Mathf::PI * (1 - v)); break;
        case Method::EaseOut: v = std::sin(0.5f * Mathf::PI * v); break;
        case Method::EaseInOut: v = v - std::sin(2 * Mathf::PI * v) / (2 * Mathf::PI); break;
        case Method::Linear: break;
    }
    // The curve's result is not clamped, so a curve that rises to 1.1 hands 1.1 to OnUpdate and
    // can overshoot.
    OnUpdate(animationCurve.Evaluate(v), isFinished);
}

void UITweener::Finished() {
    // The previous tween is put back because a callback may finish another tween, which nests this
    // call.
    UITweener* prev = current;
    current = this;
    Execute(onFinished, this, "onFinished");
    current = prev;
}

void UITweener::Start() { Sample(factor_, false); }

void UITweener::Update() {
    float delta = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    double now = ignoreTimeScale ? double(Time::unscaledTime()) : Time::timeAsDouble();
    // The delay counts from the first Update after a reset, not from the moment the tween was
    // enabled.
    if (!started_) {
        started_ = true;
        startTime_ = now + double(delay);
    }
    if (now < startTime_) return;

    // Catches every style, Loop and PingPong included, because the step below divides by duration.
    if (duration <= 0) {
        factor_ = dir_ > 0 ? 1.0f : 0.0f;
        Sample(factor_, true);
        SetEnabled(false);
        Finished();
        return;
    }
    factor_ += float(dir_) * delta / duration;
    if (style == Style::Loop) {
        // Wrapping keeps the overshoot: 1.25 goes on at 0.25, and backward -0.25 goes on at 0.75.
        if (factor_ > 1) factor_ -= std::floor(factor_);
        if (factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        if (factor_ > 1) {
            // Reflects the overshoot: 1.25 becomes 0.75 heading back, and -0.25 below becomes 0.25
            // heading forward.
            factor_ = 1 - (factor_ - std::floor(factor_));
            dir_ = -dir_;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            dir_ = -dir_;
        }
    }
    if (style == Style::Once && (factor_ >= 1 || factor_ <= 0)) {
        factor_ = std::clamp(factor_, 0.0f, 1.0f);
        Sample(factor_, true);
        SetEnabled(false);
        Finished();
        return;
    }
    Sample(factor_, false);
}

namespace {
// Sets only the duration and direction: a component already on the object keeps its delay, style,
// method, curve and callbacks. Forward must be set before Kick, whose reset picks its end by
// direction.
template <class T>
T* BeginOn(GameObject* g, float duration) {
    T* t = g->GetComponent<T>();
    if (!t) t = g->AddComponent<T>();
    t->duration = duration;
    t->PlayForward();
    return t;
}
// Call it after from and to are set, since the reset applies from at once. Without a duration the
// tween finishes here, so its callbacks run before Begin returns.
template <class T>
void Kick(T* t) {
    t->ResetToBeginning();
    t->SetEnabled(true);
    if (t->duration <= 0) t->Finish();
}
}  // namespace

// ---------------------------------------------------------------- position

Vector3 TweenPosition::value() const { return worldSpace ? transform()->position() : transform()->localPosition(); }
void TweenPosition::SetValue(const Vector3& v) {
    if (worldSpace) transform()->SetPosition(v);
    else transform()->SetLocalPosition(v);
}
void TweenPosition::OnUpdate(float f, bool) { SetValue(Vector3::LerpUnclamped(from, to, f)); }
TweenPosition* TweenPosition::Begin(GameObject* g, float duration, const Vector3& pos) {
    auto* t = BeginOn<TweenPosition>(g, duration);
    // Read in the component's own space: pos is local for a newly added tween, but world for a
    // reused one with worldSpace set.
    t->from = t->value();
    t->to = pos;
    Kick(t);
    return t;
}

// ---------------------------------------------------------------- rotation

void TweenRotation::OnUpdate(float f, bool) {
    // Blends the angles themselves and does not seek the shorter way: from 350 to 10 passes 180
    // halfway.
    transform()->SetLocalRotation(Quaternion::Euler(Vector3::LerpUnclamped(from, to, f)));
}
TweenRotation* TweenRotation::Begin(GameObject* g, float duration, const Vector3& euler) {
    auto* t = BeginOn<TweenRotation>(g, duration);
    t->from = g->transform()->localEulerAngles();
    t->to = euler;
    Kick(t);
    return t;
}

// ---------------------------------------------------------------- scale

void TweenScale::OnUpdate(float f, bool) { transform()->SetLocalScale(Vector3::LerpUnclamped(from, to, f)); }
TweenScale* TweenScale::Begin(GameObject* g, float duration, const Vector3& scale) {
    auto* t = BeginOn<TweenScale>(g, duration);
    t->from = g->transform()->localScale();
    t->to = scale;
    Kick(t);
    return t;
}

// ---------------------------------------------------------------- alpha

float TweenAlpha::value() const {
    // The same order as in SetValue, widget before panel, so the value read is the one that will
    // be written.
    if (auto* w = GetComponent<UIWidget>()) return w->alpha();
    if (auto* p = GetComponent<UIPanel>()) return p->alpha;
    return 1;
}
void TweenAlpha::SetValue(float a) {
    if (auto* w = GetComponent<UIWidget>()) w->SetAlpha(a);
    else if (auto* p = GetComponent<UIPanel>()) p->alpha = a;
}
void TweenAlpha::OnUpdate(float f, bool) { SetValue(Mathf::LerpUnclamped(from, to, f)); }
TweenAlpha* TweenAlpha::Begin(GameObject* g, float duration, float alpha) {
    auto* t = BeginOn<TweenAlpha>(g, duration);
    t->from = t->value();
    t->to = alpha;
    Kick(t);
    return t;
}

// ---------------------------------------------------------------- colour

Color TweenColor::value() const {
    // Without a widget the tween reads white and SetValue does nothing, yet it still runs and
    // finishes.
    if (auto* w = GetComponent<UIWidget>()) return w->color;
    return Color::white();
}
void TweenColor::SetValue(const Color& c) {
    if (auto* w = GetComponent<UIWidget>()) w->color = c;
}
void TweenColor::OnUpdate(float f, bool) { SetValue(Color::LerpUnclamped(from, to, f)); }
TweenColor* TweenColor::Begin(GameObject* g, float duration, const Color& color) {
    auto* t = BeginOn<TweenColor>(g, duration);
    t->from = t->value();
    t->to = color;
    Kick(t);
    return t;
}

}  // namespace engine
