#pragma once
// Tweens: components that move a value from `from` to `to` over `duration` seconds (after `delay`),
// shaped by the method and the curve. They run while enabled; playing forward goes towards `to`,
// backward towards `from`. A Once tween stops at its end, disables itself and runs onFinished; Loop
// starts again; PingPong turns round at each end and never finishes. Tweens follow unscaled time
// unless ignoreTimeScale is cleared. Adding a tween starts it, as enabling does.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/ui/UIEvents.h"

namespace engine {

class UIWidget;
class UIPanel;
class GameObject;

class UITweener : public Component {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

    Style style = Style::Once;
    Method method = Method::Linear;
    AnimationCurve animationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    int tweenGroup = 0;
    UICallbackList onFinished;
    // The tween whose onFinished is running.
    static UITweener* current;

    float tweenFactor() const { return factor_; }
    void SetTweenFactor(float f);
    // +1 forward, -1 backward.
    int direction() const { return dir_; }

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Enables the tween and sets its direction; it goes on from where it is.
    void Play(bool forward);
    void Toggle() { Play(dir_ < 0); }
    // Back to the start of the current direction (from for forward, to for backward), waiting for its
    // delay again; the start value is applied at once.
    void ResetToBeginning();
    // Jumps to the end of the current direction, applies it, disables the tween and runs onFinished.
    void Finish();
    // Applies the value at factor (0..1) without changing the tween's state.
    void Sample(float factor, bool isFinished);

    void Start() override;
    void Update() override;

protected:
    virtual void OnUpdate(float curved, bool isFinished) = 0;

private:
    void Finished();
    float factor_ = 0;
    int dir_ = 1;
    bool started_ = false;
    double startTime_ = 0;
};

class TweenPosition : public UITweener {
public:
    Vector3 from, to;
    bool worldSpace = false;
    Vector3 value() const;
    void SetValue(const Vector3& v);
    // Tweens the object from where it is to pos.
    static TweenPosition* Begin(GameObject* g, float duration, const Vector3& pos);

protected:
    void OnUpdate(float f, bool) override;
};

// From and to are Euler angles in degrees; the angles are blended, so a full turn is possible.
class TweenRotation : public UITweener {
public:
    Vector3 from, to;
    static TweenRotation* Begin(GameObject* g, float duration, const Vector3& euler);

protected:
    void OnUpdate(float f, bool) override;
};

class TweenScale : public UITweener {
public:
    Vector3 from{1, 1, 1}, to{1, 1, 1};
    static TweenScale* Begin(GameObject* g, float duration, const Vector3& scale);

protected:
    void OnUpdate(float f, bool) override;
};

// Fades the widget on its object, or else the panel.
class TweenAlpha : public UITweener {
public:
    float from = 1, to = 1;
    float value() const;
    void SetValue(float a);
    static TweenAlpha* Begin(GameObject* g, float duration, float alpha);

protected:
    void OnUpdate(float f, bool) override;
};

// Tints the widget on its object.
class TweenColor : public UITweener {
public:
    Color from = Color::white(), to = Color::white();
    Color value() const;
    void SetValue(const Color& c);
    static TweenColor* Begin(GameObject* g, float duration, const Color& color);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace engine
