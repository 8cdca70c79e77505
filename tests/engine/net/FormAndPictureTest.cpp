/*
 * Checks form encoding, the building of service addresses and the refusal of unusable picture
 * data, without a network or an engine. Encoding is tested in both directions from one table, so
 * escaping and unescaping must agree. The picture cases pass raw bytes to DecodePicture and check
 * the reason it gives back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/net/Picture.h"
#include "engine/net/WebForm.h"
#include "support/TestPictures.h"

using namespace engine;

namespace {

TEST(WebForm, EscapesAndReadsBackEveryByte) {
    struct Case {
        std::string in, escaped;
    };
    // The literal for the accented letter is split because a hex escape would swallow the
    // following "a" as a digit. The text with a NUL gives its length, since it would otherwise end
    // at that byte.
    const Case cases[] = {
        {"plain-Text_1.2*", "plain-Text_1.2*"},
        {"a b", "a+b"},
        {"a+b&c=d%", "a%2Bb%26c%3Dd%25"},
        {"\xC3\xA7"
         "ankaya",
         "%C3%A7ankaya"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormEscape(c.in), c.escaped);
        EXPECT_EQ(FormUnescape(c.escaped), c.in);
    }
    // A broken escape is kept as it stands; a bare name has an empty value; empty pairs are skipped.
    EXPECT_EQ(FormUnescape("100%"), "100%");
    EXPECT_EQ(FormUnescape("%zz%4"), "%zz%4");
    // A pair is split at its first "=" before unescaping, so the later one stays in the value
    // "A=B".
    auto fields = WebForm::Decode("a=1&&flag&b=%41=B");
    EXPECT_EQ(fields, (std::vector<WebForm::Field>{{"a", "1"}, {"flag", ""}, {"b", "A=B"}}));
}

TEST(WebForm, ServiceUrlJoinsAHostSettingAndAPath) {
    EXPECT_EQ(ServiceUrl("127.0.0.1:8080", "/line"), "http://127.0.0.1:8080/line");
    EXPECT_EQ(ServiceUrl(" geo.example/ ", "/line"), "http://geo.example/line");
    EXPECT_EQ(ServiceUrl("https://web.example/api", "/init.aspx"), "https://web.example/api/init.aspx");
    EXPECT_EQ(ServiceUrl("host", "update.txt"), "http://host/update.txt");
    EXPECT_EQ(ServiceUrl("", "/line"), "");
    EXPECT_EQ(ServiceUrl("  ", "/line"), "");
}

TEST(Picture, HostileOrBrokenDataIsRefusedWithAReason) {
    Picture p;
    std::string error;
    EXPECT_FALSE(DecodePicture({}, p, &error));
    EXPECT_EQ(error, "no picture data");

    std::string text = "GIF89a is not one of ours";
    EXPECT_FALSE(DecodePicture({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, p, &error));
    EXPECT_EQ(error.rfind("not a PNG or JPEG picture", 0), 0u) << error;

    // A small file whose header claims 5000 x 5000 pixels is refused before anything is allocated.
    std::string png = testsupport::CheckerPng(4, 3);
    const unsigned char side[4] = {0, 0, 0x13, 0x88};  // 5000, big-endian, in the IHDR chunk
    // In a PNG the width starts at byte 16, after the 8-byte signature and the chunk's length and
    // type, and the height follows at 20.
    png.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    EXPECT_FALSE(DecodePicture({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, p, &error));
    EXPECT_EQ(error, "picture of 5000x5000 pixels is too large");
    EXPECT_TRUE(p.empty());
    // Reading a pixel of an empty picture gives the default colour.
    EXPECT_EQ(p.GetPixel(0, 0), Color32());
}

}  // namespace
