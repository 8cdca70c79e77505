/*
 * Checks that form text survives escaping and unescaping byte for byte, and that a service address
 * is put together from a host setting and a path. The cases are plain calls on literals and need
 * no setup.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/net/WebForm.h"

using namespace engine;

namespace {

TEST(WebForm, EscapesAndReadsBackEveryByte) {
    struct Case {
        std::string in, escaped;
    };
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
    auto fields = WebForm::Decode("a=1&&flag&b=%41=B");
    EXPECT_EQ(fields, (std::vector<WebForm::Field>{{"a", "1"}, {"flag", ""}, {"b", "A=B"}}));
}

TEST(WebForm, ServiceUrlJoinsAHostSettingAndAPath) {
    // A host without a scheme gets http, a given scheme is kept, and exactly one slash joins the
    // two parts.
    EXPECT_EQ(ServiceUrl("127.0.0.1:8080", "/line"), "http://127.0.0.1:8080/line");
    EXPECT_EQ(ServiceUrl(" geo.example/ ", "/line"), "http://geo.example/line");
    EXPECT_EQ(ServiceUrl("https://web.example/api", "/init.aspx"), "https://web.example/api/init.aspx");
    EXPECT_EQ(ServiceUrl("host", "update.txt"), "http://host/update.txt");
    // An empty or blank host gives an empty address, not one made of the path alone.
    EXPECT_EQ(ServiceUrl("", "/line"), "");
    EXPECT_EQ(ServiceUrl("  ", "/line"), "");
}

}  // namespace
