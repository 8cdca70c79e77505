/*
 * Checks the text table behind the UI: lookup by key, switching language, and refusing bad files.
 * Localization keeps one table and one current language for the whole process, so the fixture
 * loads a small table before each test and unloads it afterwards. Labels are tied to the table
 * through a UILocalize component, which rewrites their text when the key or the language changes.
 * The last test leaves the small table aside and goes through the game's own texts file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UITestSupport.h"

using namespace engine;

namespace {

const char* kTexts = R"({
  "languages": ["English", "Turkish"],
  "texts": {
    "CONFIRM": {"English": "Confirm", "Turkish": "Onayla"},
    "TANK_FULL": {"English": "The tank is full", "Turkish": "Depo dolu"},
    "ONLY_ENGLISH": {"English": "Hello"}
  }
})";

class LocalizationTest : public uitest::UITest {
protected:
    LocalizationTest() { EXPECT_TRUE(Localization::LoadText(kTexts)); }
    ~LocalizationTest() override { Localization::Unload(); }

    UILabel* Localised(const std::string& name, const std::string& key) {
        GameObject* g = AddUIChild(root, name);
        auto* label = g->AddComponent<UILabel>();
        g->AddComponent<UILocalize>()->SetKey(key);
        return label;
    }
};

}  // namespace

TEST_F(LocalizationTest, TextsByKeyWithFallbacks) {
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(Localization::Get("CONFIRM"), "Confirm");
    ASSERT_TRUE(Localization::SetLanguage("Turkish"));
    EXPECT_EQ(Localization::Get("CONFIRM"), "Onayla");
    // Lookup tries the current language, then the first one listed, and finally returns the key
    // itself, so a missing text shows up on screen as its key.
    EXPECT_EQ(Localization::Get("ONLY_ENGLISH"), "Hello");  // no Turkish text: the first language's
    EXPECT_EQ(Localization::Get("NO_SUCH_KEY"), "NO_SUCH_KEY");
    // An unlisted language is refused and the current one stays in force.
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    EXPECT_EQ(Localization::language(), "Turkish");
}

TEST_F(LocalizationTest, SwitchingLanguageReloadsEveryLocalisedLabel) {
    UILabel* a = Localised("A", "CONFIRM");
    UILabel* b = Localised("B", "TANK_FULL");
    UILabel* off = Localised("Off", "CONFIRM");
    // Hidden while its text is still English, so the switch below finds it inactive.
    off->gameObject()->SetActive(false);
    EXPECT_EQ(a->text(), "Confirm");
    EXPECT_EQ(b->text(), "The tank is full");

    Localization::SetLanguage("Turkish");
    EXPECT_EQ(a->text(), "Onayla");
    EXPECT_EQ(b->text(), "Depo dolu");
    EXPECT_EQ(off->text(), "Confirm");  // a hidden label catches up when it is shown
    off->gameObject()->SetActive(true);
    EXPECT_EQ(off->text(), "Onayla");

    // A new key through the localiser is shown at once.
    b->GetComponent<UILocalize>()->SetKey("CONFIRM");
    EXPECT_EQ(b->text(), "Onayla");
}

TEST_F(LocalizationTest, ABrokenFileKeepsTheTextsThatWereLoaded) {
    struct Bad {
        const char* text;
        const char* why;
    };
    const Bad bad[] = {
        {"{", "not a JSON object"},
        {R"({"texts": {}})", "languages"},
        {R"({"languages": [], "texts": {}})", "no languages"},
        {R"({"languages": ["English", "English"], "texts": {}})", "twice"},
        {R"({"languages": ["English"], "texts": {"A": {"German": "x"}}})", "unlisted language German"},
        {R"({"languages": ["English"], "texts": {"A": {"English": 5}}})", "is not a text"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(Localization::LoadText(b.text, &error)) << b.text;
        // The reason needs only to appear somewhere in the error, which leaves the rest of the
        // wording free.
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
        // A new table may take over only once it has been checked in full. Had a bad file cleared
        // the old one, this would return "CONFIRM", the key, instead of "Confirm".
        EXPECT_EQ(Localization::Get("CONFIRM"), "Confirm");
    }
    std::string error;
    EXPECT_FALSE(Localization::Load("/nonexistent/texts.json", &error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(ContentTexts, EveryKeyHasEnglishAndTurkish) {
    std::ifstream in(content::TextsFile());
    ASSERT_TRUE(in) << content::TextsFile();
    // The file is read as plain JSON because Localization::Get would hide a missing Turkish text
    // behind the English one.
    nlohmann::json doc = nlohmann::json::parse(in);
    // The order counts too: the first language is the one the others fall back on.
    EXPECT_EQ(doc["languages"], nlohmann::json::array({"English", "Turkish"}));
    for (const auto& [key, entry] : doc["texts"].items()) {
        for (const char* lang : {"English", "Turkish"}) {
            // This has to be an ASSERT: entry is const, and reading a missing key of a const json
            // object with [] is undefined.
            ASSERT_TRUE(entry.contains(lang)) << key << " has no " << lang << " text";
            EXPECT_FALSE(entry[lang].get<std::string>().empty()) << key << " in " << lang;
        }
    }
    ASSERT_TRUE(content::LoadTexts());
    for (const char* key : {"FUEL_TANK", "TANK_FULL", "CONFIRM_PURCHASE", "CONFIRM", "Penalty",
                            "EVENT_HILLCLIMBING_INFO", "EVENT_ROCKCLIMBING_INFO", "EVENT_RACING_INFO"})
        EXPECT_TRUE(Localization::Exists(key)) << key;
    // No fixture cleans up here, so the table is dropped by hand before other tests run.
    Localization::Unload();
}
