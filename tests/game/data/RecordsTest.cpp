/*
 * Checks the game's plain data types by their values: record defaults, colour conversions,
 * enumeration numbers, wheel placement and the typed preference calls. Most tests build a value
 * and read it back with no setup. The wheel test needs the engine fixture because it moves real
 * game objects, and the preference test opens a store of its own in a temporary directory and
 * closes it at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/data/Data.h"
#include "game/data/GamePrefs.h"
#include "game/data/Vardo.h"
#include "game/data/VardoStatics.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

// These defaults matter beyond construction, since a field missing from JSON input keeps them. A
// changed default therefore changes what partial input means.
TEST(Records, ConstructorDefaults) {
    Data::KitPartData kit;
    EXPECT_EQ(kit.FrontKit, -1);
    EXPECT_EQ(kit.BackKit, -1);
    EXPECT_EQ(kit.Snorkel, -1);
    EXPECT_EQ(kit.LightKit, -1);

    Data::PartsData parts;
    for (const auto* a : {&parts.pFront, &parts.pBack, &parts.pLights, &parts.pSnorkels})
        EXPECT_EQ(*a, std::vector<bool>({false, false, false}));

    Data::GameSetting s;
    EXPECT_EQ(s.sfxSound, 0.5f);
    EXPECT_EQ(s.carSound, 0.5f);
    EXPECT_EQ(s.atmosphericSound, 0.5f);
    EXPECT_EQ(s.graphicsQuality, 0.8f);
    EXPECT_EQ(s.shadowQuality, 0.3f);
    EXPECT_EQ(s.ControlType, Vardo::ControlType::STEERINGWHEEL);
    EXPECT_EQ(s.ControlStyle, Vardo::ControlStyle::LEFT);
    EXPECT_FALSE(s.EnSlideAccelerator);
    EXPECT_FALSE(s.showFps);
    EXPECT_FALSE(s.softBody);

    EXPECT_EQ(Data::MyLevel().CurrentLevel, 1);
    EXPECT_EQ(Data::MyLevel().LastUpGuidID, "");
    EXPECT_EQ(Data::MyLevelV2().LastUpGuidID, "");
    // Null here, while LastUpGuidID above starts as an empty string. The two are written
    // differently, so they are not interchangeable.
    EXPECT_EQ(Data::DailyGif().DateStr, std::nullopt);
    EXPECT_EQ(Data::CarPurchaseList().purchaseKeyList, std::nullopt);
    EXPECT_EQ(Data::MoneyCase().Coin, 50000);
    EXPECT_EQ(Data::MoneyCaseV2().Coin, 50000);
    EXPECT_EQ(Data::FuelStorage().Fuel, 0);
}

TEST(Records, LightColoursKeepRgbAndReadOpaque) {
    Data::CarLightData l;
    // The alpha of 40 is not kept: the getter answers 255 whatever was set.
    l.SetFrontColor({10, 20, 30, 40});
    EXPECT_EQ(l.FrontColor(), engine::Color32(10, 20, 30, 255));
    EXPECT_EQ(l.BackColor(), engine::Color32(0, 0, 0, 255));
    // Float channels are scaled to 0..255 and rounded: 0.5 * 255 = 127.5 becomes 128, where
    // cutting off the fraction would give 127. Setting the back colour must leave the front one
    // alone.
    l.SetBackColor(engine::Color(1.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_EQ(l.bR, 255);
    EXPECT_EQ(l.bG, 0);
    EXPECT_EQ(l.bB, 128);
    EXPECT_EQ(l.fR, 10);
}

// Hue runs from 0 to 1 and not in degrees, so 1/3 is green and 2/3 is blue. Half saturation at hue
// 0.5 lifts red from 0 to 0.5, and with no saturation the hue has no effect, leaving grey at the
// value 0.25.
TEST(Records, BodyColourIsHsvToRgb) {
    const struct {
        float h, s, v;
        engine::Color rgb;
    } cases[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0, 1}},
        {1.0f / 3, 1.0f, 1.0f, {0, 1, 0, 1}},
        {2.0f / 3, 1.0f, 0.5f, {0, 0, 0.5f, 1}},
        {0.5f, 0.5f, 1.0f, {0.5f, 1, 1, 1}},
        {0.7f, 0.0f, 0.25f, {0.25f, 0.25f, 0.25f, 1}},
    };
    for (auto& c : cases) {
        // The last two numbers are not part of the body colour. They are non-zero so that mixing
        // them in would fail the comparison.
        Data::CarColor color{c.h, c.s, c.v, 0.3f, 0.9f};
        // A tolerance is needed because 1/3 and 2/3 are not exact as floats.
        EXPECT_TRUE(engine::Color::Approximately(color.color(), c.rgb, 1e-5f))
            << c.h << " " << c.s << " " << c.v;
    }
}

// Pins numbers and texts at chosen points, so an enumerator inserted before one of them, or a
// changed key string, fails here.
TEST(Records, EnumerationValuesAndNames) {
    EXPECT_EQ(int(Vardo::Star::ONE), 1);  // no member for 0
    EXPECT_EQ(int(Vardo::MainGuiPageIndex::MAPSELECT), 10);
    EXPECT_EQ(int(Vardo::Sfx::PO_HIT), 13);
    EXPECT_EQ(int(Vardo::GAME_TYPE::GARAGE), 3);
    EXPECT_EQ(Vardo::ToString(Vardo::UpgradeType::ENGINE), "ENGINE");
    EXPECT_EQ(Vardo::ToString(Vardo::UpgradeType::GEARBOX), "GEARBOX");
    EXPECT_EQ(Vardo::ToString(Vardo::UpgradeType::DAMAGE), "DAMAGE");
    EXPECT_EQ(VardoStatics::END_EVENT, "ENDEVNT");
    EXPECT_EQ(Data::UPGRADEKEY, "HHFF48A577");
}

using RecordsScene = testsupport::EngineTest;

TEST_F(RecordsScene, WheelOffsetsApplyToTheBuiltPositions) {
    auto* root = engine::GameObject::Create("car");
    Vardo::CarBuilder_Wheels w;
    engine::Ref<engine::GameObject>* slots[] = {
        &w.FrontLeft,          &w.FrontRight,          &w.RearLeft,          &w.RearRight,
        &w.FrontLeftDisc,      &w.FrontRightDisc,      &w.RearLeftDisc,      &w.RearRightDisc,
        &w.FrontLeftDiscPoint, &w.FrontRightDiscPoint, &w.RearLeftDiscPoint, &w.RearRightDiscPoint};
    // Part i starts at x = i, so each expected x below also proves which slot was moved. All parts
    // share y = 1 and z = 2.
    for (int i = 0; i < 12; ++i) {
        auto* o = engine::GameObject::Create("part" + std::to_string(i));
        o->transform()->SetParent(root->transform(), false);
        o->transform()->SetLocalPosition({float(i), 1.0f, 2.0f});
        *slots[i] = o;
    }
    // The backup must come before the first SetPos, because offsets are measured from the saved
    // positions. Hence the second call below replaces the first: the front left wheel ends at x =
    // 0 + 1, not 0 + 0.5 + 1.
    w.BackUpPos();
    w.SetPos(0.5f, 0.25f);
    w.FrontLeftDisc->transform()->SetLocalPosition({9, 8, 7});  // discs keep their current y and z
    w.SetPos(1.0f, 2.0f);
    auto at = [](const engine::Ref<engine::GameObject>& o) { return o->transform()->localPosition(); };
    EXPECT_EQ(w.widthDis, 1.0f);
    EXPECT_EQ(w.longDis, 2.0f);
    // Wheels move by the width along x, plus on the left and minus on the right, and by the length
    // along z, plus in front and minus at the rear.
    EXPECT_EQ(at(w.FrontLeft), engine::Vector3(0 + 1, 1, 2 + 2));
    EXPECT_EQ(at(w.FrontRight), engine::Vector3(1 - 1, 1, 2 + 2));
    EXPECT_EQ(at(w.RearLeft), engine::Vector3(2 + 1, 1, 2 - 2));
    EXPECT_EQ(at(w.RearRight), engine::Vector3(3 - 1, 1, 2 - 2));
    // Discs and disc points move along x in the opposite direction to their wheel, and the length
    // does not touch their z. This one takes x from the saved 4, but y and z from the position set
    // between the two calls.
    EXPECT_EQ(at(w.FrontLeftDisc), engine::Vector3(4 - 1, 8, 7));
    EXPECT_EQ(at(w.FrontRightDisc), engine::Vector3(5 + 1, 1, 2));
    EXPECT_EQ(at(w.RearLeftDisc), engine::Vector3(6 - 1, 1, 2));
    EXPECT_EQ(at(w.RearRightDisc), engine::Vector3(7 + 1, 1, 2));
    EXPECT_EQ(at(w.FrontLeftDiscPoint), engine::Vector3(8 - 1, 1, 2));
    EXPECT_EQ(at(w.FrontRightDiscPoint), engine::Vector3(9 + 1, 1, 2));
    EXPECT_EQ(at(w.RearLeftDiscPoint), engine::Vector3(10 - 1, 1, 2));
    EXPECT_EQ(at(w.RearRightDiscPoint), engine::Vector3(11 + 1, 1, 2));
}

TEST(GamePrefs, TypedShortcuts) {
    testsupport::TempDir dir;
    // PlayerPrefs is reached through static calls, so the opened store is shared state and has to
    // be closed before the test ends.
    engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
    // A key that was never stored reads as true.
    EXPECT_TRUE(GamePrefs::GetBool("never"));
    GamePrefs::SetBool("flag", false);
    EXPECT_FALSE(GamePrefs::GetBool("flag"));
    // The fallback 9 is neither 0 nor 1, so getting 0 proves that a value was really stored.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("flag", 9), 0);
    GamePrefs::SetBool("flag", true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("flag", 9), 1);
    // Only the stored number 1 counts as true; 2 reads as false.
    GamePrefs::SetInt("flag", 2);
    EXPECT_FALSE(GamePrefs::GetBool("flag"));
    EXPECT_EQ(GamePrefs::GetInt("flag", 0), 2.0f);
    EXPECT_EQ(GamePrefs::GetInt("none", 5), 5.0f);
    GamePrefs::SetFloat("f", 1.5f);
    EXPECT_EQ(GamePrefs::GetFloat("f", 0), 1.5f);
    GamePrefs::SetString("s", "x");
    EXPECT_EQ(GamePrefs::GetString("s", ""), "x");
    EXPECT_EQ(GamePrefs::GetString("none", "d"), "d");
    engine::PlayerPrefs::Close();
}

}  // namespace
