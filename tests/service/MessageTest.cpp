/*
 * Feeds form bodies to ReadMessage and checks either the fields of the message or the exact error
 * text. Most accepted bodies are built with engine::WebForm, so encoder and reader are tested
 * against each other; the refused ones are written by hand to control each byte. The last test
 * sends awkward characters through the encoder and back through DecodeForm.
 */
#include <gtest/gtest.h>

#include "engine/net/WebForm.h"
#include "service/Message.h"

using namespace service;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The body as the game's own client encodes it.
std::string GameForm(const Fields& fields) {
    // Fields go in by the order of the vector, which a map would not keep.
    engine::WebForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    return form.Encode();
}

TEST(ServiceMessage, ReadsEveryKindFromTheGamesForm) {
    auto init = ReadMessage(MessageKind::Init, GameForm({{"LCODE", "TR"}, {"SCENE_NAME", "Main"},
                                                           {"UGUID", "a-b"}, {"RPLATFORM", "ANDROID"}}));
    // Must stop the test on failure, because the lines after it dereference the message; the error
    // text says why there is none.
    ASSERT_TRUE(init.message) << init.error;
    EXPECT_EQ(init.message->lcode, "TR");
    EXPECT_EQ(init.message->sceneName, "Main");
    EXPECT_EQ(init.message->uguid, "a-b");
    EXPECT_EQ(init.message->platform, "ANDROID");

    // The & in the value is also the separator between fields, so it arrives whole only if it was
    // escaped and then restored after splitting.
    auto step = ReadMessage(MessageKind::Step,
                            GameForm({{"UGUID", "g"}, {"STEP_DETAIL", "garage & map"}, {"STEP_NO", "17"}}));
    ASSERT_TRUE(step.message) << step.error;
    EXPECT_EQ(step.message->stepDetail, "garage & map");
    EXPECT_EQ(step.message->stepNo, 17);

    // Field order is free; an empty install identifier is a live message sent before init.
    auto live = ReadMessage(MessageKind::Live, "UGUID=&SCENE_NAME=Map_02");
    ASSERT_TRUE(live.message) << live.error;
    EXPECT_EQ(live.message->sceneName, "Map_02");
    EXPECT_EQ(live.message->uguid, "");

    // Letters outside ASCII take several bytes in UTF-8 and must pass the check for printable
    // text.
    auto report = ReadMessage(MessageKind::Report, GameForm({{"UGUID", "g"}, {"REPORT_CODE", "BUYCAR"},
                                                               {"REPORT_STR", "Şahin Ürün"}, {"RPLATFORM", "ANDROID"}}));
    ASSERT_TRUE(report.message) << report.error;
    EXPECT_EQ(report.message->reportStr, "Şahin Ürün");
}

TEST(ServiceMessage, RefusesFormsThatAreNotTheGames) {
    struct Case {
        MessageKind kind;
        std::string body;
        std::string error;
    };
    // One byte over the limit of 128 for a scene name.
    const std::string longScene(129, 's');
    // The three UTF-8 cases break different rules: C3 28 lacks a continuation byte, ED A0 80
    // encodes the surrogate U+D800, and C0 AF is an overlong form of a slash. For STEP_NO, twenty
    // nines fail on length, while nineteen nines fit the length but exceed 9223372036854775807,
    // the largest signed 64-bit number.
    const Case cases[] = {
        {MessageKind::Live, "SCENE_NAME=Main", "missing field UGUID"},
        {MessageKind::Live, "SCENE_NAME=Main&UGUID=a&EXTRA=1", "unknown field EXTRA"},
        {MessageKind::Live, "SCENE_NAME=Main&UGUID=a&UGUID=b", "field UGUID given twice"},
        {MessageKind::Live, "SCENE_NAME=" + longScene + "&UGUID=a", "SCENE_NAME is longer than 128 bytes"},
        {MessageKind::Live, "SCENE_NAME=Ma%2&UGUID=a", "malformed %-escape in the form"},
        {MessageKind::Live, "SCENE_NAME=Ma%0Ain&UGUID=a", "SCENE_NAME is not printable UTF-8 text"},
        {MessageKind::Live, "SCENE_NAME=%C3%28&UGUID=a", "SCENE_NAME is not printable UTF-8 text"},
        {MessageKind::Live, "SCENE_NAME=%ED%A0%80&UGUID=a", "SCENE_NAME is not printable UTF-8 text"},
        {MessageKind::Live, "SCENE_NAME=%C0%AF&UGUID=a", "SCENE_NAME is not printable UTF-8 text"},
        {MessageKind::Step, "UGUID=a&STEP_DETAIL=x&STEP_NO=-1", "STEP_NO is not a whole number"},
        {MessageKind::Step, "UGUID=a&STEP_DETAIL=x&STEP_NO=99999999999999999999", "STEP_NO is longer than 19 bytes"},
        {MessageKind::Step, "UGUID=a&STEP_DETAIL=x&STEP_NO=9999999999999999999", "STEP_NO is not a whole number"},
        {MessageKind::Step, "UGUID=a&STEP_DETAIL=x&STEP_NO=", "STEP_NO is not a whole number"},
        {MessageKind::Init, "LCODE=TR&SCENE_NAME=Main&UGUID=a", "missing field RPLATFORM"},
        {MessageKind::GameSession, std::string(9000, 'x'), "the form is larger than 8192 bytes"},
    };
    for (const Case& c : cases) {
        auto r = ReadMessage(c.kind, c.body);
        EXPECT_FALSE(r.message) << c.body;
        // The body is cut to 80 bytes so that the 9000-byte case does not flood the output.
        EXPECT_EQ(r.error, c.error) << c.body.substr(0, 80);
    }
}

TEST(ServiceMessage, DecodesWhatTheGamesClientEncodes) {
    // Holds the characters that mean something in a form (plus, space, &, =, %) and one outside
    // ASCII. The comparison below also covers the order of the fields.
    Fields fields{{"SCENE_NAME", "a+b c&d=e%f/ü"}, {"UGUID", "x"}};
    std::string why;
    auto back = DecodeForm(GameForm(fields), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, fields);
}

}  // namespace
