/*
 * Plays clips of known length through an AudioSource and checks its state and position as the
 * fixture steps frames of a sixtieth of a second. Positions are therefore frame counts in seconds,
 * and time scale must not affect them. The source is set up while its object is inactive, then
 * activated, which is when play-on-awake takes effect. A separate test derives a clip's length
 * from raw samples.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AudioSourceTest : public testsupport::EngineTest {
  protected:
    AudioSource* MakeSource(float clipSeconds, bool playOnAwake = false) {
        auto* go = GameObject::Create("sound");
        // Inactive until the clip and the flag are set; otherwise activation would come before
        // there is anything to play.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clip = AudioClip::Create("beep", clipSeconds);
        go->SetActive(true);
        return s;
    }
};

TEST_F(AudioSourceTest, PositionFollowsTheUnscaledClockAndStopsAtTheEnd) {
    AudioSource* s = MakeSource(1.0f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(30);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    Time::SetTimeScale(0);  // a paused game does not pause its sounds
    Frames(15);
    Time::SetTimeScale(1);
    EXPECT_NEAR(s->time(), 0.75f, 1e-4f);
    // These frames would carry the position to 1.25 s, past the 1 s clip, so the source ends and
    // reads zero again.
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopPauseStopAndPlayAgain) {
    AudioSource* s = MakeSource(0.5f);
    s->loop = true;
    s->Play();
    Frames(45);  // 0.75 s into a 0.5 s loop
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->Pause();
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->Play();  // resumes where it was
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->Play();  // playing already: from the start
    EXPECT_EQ(s->time(), 0.0f);
    Frames(6);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeDisablingAndMissingClip) {
    AudioSource* s = MakeSource(2.0f, true);
    EXPECT_TRUE(s->isPlaying());
    // Moves the position off zero, so that reading zero after re-enabling proves a restart.
    Frames(6);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);  // plays on awake again, from the start
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);

    s->Stop();
    s->clip.reset();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetVolume(3.0f);
    EXPECT_EQ(s->volume(), 1.0f);
    s->SetVolume(-1.0f);
    EXPECT_EQ(s->volume(), 0.0f);
}

TEST(AudioClip, LengthFromSamples) {
    // The 132300 floats hold two channels, which makes 66150 samples per channel, or 1.5 s at
    // 44100 a second.
    auto clip = AudioClip::Create("two", std::vector<float>(44100 * 2 * 3 / 2), 44100, 2);
    EXPECT_NEAR(clip->length(), 1.5f, 1e-6f);
    EXPECT_EQ(clip->samples(), 66150);
    EXPECT_EQ(clip->channels(), 2);
}

}  // namespace
