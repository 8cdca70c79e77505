/*
 * Exercises the typed save data of the game against a real preference store in a temporary folder.
 * A record is serialized to bytes, turned into text and stored under a fixed key; a read goes the
 * other way and falls back to a default when the key is missing or its text cannot be decoded.
 * Plain numbers and strings go to the store without that record format. The store, the log sinks
 * and the library name are shared by the whole process, so the fixture opens and closes the first
 * two around a test and the last test puts the name back.
 */
#include "game/data/DB.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;

namespace {

// Gives a test an empty store of its own and collects the console lines, so that tests can check
// both what was written and what was reported.
class DBTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come first: DB calls go through PlayerPrefs, which works on whichever store is
        // open.
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        engine::Debug::SetEcho(false);
        // The lambda holds `this`, so the sink must be removed before the fixture is destroyed;
        // TearDown does that.
        sink = engine::Debug::AddSink([this](engine::LogType, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::Debug::RemoveSink(sink);
        engine::Debug::SetEcho(true);
        // Closed here because the temporary folder is a member and goes away after TearDown.
        PlayerPrefs::Close();
    }
    size_t StoredCount() { return PlayerPrefs::Store().List().size(); }
    // The fallback text makes a missing key look different from one that holds an empty string.
    std::string Stored(const std::string& key) { return PlayerPrefs::GetString(key, "<none>"); }

    testsupport::TempDir dir;
    std::vector<std::string> log;
    int sink = 0;
};

// Plain reads must leave no trace. IsPurchaseCar, IsFirstOpen, GetStep and GetID are not called
// here because they do write, as later tests show.
TEST_F(DBTest, AFreshInstallationReadsDefaultsAndStoresNothing) {
    EXPECT_EQ(DB::Get_Coin().Coin, 50000);
    EXPECT_EQ(DB::Get_CoinV2().Coin, 50000);
    EXPECT_EQ(DB::GetLevel().CurrentLevel, 1);
    EXPECT_EQ(DB::GetLevel().UpValue, 0.0f);
    EXPECT_EQ(DB::GetLevel().LastUpGuidID, "");
    EXPECT_EQ(DB::GetFuel().Fuel, 100);
    EXPECT_EQ(DB::GetFuel().currentFuel, 0);
    EXPECT_EQ(DB::LCode(), "ERR");
    EXPECT_EQ(DB::DBVersion(), 1);
    EXPECT_EQ(DB::GetGameVer(), 1);
    EXPECT_EQ(DB::GetGraphicResolution(), 0.8f);
    EXPECT_EQ(DB::GetSessionCounter(), 1);
    EXPECT_EQ(DB::GetDailyGif().GifIndex, 0);
    EXPECT_EQ(DB::GetDailyGif().DateStr, "00.00.0000");
    EXPECT_EQ(DB::GetSelectedCar(), "");
    // The argument is returned only because no car is stored; it is not saved as the selection.
    EXPECT_EQ(DB::GetSelectedCar("Lada_Niva_1990"), "Lada_Niva_1990");
    EXPECT_EQ(DB::LoadInt("anything"), 0);
    EXPECT_EQ(DB::ReadData("anything"), "");

    Data::GameSetting s = DB::Read_Setting();
    EXPECT_EQ(s.sfxSound, 0.5f);
    EXPECT_EQ(s.graphicsQuality, 0.8f);
    Data::CarLightData light = DB::Read_CarLightSetting("Lada");
    EXPECT_EQ(light.FrontColor(), engine::Color32(60, 60, 60, 255));
    EXPECT_EQ(light.BackColor(), engine::Color32(89, 4, 0, 255));
    EXPECT_EQ(light.frontIndex, 0);
    EXPECT_EQ(light.backIndex, 0);
    Data::TuningData t = DB::Read_TuningData("Lada");
    EXPECT_EQ(t.WheelSize, 0.0f);
    EXPECT_EQ(t.WheelOffset, 1.0f);
    EXPECT_EQ(t.SuspansionLength, 0.2f);
    EXPECT_EQ(t.SuspansionForce, 0.2f);
    EXPECT_EQ(t.WheelFrontPressure, 0.5f);
    EXPECT_EQ(t.WHeelRearPressure, 0.5f);
    // The two numbers are what comes back when nothing is stored, so the caller supplies the car's
    // own wheel and rim.
    Data::WheelSetData w = DB::Read_WheelData("Lada", 3, 4);
    EXPECT_EQ(w.WheelIndex, 3);
    EXPECT_EQ(w.RimIndex, 4);
    EXPECT_EQ(DB::Read_KitPartData("Lada").Snorkel, -1);
    // Three parts, none of them bought.
    EXPECT_EQ(DB::Read_PurchasePartList("Lada").pFront, std::vector<bool>(3));
    EXPECT_EQ(DB::ReadUpgrade("LadaENGINE").CurrentStep, 0);

    Vardo::Position p = DB::GetPosition("Car");
    EXPECT_EQ(p.pos, engine::Vector3(0, 0, 0));
    EXPECT_EQ(p.rot, engine::Vector3(0, 0, 0));
    // An unsaved position scales by one and not zero, which would make the object vanish.
    EXPECT_EQ(p.scale, engine::Vector3(1, 1, 1));

    EXPECT_EQ(StoredCount(), 0u);
    // A missing key is normal and stays silent. Only text that is present but unreadable is
    // reported.
    EXPECT_TRUE(log.empty());
}

// Saves records of ten classes, checks the stored text under the literal keys, then reads them
// back through DB.
TEST_F(DBTest, RecordsAreStoredUnderTheirKeysAndReadBack) {
    Data::GameSetting s;
    s.ControlType = Vardo::ControlType::BUTTONS;
    s.showFps = true;
    DB::Save_Setting(s);
    Data::CarColor c{0.25f, 0.5f, 0.75f, 0.1f, 0.9f};
    DB::Save_CarColor("Lada", c);
    Data::CarLightData l;
    l.frontIndex = 2;
    // The alpha of 4 is there to be lost: the light colour reads back with 255.
    l.SetBackColor({1, 2, 3, 4});
    DB::Save_CarLightSetting("Lada", l);
    DB::Save_TuningData("Lada", Data::TuningData{0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f});
    DB::SaveWheelSelect("Lada", Data::WheelSetData{5, 6});
    DB::SaveKitPartData("Lada", Data::KitPartData{1, 2, 0, -1});
    Data::PartsData parts;
    parts.pLights[2] = true;
    DB::Save_PurchasePartList("Lada", parts);
    // The upgrade key is the car name followed by the upgrade type, so a car's gearbox and engine
    // are stored apart.
    DB::SaveUpgrade(Data::UpgradeStep{4}, "Lada" + Vardo::ToString(Vardo::UpgradeType::GEARBOX));
    DB::SetLevel(Data::MyLevel{7, 0.5f, "guid"});
    DB::SetDailyGif(Data::DailyGif{3, "01.02.2024"});

    // Keys are spelled out instead of taken from DB. Renaming one in DB would orphan the progress
    // of existing players, and this table makes such a change fail.
    const std::map<std::string, std::string> keys = {{"SETTINGKY", "GameSetting"},
                                                     {"BODYCOLORKYLada", "CarColor"},
                                                     {"CARLIGHTKYLada", "CarLightData"},
                                                     {"TUNINGKYLada", "TuningData"},
                                                     {"WHEELSETKYLada", "WheelSetData"},
                                                     {"HH44AF28FFDLada", "KitPartData"},
                                                     {"HHFFA8Lada", "PartsData"},
                                                     {"HHFF48A577LadaGEARBOX", "UpgradeStep"},
                                                     {"CURLEVEL", "MyLevel"},
                                                     {"DAILYGIF", "DailyGif"}};
    for (auto& [key, record] : keys) {
        // Decoded without saying which class is expected, so the name checked below comes from the
        // stored data itself.
        auto any = DB::BinaryDeserialize(DB::ToByte(Stored(key)));
        ASSERT_TRUE(any) << key;
        EXPECT_EQ(RecordCodec::NameOf(*any), record) << key;
    }

    EXPECT_EQ(DB::Read_Setting().ControlType, Vardo::ControlType::BUTTONS);
    EXPECT_TRUE(DB::Read_Setting().showFps);
    // The empty material would only be used for a default. A stored colour takes precedence over
    // it.
    EXPECT_EQ(DB::Read_CarColor("Lada", engine::Material()).MetallicValue, 0.9f);
    EXPECT_EQ(DB::Read_CarLightSetting("Lada").frontIndex, 2);
    EXPECT_EQ(DB::Read_CarLightSetting("Lada").BackColor(), engine::Color32(1, 2, 3, 255));
    EXPECT_EQ(DB::Read_TuningData("Lada").WHeelRearPressure, 0.7f);
    EXPECT_EQ(DB::Read_WheelData("Lada", 0, 0).RimIndex, 6);
    EXPECT_EQ(DB::Read_KitPartData("Lada").BackKit, 2);
    EXPECT_TRUE(DB::Read_PurchasePartList("Lada").pLights[2]);
    EXPECT_EQ(DB::ReadUpgrade("LadaGEARBOX").CurrentStep, 4);
    EXPECT_EQ(DB::ReadUpgrade("LadaENGINE").CurrentStep, 0);
    EXPECT_EQ(DB::GetLevel().LastUpGuidID, "guid");
    EXPECT_EQ(DB::GetDailyGif().DateStr, "01.02.2024");
    // Per-car keys belong to one car each.
    EXPECT_EQ(DB::Read_TuningData("Niva").WheelOffset, 1.0f);
}

// Red 1, green 0.5 and blue 0 make a hue of 30 degrees, kept as 30 / 360, with full saturation and
// value. The material's alpha of 0.3 is dropped, and the colour built back from the record is
// opaque.
TEST_F(DBTest, BodyColourDefaultComesFromTheBodyMaterial) {
    engine::Material body;
    body.SetColor("_1DecalColor", engine::Color(1.0f, 0.5f, 0.0f, 0.3f));
    body.SetFloat("_Metallic", 0.7f);
    body.SetFloat("_Glossiness", 0.4f);
    Data::CarColor c = DB::Read_CarColor("Lada", body);
    EXPECT_FLOAT_EQ(c.HValue, 30.0f / 360.0f);
    EXPECT_FLOAT_EQ(c.SValue, 1.0f);
    EXPECT_FLOAT_EQ(c.VValue, 1.0f);
    EXPECT_EQ(c.MetallicValue, 0.7f);
    EXPECT_EQ(c.SmoothnessValue, 0.4f);
    EXPECT_EQ(StoredCount(), 0u);
    EXPECT_TRUE(engine::Color::Approximately(c.color(), engine::Color(1.0f, 0.5f, 0.0f, 1.0f)));
}

TEST_F(DBTest, OwnedCarsAreSeededOnceAndComparedExactly) {
    // The first question about ownership writes the default list, so this call has to come before
    // the stored text is read.
    EXPECT_TRUE(DB::IsPurchaseCar("Lada_Niva_1990"));
    auto seeded = Stored("PURCHASECARLIST");
    auto list = RecordCodec::DecodeAs<Data::CarPurchaseList>(DB::ToByte(seeded));
    EXPECT_EQ(list.purchaseKeyList, DB::DefaultCars());
    // Names are matched character by character: another case or a trailing space makes it a
    // different car.
    EXPECT_FALSE(DB::IsPurchaseCar("lada_niva_1990"));
    EXPECT_FALSE(DB::IsPurchaseCar("Lada_Niva_1990 "));
    EXPECT_FALSE(DB::IsPurchaseCar("Hummer"));

    DB::AddPurchaseCarList("Lada_Niva_1990");
    // Adding a car that is already owned leaves the stored text unchanged, so the list gets no
    // duplicates.
    EXPECT_EQ(Stored("PURCHASECARLIST"), seeded);
    DB::AddPurchaseCarList("Hummer");
    EXPECT_TRUE(DB::IsPurchaseCar("Hummer"));
    // The six default cars plus the new one.
    EXPECT_EQ(RecordCodec::DecodeAs<Data::CarPurchaseList>(DB::ToByte(Stored("PURCHASECARLIST")))
                  .purchaseKeyList->size(),
              7u);
}

// Adding does not seed the defaults; only the ownership question does that, and only while nothing
// is stored. The order of the first calls therefore decides whether the starter cars are owned.
TEST_F(DBTest, AddingACarToNothingStoredOwnsThatCarAlone) {
    DB::AddPurchaseCarList("Hummer");
    EXPECT_TRUE(DB::IsPurchaseCar("Hummer"));
    EXPECT_FALSE(DB::IsPurchaseCar("Lada_Niva_1990"));
}

TEST_F(DBTest, CoinsClampANegativeBalanceOnRead) {
    DB::Set_Coin(Data::MoneyCase{-20});
    // The read does not just return 0, it also writes it back, as the next line shows.
    EXPECT_EQ(DB::Get_Coin().Coin, 0);
    EXPECT_EQ(RecordCodec::DecodeAs<Data::MoneyCase>(DB::ToByte(Stored("MCASE"))).Coin, 0);

    // Adds to the corrected balance of 0 and returns the new total.
    EXPECT_EQ(DB::Add_Coin(Data::MoneyCase{150}).Coin, 150);
    // Spending more than the balance stores the negative result; the next read resets it.
    EXPECT_EQ(DB::Add_Coin(Data::MoneyCase{-200}).Coin, -50);
    EXPECT_EQ(RecordCodec::DecodeAs<Data::MoneyCase>(DB::ToByte(Stored("MCASE"))).Coin, -50);
    EXPECT_EQ(DB::Get_Coin().Coin, 0);

    // The second purse has its own key and still stands at its default of 50000, so taking one
    // leaves 49999. The first purse is not affected, as the last check confirms.
    EXPECT_EQ(DB::Add_CoinV2(Data::MoneyCaseV2{-1}).Coin, 49999);
    EXPECT_EQ(DB::Set_CoinV2(Data::MoneyCaseV2{5}).Coin, 5);
    EXPECT_EQ(DB::Get_CoinV2().Coin, 5);
    EXPECT_EQ(DB::Get_Coin().Coin, 0);
}

// 100 by default plus 20 is 120, and using up 150 leaves -30. Unlike coins, this value is neither
// limited when stored nor corrected when read, so callers must expect negative fuel.
TEST_F(DBTest, FuelHasNoLowerBound) {
    EXPECT_EQ(DB::AddFuel(20), 120);
    DB::ConsumeFuel(150);
    EXPECT_EQ(DB::GetFuel().Fuel, -30);
}

TEST_F(DBTest, CountersFlagsAndIdentifier) {
    // True once per installation: asking is what records the first opening.
    EXPECT_TRUE(DB::IsFirstOpen());
    EXPECT_FALSE(DB::IsFirstOpen());
    EXPECT_FALSE(DB::IsFirstOpen());

    // Reading the step also advances it, so two calls never give the same number.
    EXPECT_EQ(DB::GetStep(), 1);
    EXPECT_EQ(DB::GetStep(), 2);

    DB::AddSessionCounter();
    DB::AddSessionCounter();
    // Starts at 1 when nothing is stored, so two sessions make 3. Reading it again does not change
    // it.
    EXPECT_EQ(DB::GetSessionCounter(), 3);
    EXPECT_EQ(DB::GetSessionCounter(), 3);

    std::string id = DB::GetID();
    // A random UUID of version 4: the third group starts with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    // Made on the first call and kept; a new one each time would lose the player's identity.
    EXPECT_EQ(DB::GetID(), id);
    EXPECT_EQ(PlayerPrefs::GetString("UID"), id);

    DB::SetLocation("TR");
    EXPECT_EQ(DB::LCode(), "TR");
    DB::SetDBVersion(4);
    EXPECT_EQ(DB::DBVersion(), 4);
    DB::SetGraphicResolution(0.6f);
    EXPECT_EQ(DB::GetGraphicResolution(), 0.6f);
    DB::SaveInt(9, "CameraIndex");
    EXPECT_EQ(DB::LoadInt("CameraIndex"), 9);
    DB::SaveData("k", "v");
    EXPECT_EQ(DB::ReadData("k"), "v");
    DB::SetSelectedCar("Zil_Truck_2015");
    EXPECT_EQ(DB::GetSelectedCar("x"), "Zil_Truck_2015");
}

// A position is not a record but nine separate float entries, the key followed by a two-letter
// suffix. The values all differ, so swapped axes or parts would show.
TEST_F(DBTest, PositionsAreNineFloatsUnderTheKey) {
    DB::SetPosition({{1, 2, 3}, {10, 20, 30}, {4, 5, 6}}, "Trailer");
    const std::pair<const char*, float> expected[] = {
        {"px", 1}, {"py", 2}, {"pz", 3}, {"rx", 10}, {"ry", 20}, {"rz", 30}, {"sx", 4}, {"sy", 5}, {"sz", 6}};
    // The fallback of -1 is none of the expected values, so a missing entry cannot pass for a
    // stored one.
    for (auto& [suffix, v] : expected)
        EXPECT_EQ(PlayerPrefs::GetFloat(std::string("Trailer") + suffix, -1), v);
    Vardo::Position p = DB::GetPosition("Trailer");
    EXPECT_EQ(p.rot, engine::Vector3(10, 20, 30));
    EXPECT_EQ(p.scale, engine::Vector3(4, 5, 6));
    EXPECT_EQ(StoredCount(), 9u);
}

// What a damaged or foreign stored text does to every typed read: the default, one console line naming
// the key, and the text left exactly as it was.
TEST_F(DBTest, UnreadableStoredRecordsReadAsDefaultsAndAreKept) {
    // Perfectly readable, but of a class that none of the reads in the table below expects.
    const std::string otherRecord = DB::ToString(DB::BinarySerialize(Data::MoneyCase{7}));
    auto cut = DB::BinarySerialize(Data::DailyGif{});
    // Half of a valid stream, so decoding runs out of bytes partway through.
    cut.resize(cut.size() / 2);
    const std::vector<uint8_t> plainString = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1,   0,   0,   0, 0,
                                              0, 0, 0, 6, 1, 0,    0,    0,    3,    'x', 'y', 'z', 11};
    const std::string bad[] = {
        "not base64!",
        DB::ToString(cut),          // a stream cut short
        otherRecord,                // a record of another class
        DB::ToString(plainString),  // a stream whose object is a plain string
    };
    struct Read {
        std::string key;
        std::function<bool()> isDefault;
    };
    // The check looks at one field with a telling default. MCASE is left out because one of the
    // texts is a valid record for it; it gets its own checks at the end.
    const std::vector<Read> reads = {
        {"SETTINGKY", [] { return DB::Read_Setting().sfxSound == 0.5f; }},
        {"CARLIGHTKYLada", [] { return DB::Read_CarLightSetting("Lada").fR == 60; }},
        {"TUNINGKYLada", [] { return DB::Read_TuningData("Lada").WheelOffset == 1.0f; }},
        {"WHEELSETKYLada", [] { return DB::Read_WheelData("Lada", 2, 3).RimIndex == 3; }},
        {"HH44AF28FFDLada", [] { return DB::Read_KitPartData("Lada").FrontKit == -1; }},
        {"HHFFA8Lada", [] { return DB::Read_PurchasePartList("Lada").pBack.size() == 3; }},
        {"HHFF48A577LadaENGINE", [] { return DB::ReadUpgrade("LadaENGINE").CurrentStep == 0; }},
        {"CURLEVEL", [] { return DB::GetLevel().CurrentLevel == 1; }},
        {"FUELDEPO", [] { return DB::GetFuel().Fuel == 100; }},
        {"DAILYGIF", [] { return DB::GetDailyGif().DateStr == "00.00.0000"; }},
        {"MXCHEC", [] { return DB::Get_CoinV2().Coin == 50000; }},
        {"PURCHASECARLIST", [] { return DB::IsPurchaseCar("Lada_Niva_1990"); }},
    };
    for (const auto& text : bad) {
        for (const auto& r : reads) {
            PlayerPrefs::SetString(r.key, text);
            // Cleared before the read so that the count of one belongs to this key and text alone.
            log.clear();
            EXPECT_TRUE(r.isDefault()) << r.key << " with " << text;
            ASSERT_EQ(log.size(), 1u) << r.key;
            // Searched with its quotation marks, so a longer key that merely contains this one
            // would not match.
            EXPECT_NE(log[0].find("\"" + r.key + "\""), std::string::npos) << log[0];
            // The damaged text is not overwritten, not even for the car list, which is seeded when
            // it is missing. Whatever can still be recovered from it stays in the store.
            EXPECT_EQ(Stored(r.key), text) << r.key;
        }
    }
    // The coin balance too, unless the text is a MoneyCase after all.
    PlayerPrefs::SetString("MCASE", bad[0]);
    EXPECT_EQ(DB::Get_Coin().Coin, 50000);
    EXPECT_EQ(Stored("MCASE"), bad[0]);
    PlayerPrefs::SetString("MCASE", otherRecord);
    EXPECT_EQ(DB::Get_Coin().Coin, 7);
}

TEST_F(DBTest, TheLibrarySettingIsWrittenIntoEveryRecord) {
    DB::SetLibraryName("Rutmark.Records, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    auto bytes = DB::BinarySerialize(Data::UpgradeStep{1});
    // Restored straight after the one call that needs it, before any check can fail, because the
    // name is shared and would leak into later tests.
    DB::SetLibraryName(RecordCodec::kDefaultLibrary);
    // Built from iterators because the stream contains zero bytes, which would end a C string
    // early.
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Rutmark.Records, Version=2.0.0.0"), std::string::npos);
    EXPECT_EQ(text.find("Assembly-CSharp"), std::string::npos);
    // Decoding runs with the default name set again and still succeeds, so records written under
    // another library name stay readable.
    auto any = DB::BinaryDeserialize(bytes);
    ASSERT_TRUE(any);
    EXPECT_EQ(std::get<Data::UpgradeStep>(*any).CurrentStep, 1);
}

}  // namespace
