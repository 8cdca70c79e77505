// A map's tutorial: open by itself on the first visit of each map only, paged with its buttons, and
// opened again from the tutorial button.
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/events/Tutorial.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SCENES.h"

using namespace engine;

namespace {

class TutorialTest : public flowtest::FlowTest {
protected:
    void Visit(const std::string& map) {
        Open(map);
        Frames(2);
    }
    void Tap(const std::string& button) { ASSERT_TRUE(UICamera::Tap(At("UI Root/Tutorial/" + button))) << button; }
    bool Shown(const std::string& part = "") { return Active("UI Root/Tutorial" + (part.empty() ? "" : "/" + part)); }
    std::shared_ptr<Texture> Picture() {
        return At("UI Root/Tutorial/View")->GetComponent<UITexture>()->mainTexture;
    }
};

TEST_F(TutorialTest, OpensOnTheFirstVisitOnlyAndPagesThroughItsPictures) {
    Visit(SCENES::MAP_02);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(PlayerPrefs::GetInt("XC63NKLDF8935HIGERNMVSDFY82"), 1);
    auto first = Picture();
    ASSERT_TRUE(first);
    EXPECT_FALSE(Shown("Back"));
    EXPECT_TRUE(Shown("Next"));
    // Four pages: next to the last, where the next button goes, each a picture of its own.
    std::vector<std::shared_ptr<Texture>> seen{first};
    for (int i = 0; i < 3; ++i) {
        Tap("Next");
        EXPECT_TRUE(Shown("Back"));
        for (const auto& p : seen) EXPECT_NE(Picture(), p) << "page " << i + 1;
        seen.push_back(Picture());
    }
    EXPECT_FALSE(Shown("Next"));
    Tap("Back");
    EXPECT_EQ(Picture(), seen[2]);
    EXPECT_TRUE(Shown("Next"));
    Tap("Close");
    EXPECT_FALSE(Shown());

    // The second visit leaves it closed; the HUD's button opens it on its first page.
    Visit(SCENES::MAP_02);
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(UICamera::Tap(At("UI Root/TutorialButton")));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Picture(), first);
    EXPECT_FALSE(Shown("Back"));

    // Each map remembers its own: the next map's opens on its first visit.
    Visit("Mud_Valley");
    EXPECT_TRUE(Shown());
}

TEST_F(TutorialTest, ASinglePageShowsNeitherPagingButton) {
    Visit("Tamsel_Style");
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Picture());
    EXPECT_FALSE(Shown("Back"));
    EXPECT_FALSE(Shown("Next"));
    Tap("Close");
    EXPECT_FALSE(Shown());
}

}  // namespace
