/*
 * Checks the static preferences interface and the choice of the default data folder. PlayerPrefs
 * keeps one current store behind its static calls, so each fixture test opens a database in its
 * own temporary folder and closes it afterwards. The folder test needs no store and works through
 * environment variables alone.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/prefs/DataDir.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;

namespace {

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { PlayerPrefs::Open(dir.File("prefs.sqlite")); }
    // One test closes the store itself, so Close also has to accept being called with nothing
    // open.
    void TearDown() override { PlayerPrefs::Close(); }
    testsupport::TempDir dir;
};

TEST_F(PlayerPrefsTest, DefaultsForMissingKeysAndKeysOfAnotherType) {
    EXPECT_EQ(PlayerPrefs::GetInt("none"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("none", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("none"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("none", 0.8f), 0.8f);
    EXPECT_EQ(PlayerPrefs::GetString("none"), "");
    EXPECT_EQ(PlayerPrefs::GetString("none", "ERR"), "ERR");
    PlayerPrefs::SetString("s", "text");
    // The key exists but holds text, so the number getters return the caller's default instead of
    // converting.
    EXPECT_EQ(PlayerPrefs::GetInt("s", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", 2.0f), 2.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("none"));
    EXPECT_TRUE(PlayerPrefs::HasKey("s"));
}

TEST_F(PlayerPrefsTest, WritesGoStraightToTheFile) {
    PlayerPrefs::SetInt("coins", 120);
    PlayerPrefs::SetFloat("vol", 0.25f);
    // A second store on the same file sees them at once, without Save.
    engine::PrefsStore other(dir.File("prefs.sqlite"));
    EXPECT_EQ(other.GetInt("coins"), 120);
    EXPECT_EQ(other.GetFloat("vol"), 0.25f);
    PlayerPrefs::DeleteKey("coins");
    EXPECT_FALSE(other.Has("coins"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(other.Has("vol"));
    PlayerPrefs::Save();
}

TEST_F(PlayerPrefsTest, ClosedStoreIsAnErrorAndAFailedOpenKeepsTheCurrentOne) {
    PlayerPrefs::SetInt("k", 1);
    std::string bad = dir.File("bad.sqlite");
    { std::ofstream(bad) << "not a database at all"; }
    EXPECT_THROW(PlayerPrefs::Open(bad), engine::PrefsError);
    // k was written to the store opened in SetUp, so reading 1 shows that store is still current.
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_THROW(PlayerPrefs::GetInt("k"), engine::PrefsError);
    EXPECT_THROW(PlayerPrefs::SetInt("k", 2), engine::PrefsError);
}

TEST(DefaultDataDir, FollowsXdgDataHomeThenHome) {
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate what getenv returned. After this, xdg serves
    // only to tell whether the variable was set.
    std::string savedXdg = xdg ? xdg : "";
    setenv("HOME", "/home/driver", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(engine::DefaultDataDir(), "/data/xdg/rutmark");
    // A relative path is passed over and the folder under HOME is used, as if the variable were
    // unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(engine::DefaultDataDir(), "/home/driver/.local/share/rutmark");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DefaultDataDir(), "/home/driver/.local/share/rutmark");
    setenv("HOME", savedHome.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
