// Sounds made in code: effects that start and end quietly, loops without a click at the join, an
// engine loop at its firing rate, and the engine sound that pitches it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/audio/EngineSound.h"
#include "engine/audio/ProceduralAudio.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace pa = engine::ProceduralAudio;

namespace {

float Peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

float Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return float(std::sqrt(sum / double(to - from)));
}

// The largest jump between neighbouring samples, over the whole loop and across its join.
float LargestStep(const std::vector<float>& s, bool acrossJoin) {
    float m = 0;
    for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return acrossJoin ? std::fabs(s.front() - s.back()) : m;
}

TEST(ProceduralAudio, InterfaceEffectsAreShortAndStartAndEndQuietly) {
    std::set<std::size_t> lengths;
    for (const char* name : {"BUTTON", "BUTTON2", "BUTTON3", "CHANGE_WHEEL", "CHANGE_RIM", "CHANGE_LIGHT", "SAVE",
                             "ERROR", "CAR_SELECT", "TIME_OUT", "COIN", "MECHANIC_CHANGE", "TRAILER_ATTACH", "PO_HIT",
                             "SOMETHING_ELSE"}) {
        AudioClipPtr c = pa::InterfaceEffect(name);
        ASSERT_TRUE(c) << name;
        const auto& d = c->data();
        EXPECT_GT(c->length(), 0.04f) << name;
        EXPECT_LT(c->length(), 0.6f) << name;
        EXPECT_NEAR(Peak(d), 0.7f, 1e-3f) << name;
        EXPECT_LT(std::fabs(d.front()), 0.05f) << name;
        EXPECT_LT(std::fabs(d.back()), 0.01f) << name;
        lengths.insert(d.size());
        // Made once: the same clip again.
        EXPECT_EQ(pa::InterfaceEffect(name), c);
    }
    EXPECT_GT(lengths.size(), 8u);
}

TEST(ProceduralAudio, LoopsJoinWithoutAClick) {
    for (const char* name : {"asphalt", "gravel", "dirt", "mud", "grass", "sand", "snow", "water", "rock", "wheelspin"}) {
        pa::Surface s;
        ASSERT_TRUE(pa::SurfaceFromName(name, s)) << name;
        AudioClipPtr c = pa::SurfaceLoop(s);
        const auto& d = c->data();
        ASSERT_GT(d.size(), 44100u) << name;
        EXPECT_LE(LargestStep(d, true), LargestStep(d, false) + 1e-6f) << name;
        // About as loud just before the join as just after it (the splashes and bubbles come at random).
        std::size_t w = 17640;
        float before = Rms(d, d.size() - w, d.size()), after = Rms(d, 0, w);
        EXPECT_LT(std::fabs(std::log(before / after)), std::log(2.0f)) << name;
    }
    pa::Surface s;
    EXPECT_TRUE(pa::SurfaceFromName("MUD", s));
    EXPECT_EQ(s, pa::Surface::Mud);
    EXPECT_FALSE(pa::SurfaceFromName("lava", s));
    for (AudioClipPtr c : {pa::WindLoop(), pa::RainLoop()})
        EXPECT_LE(LargestStep(c->data(), true), LargestStep(c->data(), false) + 1e-6f) << c->name;
    EXPECT_GT(pa::Thunder(0)->length(), 3.0f);
}

TEST(ProceduralAudio, AnEngineLoopRepeatsAtItsFiringRate) {
    // Four cylinders at 1500 rpm fire 50 times a second: the sound repeats every 882 samples.
    AudioClipPtr c = pa::EngineLoop(1500, 4, false);
    const auto& d = c->data();
    auto correlation = [&](std::size_t lag) {
        double a = 0, b = 0, ab = 0;
        for (std::size_t i = 0; i + lag < d.size(); ++i) {
            ab += double(d[i]) * d[i + lag];
            a += double(d[i]) * d[i];
            b += double(d[i + lag]) * d[i + lag];
        }
        return ab / std::sqrt(a * b);
    };
    EXPECT_GT(correlation(882), 0.6);
    EXPECT_GT(correlation(882), correlation(441) + 0.2);
    // Whole engine cycles: 1500 rpm is 12.5 cycles a second, so 12 or 13 of them.
    double cycles = double(d.size()) / (44100.0 * 2 / 25);
    EXPECT_NEAR(cycles, std::round(cycles), 0.01);
    EXPECT_NE(pa::EngineLoop(1500, 4, true), c);
}

class EngineSoundTest : public testsupport::EngineTest {};

TEST_F(EngineSoundTest, PitchFollowsTheRevsAndLoadPicksTheHardSound) {
    auto* s = GameObject::Create("Car")->AddComponent<EngineSound>();
    Frames(1);
    AudioSource* off = s->offLoadSource();
    AudioSource* on = s->onLoadSource();
    ASSERT_TRUE(off && on);
    EXPECT_FALSE(off->isPlaying());  // not running: silent

    s->running = true;
    s->rpm = 3000;
    s->load = 0;
    Frames(1);
    EXPECT_TRUE(off->isPlaying());
    EXPECT_FLOAT_EQ(off->pitch(), 2.0f);
    EXPECT_FLOAT_EQ(on->volume(), 0.0f);
    float coasting = off->volume();

    s->load = 1;
    Frames(1);
    EXPECT_GT(on->volume(), off->volume());
    EXPECT_LT(off->volume(), coasting);
    s->rpm = 6000;
    Frames(1);
    EXPECT_FLOAT_EQ(on->pitch(), 4.0f);

    s->running = false;
    Frames(1);
    EXPECT_FALSE(off->isPlaying());
    EXPECT_FALSE(on->isPlaying());
}

}  // namespace
