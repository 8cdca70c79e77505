// The ambient schedule on the simulated clock: entries drawn within their ranges, sounds started at
// their seconds in order, several at once, the loop repeating with the same entries, a faded sound
// going on from where it paused; the maps' ambience playing through the "Atmospheric" group and
// quieter with the atmospheric setting; the thunderstorm's three flashes lighting the sky and the
// thunder after them; and the small scene behaviours.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/audio/sdl/SoundOutput.h"
#include "engine/core/Random.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkyFlash.h"
#include "engine/ui/UICamera.h"
#include "game/ambience/AtmosphericSystem.h"
#include "game/ambience/Lightning.h"
#include "game/ambience/SceneBehaviours.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/MiniSettingPanel.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ScheduleTest : public testsupport::EngineTest {
protected:
    AtmosphericSystem* schedule = nullptr;
    std::vector<AtmosphericItem*> items;

    void SetUp() override {
        Random::InitState(5);
        GameObject* root = GameObject::Create("Atmosphere");
        schedule = root->AddComponent<AtmosphericSystem>();
        for (float longest : {12.0f, 4.0f, 0.5f}) {
            GameObject* g = GameObject::Create("Sound");
            g->transform()->SetParent(root->transform(), false);
            auto* source = g->AddComponent<AudioSource>();
            source->clip = ProceduralAudio::WindLoop();
            source->loop = true;
            source->playOnAwake = false;
            source->SetVolume(0);
            auto* item = g->AddComponent<AtmosphericItem>();
            item->ASource = source;
            item->maxVolume = 0.5f;
            item->maxDuration = longest;
            schedule->SoundItemList.push_back(item);
            items.push_back(item);
        }
        Frames(1);
    }
    // Runs until game time t, noting when each item's sound starts.
    void RunTo(double t, std::map<AtmosphericItem*, std::vector<double>>* starts = nullptr) {
        std::map<AtmosphericItem*, bool> was;
        for (auto* i : items) was[i] = i->ASource->isPlaying();
        while (e.clock.time < t - 1e-9) {
            Frames(1);
            for (auto* i : items) {
                bool now = i->ASource->isPlaying();
                if (starts && now && !was[i]) (*starts)[i].push_back(e.clock.time);
                was[i] = now;
            }
        }
    }
};

TEST_F(ScheduleTest, ThirtyEntriesWithinTheirRangesAndASecondOfTheLoopForEachTick) {
    ASSERT_EQ(schedule->atmosphericRandomDatas.size(), 30u);
    std::map<AtmosphericItem*, int> drawn;
    for (const AtmosphericRandomData& d : schedule->atmosphericRandomDatas) {
        EXPECT_GE(d.StartTime, 0);
        EXPECT_LT(d.StartTime, schedule->LoopTime);
        const float longest = d.SoundItm->maxDuration;
        // Below a second the range turns round: between the longest and one second.
        EXPECT_GE(d.Duration, std::min(1.0f, longest));
        EXPECT_LE(d.Duration, std::max(1.0f, longest));
        ++drawn[d.SoundItm.get()];
    }
    EXPECT_EQ(drawn.size(), 3u) << "every item is drawn now and then";
    Seconds(3.01);
    EXPECT_EQ(schedule->Second.load(), 3);
    Seconds(59);
    EXPECT_EQ(schedule->Second.load(), 2) << "the loop wraps after its last second";
}

TEST_F(ScheduleTest, SoundsStartAtTheirSecondsTogetherAndAgainEachLoop) {
    schedule->LoopTime = 10;
    // Quiet sounds: each is paused soon after its second of full volume, so each start is heard as one.
    for (auto* i : items) i->maxVolume = 0.08f;
    schedule->atmosphericRandomDatas = {{2, 1.0f, items[0]}, {2, 1.0f, items[1]}, {6, 1.0f, items[2]}, {0, 1.0f, items[1]}};
    std::map<AtmosphericItem*, std::vector<double>> starts;
    const double t0 = e.clock.time;
    RunTo(t0 + 21.5, &starts);
    auto near = [&](const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k] - t0, want[k], 0.05);
    };
    // Two at second 2, one at 6, one at 0 (the loop's first wrap), each loop of ten seconds.
    near(starts[items[0]], {2, 12});
    near(starts[items[1]], {2, 10, 12, 20});
    near(starts[items[2]], {6, 16});
}

TEST_F(ScheduleTest, ASoundFadesInHoldsFadesOutAndGoesOnFromWhereItPaused) {
    schedule->atmosphericRandomDatas.clear();
    AtmosphericItem* item = items[0];
    AudioSource* s = item->ASource.get();
    item->SoundPlay(3);
    Seconds(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(s->volume(), 0.2f);
    EXPECT_LT(s->volume(), 0.5f);
    Seconds(2);
    const float held = s->volume();
    EXPECT_GT(held, 0.4f);
    Seconds(0.5);
    EXPECT_LT(s->volume(), held) << "fading out after the delay";
    ASSERT_TRUE(e.RunUntil([&] { return s->isPaused(); }, 5));
    EXPECT_LT(s->volume(), AtmosphericItem::kSilent);
    const float pausedAt = s->time();
    EXPECT_GT(pausedAt, 3);
    Seconds(1);
    item->SoundPlay(2);
    Frames(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GE(s->time(), pausedAt);
    EXPECT_LT(s->time(), pausedAt + 0.1f);
}

TEST_F(ScheduleTest, DisabledTheScheduleStopsTicking) {
    Seconds(2.01);
    schedule->SetEnabled(false);
    const int at = schedule->Second.load();
    Seconds(3);
    EXPECT_EQ(schedule->Second.load(), at);
    schedule->SetEnabled(true);
    Seconds(1.01);
    EXPECT_EQ(schedule->Second.load(), at + 1);
}

// The maps as they are played.
class MapAmbienceTest : public flowtest::FlowTest {
protected:
    void OpenMap(const std::string& map) {
        Open(map);
        Frames(2);
        if (GameObject* close = At("UI Root/Tutorial/Close")) UICamera::Tap(close);
    }
    // The loudest ambient sound's gain as the sound output would mix it, and how many play.
    std::pair<float, int> Ambient() {
        float loudest = 0;
        int playing = 0;
        for (const VoiceSnapshot& v : SoundMixer::Gather(e)) {
            auto* source = static_cast<const AudioSource*>(v.key);
            if (!source->GetComponent<AtmosphericItem>() || v.paused) continue;
            ++playing;
            loudest = std::max(loudest, v.gain);
        }
        return {loudest, playing};
    }
};

TEST_F(MapAmbienceTest, TheAmbienceIsQuieterAsTheAtmosphericVolumeGoesDown) {
    Data::GameSetting s = DB::Read_Setting();
    s.atmosphericSound = 1;
    DB::Save_Setting(s);
    OpenMap(SCENES::MAP_02);
    auto* schedule = e.FindObjectOfType<AtmosphericSystem>();
    ASSERT_TRUE(schedule);
    for (AtmosphericItem* item : schedule->GetComponentsInChildren<AtmosphericItem>())
        EXPECT_EQ(item->ASource->outputAudioMixerGroup->name(), "Atmospheric");
    ASSERT_TRUE(e.RunUntil([&] { return Ambient().first > 0.05f; }, 90)) << "no ambient sound came up";
    float last = Ambient().first;
    for (float volume : {0.75f, 0.5f, 0.25f, 0.0f}) {
        s.atmosphericSound = volume;
        ASSERT_TRUE(MiniSettingPanel::Instance);
        MiniSettingPanel::Instance->SetMiniSetting(s);
        const float now = Ambient().first;
        EXPECT_LT(now, last) << volume;
        last = now;
    }
    EXPECT_EQ(last, 0);
}

TEST_F(MapAmbienceTest, TheStormFlashesThreeTimesLightingTheSkyAndTheThunderRollsAfter) {
    const double start = e.clock.time;
    OpenMap(content::kDeformMap);
    auto* storm = e.FindObjectOfType<Lightning>(true);
    ASSERT_TRUE(storm && storm->LightningObj && storm->thunderSound);
    EXPECT_EQ(storm->thunderSound->outputAudioMixerGroup->name(), "Atmospheric");
    GameObject* flash = storm->LightningObj.get();
    // Every frame: when the flash comes on and goes off, and when the thunder starts.
    std::vector<std::pair<double, double>> flashes;
    std::vector<double> thunders;
    bool on = false, rolling = false;
    while (e.clock.time - start < 62) {
        Frames(1);
        const double t = e.clock.time - start;
        const bool lit = flash->activeInHierarchy();
        if (lit && !on) flashes.push_back({t, t});
        if (lit) {
            EXPECT_GT(SkyFlash::Total().b, 0.5f);
            // The last flash of a storm fades its flare slower.
            EXPECT_EQ(flash->GetComponent<LensFlare>()->fadeSpeed, flashes.size() % 3 == 0 ? 5 : 20);
        }
        if (!lit && on) flashes.back().second = t;
        on = lit;
        const bool sounding = storm->thunderSound->isPlaying();
        if (sounding && !rolling) thunders.push_back(t);
        rolling = sounding;
    }
    EXPECT_EQ(SkyFlash::Total().b, 0) << "no glow once the flash is off";
    ASSERT_GE(thunders.size(), 2u);
    ASSERT_GE(flashes.size(), 3 * thunders.size());
    // The first storm 4 to 7 s in, its thunder 5 s later; the next 10 to 25 s after a thunder.
    EXPECT_GE(thunders[0], 9 - 0.05);
    EXPECT_LE(thunders[0], 12 + 0.05);
    for (std::size_t k = 1; k < thunders.size(); ++k) {
        EXPECT_GE(thunders[k] - thunders[k - 1], 15 - 0.05);
        EXPECT_LE(thunders[k] - thunders[k - 1], 30 + 0.05);
    }
    // Each storm: flashes at 3, 3.2 and 3.55 s for 0.1, 0.3 and 0.45 s, the thunder at 5 s.
    const double begin[] = {3, 3.2, 3.55}, length[] = {0.1, 0.3, 0.45};
    for (std::size_t k = 0; k < thunders.size(); ++k) {
        const double stormStart = thunders[k] - 5;
        for (int i = 0; i < 3; ++i) {
            const auto [from, to] = flashes[3 * k + std::size_t(i)];
            EXPECT_NEAR(from - stormStart, begin[i], 0.04) << "storm " << k << " flash " << i;
            EXPECT_NEAR(to - from, length[i], 0.04) << "storm " << k << " flash " << i;
        }
    }
}

class SceneBehavioursTest : public testsupport::EngineTest {};

TEST_F(SceneBehavioursTest, TurningGluedAndBatchedObjects) {
    GameObject* mill = GameObject::Create("Blades");
    mill->AddComponent<MillRotate>()->RotateSpeed = 90;
    GameObject* turner = GameObject::Create("Turner");
    turner->AddComponent<RotateY>();
    GameObject* target = GameObject::Create("Target");
    auto* glue = GameObject::Create("Glued")->AddComponent<FixedObject>();
    glue->target = target;
    glue->rotFix = true;
    Frames(1);
    const float mill0 = mill->transform()->eulerAngles().z, turn0 = turner->transform()->eulerAngles().y;
    target->transform()->SetPosition({3, 1, 2});
    target->transform()->SetEulerAngles({0, 40, 0});
    Seconds(1);
    EXPECT_NEAR(Mathf::DeltaAngle(mill0, mill->transform()->eulerAngles().z), 90, 2);
    EXPECT_NEAR(Mathf::DeltaAngle(turn0, turner->transform()->eulerAngles().y), 1, 0.05f);
    EXPECT_LT((glue->transform()->position() - Vector3(3, 1, 2)).magnitude(), 1e-5f);
    EXPECT_NEAR(glue->transform()->eulerAngles().y, 40, 1e-3f);

    // Scenery of two materials batches into two meshes with every triangle, in the same places.
    GameObject* scenery = GameObject::Create("Scenery");
    auto rock = std::make_shared<Material>("Standard"), wood = std::make_shared<Material>("Standard");
    for (int i = 0; i < 6; ++i) {
        GameObject* g = GameObject::Create("Piece");
        g->transform()->SetParent(scenery->transform(), false);
        g->transform()->SetPosition({float(i) * 3, 0, 0});
        g->transform()->SetLocalScale({1, 2, 1});
        g->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Cube());
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(i % 2 ? rock : wood);
    }
    scenery->AddComponent<BatchingUtility>();
    Frames(1);
    int drawn = 0, triangles = 0;
    Bounds all;
    for (MeshRenderer* r : scenery->GetComponentsInChildren<MeshRenderer>())
        if (r->enabled()) {
            ++drawn;
            triangles += int(r->GetComponent<MeshFilter>()->sharedMesh()->triangles().size() / 3);
            if (drawn == 1)
                all = r->bounds();
            else
                all.Encapsulate(r->bounds());
        }
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(triangles, 6 * int(Mesh::Cube()->triangles().size() / 3));
    EXPECT_NEAR(all.min().x, -0.5f, 1e-4f);
    EXPECT_NEAR(all.max().x, 15.5f, 1e-4f);
    EXPECT_NEAR(all.max().y, 1, 1e-4f);
}

}  // namespace
