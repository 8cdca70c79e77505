/*
 * Checks where a setting's value comes from: a value set in code wins over an environment
 * variable, that over the settings file, and that over the caller's default. Each test works in
 * its own temporary folder, and the fixture puts the process-wide state back afterwards. Values
 * that don't parse and files that can't be read must both end in the default.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class SettingsTest : public testsupport::EngineTest {
  protected:
    // The old path is saved in the initializer list because the body then replaces it.
    SettingsTest() : oldData_(Application::persistentDataPath()) {
        Application::SetPersistentDataPath(dir.Path().string());
    }
    // This body runs before the members are destroyed, so the path no longer points into the
    // temporary folder when that is removed. Values set in code and the variable would otherwise
    // reach later tests.
    ~SettingsTest() override {
        Settings::UnsetAll();
        ::unsetenv("RUTMARK_GEO_HOST");
        Application::SetPersistentDataPath(oldData_);
    }
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // next read.
    void WriteFile(const std::string& text) { std::ofstream(Settings::FilePath(), std::ios::trunc) << text; }

    testsupport::TempDir dir;

  private:
    std::string oldData_;
};

TEST_F(SettingsTest, CodeThenEnvironmentThenFileThenDefault) {
    EXPECT_EQ(Settings::EnvironmentName("geo.host"), "RUTMARK_GEO_HOST");
    EXPECT_EQ(Settings::GetString("geo.host", "none"), "none");

    WriteFile(
        R"({"geo": {"host": "file.example"}, "social.initDelay": 2.5, "obb.pass": true, "ads.fill": "off"})");
    // A nested object and a dotted key are both reached by the same dotted name.
    EXPECT_EQ(Settings::GetString("geo.host"), "file.example");
    EXPECT_DOUBLE_EQ(Settings::GetFloat("social.initDelay", 0), 2.5);
    EXPECT_TRUE(Settings::GetBool("obb.pass", false));
    EXPECT_FALSE(Settings::GetBool("ads.fill", true));

    ::setenv("RUTMARK_GEO_HOST", "env.example", 1);
    EXPECT_EQ(Settings::GetString("geo.host"), "env.example");
    Settings::Set("geo.host", "code.example");
    EXPECT_EQ(Settings::GetString("geo.host"), "code.example");
    Settings::Unset("geo.host");
    // Removing the value set in code uncovers the environment again, not the file.
    EXPECT_EQ(Settings::GetString("geo.host"), "env.example");
}

TEST_F(SettingsTest, ValuesThatDoNotParseReadAsTheDefault) {
    Settings::Set("a", " 12 ");
    Settings::Set("b", "12abc");
    Settings::Set("c", "maybe");
    Settings::Set("d", "nan");
    // Blanks around a number are accepted, but 12abc is refused as a whole instead of being read
    // as 12.
    EXPECT_EQ(Settings::GetInt("a", 0), 12);
    EXPECT_EQ(Settings::GetInt("b", 7), 7);
    EXPECT_DOUBLE_EQ(Settings::GetFloat("b", 1.5), 1.5);
    // Asked with both defaults, to show that the default comes back and not a fixed answer.
    EXPECT_TRUE(Settings::GetBool("c", true));
    EXPECT_FALSE(Settings::GetBool("c", false));
    EXPECT_DOUBLE_EQ(Settings::GetFloat("d", 3), 3);
}

TEST_F(SettingsTest, ABrokenFileIsReportedOnceIgnoredAndKept) {
    // The closing brace is left out, so the text is not valid JSON.
    WriteFile(R"({"geo.host": "one.example")");
    EXPECT_EQ(Settings::GetString("geo.host", "default"), "default");
    EXPECT_EQ(Settings::GetString("geo.host", "default"), "default");
    int warnings = 0;
    for (auto& l : console) warnings += l.find("settings.json is ignored") != std::string::npos;
    // Two reads of the same broken file give one warning.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(std::ifstream(Settings::FilePath()).good());

    // Mended, it is read again.
    WriteFile(R"({"geo.host": "two.example", "list": null})");
    EXPECT_EQ(Settings::GetString("geo.host"), "two.example");
    WriteFile(R"({"geo.host": ["not", "a", "value"]})");
    // A list can't be read as a single value, so the default applies.
    EXPECT_EQ(Settings::GetString("geo.host", "default"), "default");
}

}  // namespace
