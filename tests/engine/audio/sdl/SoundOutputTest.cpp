// The sound output: sources through the mixer groups into a stereo stream, and the SDL device (its
// "disk" driver writes what it plays to a file).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/sdl/SoundOutput.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;

AudioClipPtr Sine(float hz, float seconds, float amplitude = 1) {
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * 3.14159265f * hz * float(i) / kRate);
    return AudioClip::Create("sine", std::move(s), kRate, 1);
}

float Rms(const std::vector<float>& stereo, std::size_t from = 0, std::size_t to = std::size_t(-1)) {
    to = std::min(to, stereo.size() / 2);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.0f;
}

// Sign changes of the left channel: twice the frequency per second of sound.
int Crossings(const std::vector<float>& stereo) {
    int n = 0;
    for (std::size_t i = 1; i < stereo.size() / 2; ++i) n += (stereo[2 * i - 2] < 0) != (stereo[2 * i] < 0);
    return n;
}

class SoundMixerTest : public testsupport::EngineTest {
protected:
    SoundMixer mixer{kRate};
    AudioMixerPtr mix = AudioMixer::Create("Test");
    AudioMixerGroupPtr sfx = mix->AddGroup("Sfx");

    SoundMixerTest() {
        mix->ExposeVolume("Sfx", sfx);
        mix->ExposeLowPass("lowPass", sfx);
    }
    AudioSource* Source(AudioClipPtr clip, bool loop = true) {
        auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = loop;
        s->clip = std::move(clip);
        s->outputAudioMixerGroup = sfx;
        s->Play();
        return s;
    }
    // One engine frame, a snapshot, and the given seconds of sound.
    std::vector<float> Play(float seconds) {
        Frames(1);
        mixer.Submit(SoundMixer::Gather(e));
        std::vector<float> out(std::size_t(seconds * kRate) * 2);
        mixer.Render(out.data(), int(out.size() / 2));
        return out;
    }
};

TEST_F(SoundMixerTest, SourcesPlayThroughTheirGroupsDecibels) {
    AudioSource* s = Source(Sine(440, 1, 0.5f));
    struct Case {
        const char* what;
        std::function<void()> set;
        float rms;
    } cases[] = {
        {"unchanged", [] {}, 0.5f * 0.7071f},
        {"group at -6 dB", [&] { mix->SetFloat("Sfx", -6); }, 0.5f * 0.7071f * 0.5012f},
        {"source at half volume", [&] { s->SetVolume(0.5f); }, 0.25f * 0.7071f * 0.5012f},
        {"group silenced", [&] { mix->SetFloat("Sfx", -80); }, 0},
        {"muted source", [&] {
             mix->ClearFloat("Sfx");
             s->mute = true;
         }, 0},
    };
    for (const Case& c : cases) {
        c.set();
        std::vector<float> out = Play(0.1f);
        // After the gain has glided to its new value.
        EXPECT_NEAR(Rms(out, kRate / 50), c.rms, 0.01f) << c.what;
        for (std::size_t i = 0; i < out.size(); i += 2) ASSERT_FLOAT_EQ(out[i], out[i + 1]) << "mono plays on both sides";
    }
}

TEST_F(SoundMixerTest, TheLowPassParameterFiltersWhatPlaysThroughTheGroup) {
    Source(Sine(5000, 1, 0.5f));
    float open = Rms(Play(0.2f), kRate / 50);
    mix->SetFloat("lowPass", 200);
    float filtered = Rms(Play(0.2f), kRate / 50);
    EXPECT_GT(open, 0.3f);
    EXPECT_LT(filtered, open * 0.1f);
}

TEST_F(SoundMixerTest, VoicesFollowPitchPauseStopAndRestart) {
    AudioSource* s = Source(Sine(100, 2));
    EXPECT_NEAR(Crossings(Play(1)), 200, 4);
    s->SetPitch(2);
    EXPECT_NEAR(Crossings(Play(1)), 400, 4);

    // Paused: silence after the fade; played on from where it was.
    s->Pause();
    std::vector<float> paused = Play(0.1f);
    EXPECT_LT(Rms(paused, kRate / 50), 1e-4f);
    s->UnPause();
    EXPECT_GT(Rms(Play(0.1f), kRate / 50), 0.5f);

    // Stopped: gone within a few milliseconds, without a jump to silence.
    s->Stop();
    std::vector<float> stopped = Play(0.05f);
    EXPECT_LT(Rms(stopped, kRate / 100), 1e-6f);
    EXPECT_GT(Rms(stopped, 0, kRate / 500), 0.05f);
    EXPECT_EQ(mixer.activeVoices(), 1);
    Play(0.01f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST_F(SoundMixerTest, ARestartStartsTheSoundAgainAndShortClipsEnd) {
    // A clip of a rising ramp, so its first samples are recognisable.
    std::vector<float> ramp(kRate / 10);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    AudioSource* s = Source(AudioClip::Create("ramp", ramp, kRate, 1), false);
    std::vector<float> first = Play(0.05f);
    // The ramp reads 10 per second of clip; the mixer starts where the source was at the snapshot.
    EXPECT_NEAR(first[first.size() - 2], (s->time() + 0.05f) * 10, 0.02f);
    // Played again while sounding: back to the start, as the second of two quick coins.
    s->Stop();
    s->Play();
    std::vector<float> again = Play(0.2f);
    EXPECT_NEAR(again[0], s->time() * 10, 0.01f);
    EXPECT_LT(again[0], first[first.size() - 2] - 0.3f);
    // The clip ends 100 ms in: silence for the rest.
    EXPECT_LT(Rms(again, std::size_t(0.1 * kRate)), 1e-6f);
}

TEST_F(SoundMixerTest, LoudSumsAreBentNotClipped) {
    for (int i = 0; i < 6; ++i) Source(Sine(220, 1));
    std::vector<float> out = Play(0.1f);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f);
}

using SoundOutputTest = testsupport::EngineTest;

TEST_F(SoundOutputTest, TheDeviceStreamsTheMix) {
    testsupport::TempDir dir;
    std::string file = dir.File("out.raw");
    // SDL's "disk" driver plays into a file.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    {
        auto* s = GameObject::Create("Tone")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = Sine(440, 1, 0.5f);
        s->Play();
        SoundOutput out;
        ASSERT_TRUE(out.available()) << out.status();
        for (int i = 0; i < 30; ++i) {
            e.Frame();
            out.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(out.mixer().framesRendered(), 0u);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    std::vector<float> stereo(bytes.size() / sizeof(float));
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
    EXPECT_NEAR(Rms(stereo, stereo.size() / 4), 0.5f * 0.7071f, 0.03f);
}

}  // namespace
