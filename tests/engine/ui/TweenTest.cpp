/*
 * Runs tweens on real UI objects through engine frames and reads the result back from the
 * transform or the widget. A tween starts by itself once added, moves its target from one value to
 * the other over its duration, then calls its callbacks and disables itself; the ping-pong style
 * is the exception and keeps going. Playing it again in either direction enables it anew. The
 * tests set fields between frames, so the next frame is the first to see them.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Tweens.h"
#include "engine/core/MathExpect.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;
using uitest::UITest;

namespace {
class TweenTest : public UITest {
protected:
    // The sprite is there for the alpha and colour tweens, which need a widget to write to; the
    // tests read it back as a UIWidget.
    GameObject* Thing() {
        GameObject* g = AddUIChild(root, "Thing");
        g->AddComponent<UISprite>();
        return g;
    }
};
}  // namespace

TEST_F(TweenTest, EachKindReachesItsEndValuesAndCallsBack) {
    GameObject* g = Thing();
    auto* pos = g->AddComponent<TweenPosition>();
    pos->to = {100, 50, 0};
    auto* rot = g->AddComponent<TweenRotation>();
    rot->to = {0, 0, 90};
    auto* scale = g->AddComponent<TweenScale>();
    scale->to = {2, 2, 2};
    auto* alpha = g->AddComponent<TweenAlpha>();
    alpha->to = 0.25f;
    // The colour tween gets an object of its own, so its result can be checked apart from the
    // alpha tween's.
    GameObject* other = Thing();
    auto* tint = other->AddComponent<TweenColor>();
    tint->to = Color::red();
    int finished = 0;
    UITweener* seen = nullptr;
    // All five share one counter, so a tween that called back twice or not at all would show in
    // the total. The current tween is set while callbacks run; the colour tween finishes last,
    // which is why it is the one remembered.
    for (UITweener* t : std::initializer_list<UITweener*>{pos, rot, scale, alpha, tint}) {
        t->duration = 0.5f;
        t->onFinished.push_back([&] {
            ++finished;
            seen = UITweener::current;
        });
    }

    // Half of the 0.5 s duration puts x at 50 of 100. The tolerance of 3 units equals 0.015 s of
    // travel and absorbs the rounding to whole frames.
    Seconds(0.25);
    EXPECT_NEAR(g->transform()->localPosition().x, 50, 3);  // half way
    EXPECT_EQ(finished, 0);
    Seconds(0.4);
    EXPECT_EQ(finished, 5);
    EXPECT_EQ(seen, tint);
    EXPECT_TRUE(mathtest::Near(g->transform()->localPosition(), Vector3(100, 50, 0), 1e-4f));
    EXPECT_NEAR(g->transform()->localEulerAngles().z, 90, 1e-3f);
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(2, 2, 2), 1e-5f));
    EXPECT_FLOAT_EQ(g->GetComponent<UIWidget>()->alpha(), 0.25f);
    EXPECT_TRUE(mathtest::Near(other->GetComponent<UIWidget>()->color, Color::red()));
    // Disabling itself is what keeps a finished tween from calling back again during the second
    // that follows.
    EXPECT_FALSE(pos->enabled());
    Seconds(1);
    EXPECT_EQ(finished, 5);  // once only
}

TEST_F(TweenTest, PingPongTurnsAtBothEndsAndNeverFinishes) {
    GameObject* g = Thing();
    auto* t = g->AddComponent<TweenPosition>();
    t->to = {100, 0, 0};
    t->duration = 1;
    t->style = UITweener::Style::PingPong;
    bool finished = false;
    t->onFinished.push_back([&] { finished = true; });

    Seconds(0.5);
    EXPECT_NEAR(g->transform()->localPosition().x, 50, 3);
    Seconds(1.0);  // 1.5 s: on the way back
    EXPECT_NEAR(g->transform()->localPosition().x, 50, 3);
    // At 0.5 s and 1.5 s the position is the same 50, so the direction has to tell the two ways
    // apart.
    EXPECT_EQ(t->direction(), -1);
    Seconds(0.4);  // 1.9 s: nearly home
    // At 1.9 s the way back is 0.9 done, which leaves x near 10.
    EXPECT_LT(g->transform()->localPosition().x, 15);
    Seconds(0.6);  // 2.5 s: out again
    EXPECT_NEAR(g->transform()->localPosition().x, 50, 3);
    EXPECT_EQ(t->direction(), 1);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(t->enabled());
}

TEST_F(TweenTest, BackwardResetDelayAndZeroDuration) {
    GameObject* g = Thing();
    auto* t = g->AddComponent<TweenScale>();
    t->from = {1, 1, 1};
    t->to = {3, 3, 3};
    t->duration = 0.2f;
    Seconds(0.3);
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(3, 3, 3), 1e-5f));

    // The tween disabled itself at the end of the first run; playing in reverse has to enable it
    // again as well as turn it round.
    t->PlayReverse();  // from the end back to the start
    Seconds(0.3);
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(1, 1, 1), 1e-5f));
    EXPECT_FALSE(t->enabled());

    t->PlayForward();
    t->delay = 0.5f;
    // No frame runs between these three calls, so the delay holds before the first movement.
    // Waiting 0.5 s and moving 0.2 s ends at 0.7 s: after 0.3 s the scale is untouched, after 0.8
    // s it is done.
    t->ResetToBeginning();
    Seconds(0.3);  // still waiting
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(1, 1, 1), 1e-5f));
    Seconds(0.5);
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(3, 3, 3), 1e-5f));

    // Duration 0 jumps to the end in the next frame, as a tapped chain of tweens needs.
    t->delay = 0;
    t->duration = 0;
    int done = 0;
    // Added this late so that the earlier runs are not counted.
    t->onFinished.push_back([&] { ++done; });
    t->PlayReverse();
    Frames(1);
    EXPECT_TRUE(mathtest::Near(g->transform()->localScale(), Vector3(1, 1, 1), 1e-5f));
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TweensFollowUnscaledTimeUnlessTold) {
    GameObject* g = Thing();
    auto* a = g->AddComponent<TweenAlpha>();
    a->from = 1;
    a->to = 0;
    a->duration = 0.5f;
    Time::SetTimeScale(0);
    // Game time is stopped here, so alpha can reach 0 only if the tween counts unscaled time.
    e.RunFrames(40);
    EXPECT_FLOAT_EQ(g->GetComponent<UIWidget>()->alpha(), 0);

    a->ignoreTimeScale = false;
    a->PlayReverse();
    e.RunFrames(40);
    EXPECT_FLOAT_EQ(g->GetComponent<UIWidget>()->alpha(), 0);  // game time stands still
    // The time scale is global, and the reversed tween now follows it: with the scale back at 1,
    // 0.6 s is enough for its 0.5 s run.
    Time::SetTimeScale(1);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(g->GetComponent<UIWidget>()->alpha(), 1);

    // Begin tweens from the current value.
    TweenAlpha::Begin(g, 0.2f, 0.5f);
    // The tween was begun with a duration of 0.2 s, so it has ended on its target of 0.5 by now.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(g->GetComponent<UIWidget>()->alpha(), 0.5f);
}
