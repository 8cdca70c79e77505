/*
 * Checks that the effect player finds a source by name and restarts it, and that three car
 * components keep the values written to them. The constructor builds one Sfx with four child
 * sources, and the tests reach it through Sfx::Instance. What was played is read from audio_,
 * which holds the sources in the same order as the player's own SfxSources. The clips last one
 * second and no test advances more than 0.2 s, so a started source does not run out before it is
 * checked.
 */
#include "game/data/Sfx.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/data/CarBonus.h"
#include "game/data/CarPriceData.h"
#include "game/data/ItemKey.h"
#include "support/EngineFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

class SfxTest : public testsupport::EngineTest {
  protected:
    SfxTest() {
        auto* go = GameObject::Create("Sfx");
        player = go->AddComponent<Sfx>();
        // COIN comes twice, so a lookup for it has two candidates, at index 1 and index 3.
        for (auto name : {Vardo::Sfx::BUTTON, Vardo::Sfx::COIN, Vardo::Sfx::ERROR, Vardo::Sfx::COIN}) {
            auto* child = GameObject::Create("source");
            child->transform()->SetParent(go->transform());
            auto* audio = child->AddComponent<AudioSource>();
            // A source that started by itself would show up in Playing() as if a test had played
            // it.
            audio->playOnAwake = false;
            audio->clip = AudioClip::Create("clip", 1.0f);
            auto* source = child->AddComponent<SfxSource>();
            source->AudioSfx = audio;
            source->SfxName = name;
            player->SfxSources.push_back(source);
            audio_.push_back(audio);
        }
    }
    std::vector<bool> Playing() const {
        std::vector<bool> out;
        for (auto* a : audio_) out.push_back(a->isPlaying());
        return out;
    }

    Sfx* player = nullptr;
    std::vector<AudioSource*> audio_;
};

TEST_F(SfxTest, PublishesItselfWhenItWakes) {
    EXPECT_EQ(Sfx::Instance.get(), player);
    engine::DestroyImmediate(player->gameObject());
    EXPECT_FALSE(Sfx::Instance);
}

TEST_F(SfxTest, ARepeatedEffectRestartsInsteadOfOverlapping) {
    Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    // Twelve frames make 0.2 s, the position expected below.
    Frames(12);
    EXPECT_NEAR(audio_[1]->time(), 0.2f, 1e-4f);
    Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    // The first COIN source, from its start; the second one with the same name stays silent.
    EXPECT_EQ(Playing(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(audio_[1]->time(), 0.0f);
}

TEST_F(SfxTest, DifferentEffectsOverlapAndUnknownNamesPlayNothing) {
    Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON);
    Frames(6);
    Sfx::Instance->PlaySfx(Vardo::Sfx::ERROR);
    EXPECT_EQ(Playing(), (std::vector<bool>{true, false, true, false}));
    // None of the four sources has this name, so the flags must stay as they were.
    Sfx::Instance->PlaySfx(Vardo::Sfx::TRAILER_ATTACH);
    EXPECT_EQ(Playing(), (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(console.empty());
}

TEST_F(SfxTest, SourcesThatAreGoneAreSkipped) {
    // The list entry stays behind, so the search has to pass it and reach the second COIN.
    // audio_[1] is destroyed too, which is why Playing() is not used here.
    engine::DestroyImmediate(player->SfxSources[1]->gameObject());
    Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    EXPECT_TRUE(audio_[3]->isPlaying());
}

TEST_F(SfxTest, CarDescriptorsCarryTheirTemplateValues) {
    auto* car = GameObject::Create("Lada");
    car->AddComponent<ItemKey>()->Key = "Lada_Niva_1990";
    car->AddComponent<CarPriceData>()->CarPrice = 12000;
    car->AddComponent<CarBonus>()->Bonus = 150;
    EXPECT_EQ(car->GetComponent<ItemKey>()->Key, "Lada_Niva_1990");
    EXPECT_EQ(car->GetComponent<CarPriceData>()->CarPrice, 12000);
    EXPECT_EQ(car->GetComponent<CarBonus>()->Bonus, 150);
}

}  // namespace
