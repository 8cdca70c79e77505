/*
 * Checks how exposed mixer parameters, set by name in decibels or hertz, reach the groups of a
 * tree. A group's effective gain includes the gains of its ancestors, so the tests set a value
 * high up and read it on a group below.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/Content.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

TEST(AudioMixer, ExposedVolumesScaleTheirGroupsAndEverythingBelow) {
    auto m = AudioMixer::Create("Test");
    auto sfx = m->AddGroup("Sfx");
    auto ui = m->AddGroup("Buttons", sfx.get());
    m->ExposeVolume("Master", m->master());
    m->ExposeVolume("Sfx", sfx);
    EXPECT_EQ(ui->path(), "Master/Sfx/Buttons");
    // The match covers the group itself and Buttons, whose path runs through it.
    EXPECT_EQ(m->FindMatchingGroups("Sfx").size(), 2u);

    EXPECT_FLOAT_EQ(ui->EffectiveGain(), 1);
    ASSERT_TRUE(m->SetFloat("Sfx", -20));  // a volume slider at 0.5
    EXPECT_NEAR(ui->EffectiveGain(), 0.1f, 1e-6f);
    ASSERT_TRUE(m->SetFloat("Master", -80));  // muted
    // The gain must be exactly zero: -80 dB by the plain formula would still leave 0.0001.
    EXPECT_EQ(ui->EffectiveGain(), 0);
    EXPECT_EQ(sfx->EffectiveGain(), 0);
    ASSERT_TRUE(m->ClearFloat("Master"));
    // Starts at a value other than the expected 0, so the check proves that GetFloat wrote to it.
    float v = 1;
    ASSERT_TRUE(m->GetFloat("Master", v));
    EXPECT_EQ(v, 0);

    // Out-of-range values are held at the ends; unknown names and non-numbers change nothing.
    m->SetFloat("Sfx", -500);
    m->GetFloat("Sfx", v);
    EXPECT_EQ(v, -80);
    EXPECT_FALSE(m->SetFloat("Voice", 0));
    EXPECT_FALSE(m->SetFloat("Sfx", std::nanf("")));
    EXPECT_FALSE(m->GetFloat("Voice", v));
}

TEST(AudioMixer, TheGameMixerHasTheParametersTheSettingsSet) {
    auto m = content::GameMixer();
    for (const char* p : {"Master", "Sfx", "Car", "Atmospheric", "lowPassFrequency"}) {
        float v;
        EXPECT_TRUE(m->GetFloat(p, v)) << p;
    }
    auto surface = m->FindMatchingGroups("Car/Surface");
    ASSERT_EQ(surface.size(), 1u);
    ASSERT_TRUE(m->SetFloat("lowPassFrequency", 2652));  // the cab view muffles everything
    EXPECT_EQ(surface[0]->EffectiveLowPass(), 2652);
    ASSERT_TRUE(m->SetFloat("lowPassFrequency", 22000));
    EXPECT_EQ(surface[0]->EffectiveLowPass(), 22000);
    // A value far above the range is held at 22000, the upper end.
    m->SetFloat("lowPassFrequency", 1e9f);
    float v;
    m->GetFloat("lowPassFrequency", v);
    EXPECT_EQ(v, 22000);
}
