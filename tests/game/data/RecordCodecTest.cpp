/*
 * Checks the conversions of save records to JSON, to byte streams and back, without needing Mono.
 * ToJson is the common yardstick: most round trips compare the JSON text of the record before and
 * after, since that text shows each field in declared order. The float test supports this by
 * proving that finite values and infinity return from JSON with the same bits. The remaining tests
 * cover refusals, where Decode returns nothing but DecodeAs, FromJson and FromBase64 throw
 * RecordError, and the direct schema reader beneath Decode.
 */
#include "game/data/RecordCodec.h"

#include <gtest/gtest.h>

#include "engine/serial/NrbfRecord.h"
#include "game/data/RecordSchemas.h"

#include <bit>
#include <limits>

namespace {

namespace nrbf = engine::nrbf;
using RecordCodec::FromJson;
using RecordCodec::RecordError;
using RecordCodec::ToJson;

// Pins the exact text, because the output is also accepted as input. Null stays distinct from an
// empty value, whole floats keep their ".0", negative zero keeps its sign, and NaN and the
// infinities become strings because JSON has no numbers for them.
TEST(RecordJson, FieldsInDeclaredOrderWithExactFloats) {
    EXPECT_EQ(ToJson(Data::FuelStorage{100, 0}), R"({"record":"FuelStorage","Fuel":100,"currentFuel":0})");
    EXPECT_EQ(ToJson(Data::DailyGif{}), R"({"record":"DailyGif","GifIndex":0,"DateStr":null})");
    EXPECT_EQ(ToJson(Data::CarPurchaseList{}), R"({"record":"CarPurchaseList","purchaseKeyList":null})");
    EXPECT_EQ(ToJson(Data::CarPurchaseList{std::vector<std::string>{"a\"b", "ё"}}),
              R"({"record":"CarPurchaseList","purchaseKeyList":["a\"b","ё"]})");
    EXPECT_EQ(ToJson(Data::PartsData{}),
              R"({"record":"PartsData","pFront":[false,false,false],"pBack":[false,false,false],)"
              R"("pLights":[false,false,false],"pSnorkels":[false,false,false]})");
    Data::GameSetting s;
    // No name is needed for the value: an enumeration is written as its number, here 7.
    s.ControlType = Vardo::ControlType(7);
    s.graphicsQuality = std::numeric_limits<float>::quiet_NaN();
    s.shadowQuality = -std::numeric_limits<float>::infinity();
    s.carSound = -0.0f;
    s.atmosphericSound = 1.0f;
    EXPECT_EQ(ToJson(s),
              R"({"record":"GameSetting","ControlStyle":0,"ControlType":7,"EnSlideAccelerator":false,)"
              R"("sfxSound":0.5,"carSound":-0.0,"atmosphericSound":1.0,"graphicsQuality":"NaN",)"
              R"("shadowQuality":"-Infinity","showFps":false,"softBody":false})");
    Data::CarLightData l;
    // The fourth component does not appear in the JSON, since the record has fields for red, green
    // and blue only.
    l.SetFrontColor({255, 0, 7, 0});
    EXPECT_EQ(ToJson(l), R"({"record":"CarLightData","frontIndex":0,"backIndex":0,"fR":255,"fG":0,"fB":7,)"
                         R"("bR":0,"bG":0,"bB":0})");
}

TEST(RecordJson, FloatsReadBackToTheSameBits) {
    // Picks values that a short decimal or a plain comparison could lose. The literal 16777217 is
    // 2^24 + 1, which a float cannot hold, so the stored value is a neighbour that must itself
    // come back unchanged.
    const float values[] = {0.1f,
                            1.0f / 3,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -0.0f,
                            16777217.0f,
                            1e-30f,
                            std::numeric_limits<float>::infinity()};
    for (float v : values) {
        Data::MyLevel level{1, v, ""};
        auto back = std::get<Data::MyLevel>(FromJson("MyLevel", nlohmann::json::parse(ToJson(level))));
        // Bits are compared because -0.0f == 0.0f is true and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(back.UpValue), std::bit_cast<uint32_t>(v)) << ToJson(level);
    }
}

// The JSON passed back in still has its "record" member, which FromJson accepts when it agrees
// with the requested name.
TEST(RecordJson, EveryRecordRoundTripsThroughJsonAndBytes) {
    for (const auto& name : RecordCodec::Names()) {
        auto record = *RecordCodec::Make(name);
        auto json = ToJson(record);
        auto fromJson = FromJson(name, nlohmann::json::parse(json));
        EXPECT_EQ(ToJson(fromJson), json);
        auto decoded = RecordCodec::Decode(RecordCodec::Encode(record, RecordCodec::kDefaultLibrary));
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(ToJson(*decoded), json);
    }
}

TEST(RecordJson, MissingFieldsKeepDefaultsAndBadFieldsAreErrors) {
    // A field left out keeps the value the record's constructor gave it, so CurrentLevel is 1 and
    // not 0.
    auto level = std::get<Data::MyLevel>(FromJson("MyLevel", nlohmann::json::parse(R"({"UpValue":0.5})")));
    EXPECT_EQ(level.CurrentLevel, 1);
    EXPECT_EQ(level.UpValue, 0.5f);
    EXPECT_EQ(level.LastUpGuidID, "");
    // Each entry breaks one rule: unknown field, wrong type, fraction for an integer, or a value
    // just out of range. 2147483648 is INT32_MAX + 1, 256 does not fit a byte, and 1e39 exceeds
    // the largest float, about 3.4e38. "nan" fails on its letter case, and 1 is not taken for
    // true. A "record" member naming another type is refused too.
    const std::pair<const char*, const char*> bad[] = {
        {"FuelStorage", R"({"Fule":1})"},
        {"FuelStorage", R"({"Fuel":"1"})"},
        {"FuelStorage", R"({"Fuel":1.5})"},
        {"FuelStorage", R"({"Fuel":2147483648})"},
        {"FuelStorage", R"({"record":"MoneyCase"})"},
        {"FuelStorage", R"([1, 2])"},
        {"CarLightData", R"({"fR":256})"},
        {"CarLightData", R"({"fR":-1})"},
        {"MyLevel", R"({"UpValue":1e39})"},
        {"MyLevel", R"({"UpValue":"nan"})"},
        {"PartsData", R"({"pFront":null})"},
        {"PartsData", R"({"pFront":[1,0]})"},
        {"CarPurchaseList", R"({"purchaseKeyList":["a",null]})"},
        {"GameSetting", R"({"showFps":1})"},
        {"Nothing", R"({})"},
    };
    for (auto& [name, json] : bad)
        EXPECT_THROW(FromJson(name, nlohmann::json::parse(json)), RecordError) << name << json;
}

TEST(RecordCodec, AStreamOfAnotherClassIsNoRecord) {
    // A stream whose root is a string, and one whose root class is not a save record.
    const std::vector<uint8_t> plainString = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1,   0,   0,   0, 0,
                                              0, 0, 0, 6, 1, 0,    0,    0,    3,    'x', 'y', 'z', 11};
    EXPECT_FALSE(RecordCodec::Decode(plainString));
    auto bytes = RecordCodec::Encode(Data::UpgradeStep{3}, RecordCodec::kDefaultLibrary);
    std::string text(bytes.begin(), bytes.end());
    // The class name stands in the stream as plain text, so it can be found by searching.
    auto at = text.find("Data+UpgradeStep");
    ASSERT_NE(at, std::string::npos);
    // Index 5 is the first letter after "Data+". Replacing one letter leaves the name's length as
    // it was, so the stream stays well formed and only the class is unknown.
    bytes[at + 5] = 'D';  // "Data+DpgradeStep"
    EXPECT_FALSE(RecordCodec::Decode(bytes));
    EXPECT_THROW(RecordCodec::DecodeAs<Data::UpgradeStep>(bytes), RecordError);
    EXPECT_THROW(RecordCodec::FromBase64("@@@@"), RecordError);
}

// Every save record as the game writes it is read straight from its bytes, not through a Graph.
TEST(RecordCodec, TheGamesOwnRecordsAreReadWithoutTheGeneralReader) {
    std::vector<RecordCodec::AnyRecord> records;
    for (const auto& name : RecordCodec::Names()) records.push_back(*RecordCodec::Make(name));
    // The records made by name hold defaults, which a freshly constructed target would equal even
    // if nothing were read into it. These three carry other values, so they show that the fields
    // are really filled.
    records.push_back(Data::MyLevel{3, 0.5f, "1b4e28ba-2fa1-11d2-883f-0016d3cca427"});
    records.push_back(Data::DailyGif{2, "01.02.2024"});
    records.push_back(Data::CarPurchaseList{std::vector<std::string>{"Lada_Niva_1990", "Zil_Truck_2015"}});
    for (const auto& any : records) {
        std::visit(
            [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                auto bytes = RecordCodec::Encode(r, RecordCodec::kDefaultLibrary);
                R back;
                // ReadRecord is called directly because Decode alone would not show which reader
                // produced the result. It gets the same library name the stream was written with.
                EXPECT_TRUE(nrbf::ReadRecord(RecordSchemas::SchemaOf<R>::value, bytes, RecordCodec::kDefaultLibrary, back))
                    << RecordCodec::NameOf(any);
                EXPECT_EQ(ToJson(back), ToJson(r));
            },
            any);
    }
}

}  // namespace
