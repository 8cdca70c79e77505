// The headless game as a player starts it: from the first scene to the garage, and through the
// loader scene to a map and back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunGame.h"

namespace {

using Outcome = testsupport::GameRun;

// Starts the program with a data directory that belongs to one test and judges it by its exit
// status and printed text. What one run saves stays in that directory until the test ends, so
// several runs in one test act as one player coming back. Most tests hand the program a scenario,
// timed steps with expectations, and then need only check the status.
class GameRunTest : public ::testing::Test {
  protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // saves. The name can be read here because googletest sets the current test before it builds
    // the fixture.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rutmark-run-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    GameRunTest() { std::filesystem::create_directories(dir); }
    // Runs after a failed assertion as well, since that only returns from the test body.
    ~GameRunTest() override { std::filesystem::remove_all(dir); }

    Outcome Run(const std::string& args) const {
        return testsupport::RunRutmark("--headless --data-dir " + dir.string() + " " + args, "RUTMARK_GEO_HOST=");
    }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is handed out. The file name is fixed: a second call overwrites the first scenario, so
    // run each one before writing the next.
    std::string Scenario(const std::string& text) const {
        auto p = dir / "scenario.txt";
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(GameRunTest, AFreshStartReachesTheGarage) {
    Outcome r = Run("--seconds 12");
    ASSERT_EQ(r.status, 0) << r.out;
    auto startup = r.out.find("scene Startup");
    auto garage = r.out.find("scene Main");
    ASSERT_NE(startup, std::string::npos) << r.out;
    ASSERT_NE(garage, std::string::npos) << r.out;
    // Places in the output stand for order in time: the startup scene comes first, then the
    // garage, then the car.
    EXPECT_LT(startup, garage);
    // The default car is made and announced in the garage.
    auto car = r.out.find("Ready car Lada_Niva_1990");
    ASSERT_NE(car, std::string::npos) << r.out;
    EXPECT_LT(garage, car);
    EXPECT_NE(r.out.find("\"scene\":\"Main\""), std::string::npos) << r.out;
}

TEST_F(GameRunTest, AScenarioDrivesToAMapThroughTheLoaderAndBack) {
    // Each line starts with its time in seconds. The loader is expected to be still there at 6
    // with its progress at 1.0, because it moves on only when Continue is tapped; the way back to
    // the garage goes through the same tap.
    Outcome r = Run("--scenario " + Scenario(R"(3 expect scene Main
3 tap-text Play
3.5 tap-text "Stone Ridge"
4.5 expect scene LoaderPage
5.5 expect text "UI Root/Loading/Info" 1.0
6 expect scene LoaderPage
6 tap "UI Root/Loading/Continue"
6.5 expect scene Map_02
8.1 expect active CarSpawner
8.1 expect active Lada_Niva_1990
8.1 expect log "Ready car Lada_Niva_1990"
8.2 tap "UI Root/Hud/MainMenu"
9.2 tap "UI Root/Loading/Continue"
9.5 expect scene Main
9.5 expect pref int SESSIONCOUNTER 1
9.5 expect pref string LCDv2 ERR
)"));
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(GameRunTest, AScenarioChecksAStoredRecordByItsField) {
    // The single quotes keep the JSON together as one argument. The record is written by a
    // separate command, so the game below has to read it from the data directory.
    auto saved = testsupport::RunRutmark("save set CURLEVEL MyLevel '{\"CurrentLevel\":7,\"UpValue\":0.5}' --data-dir " +
                                         dir.string());
    ASSERT_EQ(saved.status, 0) << saved.out;
    Outcome ok = Run("--scene Main --scenario " + Scenario("0.5 expect record CURLEVEL CurrentLevel 7\n"
                                                           "0.5 expect record CURLEVEL UpValue 0.5\n"));
    EXPECT_EQ(ok.status, 0) << ok.out;
    // A wrong value on purpose: an expectation that does not hold must end the run with status 1
    // and print the value it found.
    Outcome bad = Run("--scene Main --scenario " + Scenario("0.5 expect record CURLEVEL CurrentLevel 8\n"));
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find("(it is 7)"), std::string::npos) << bad.out;
}

TEST_F(GameRunTest, APreparedPlayerSeesTheirCoinsAndLevelInTheGarageAndOnTheMap) {
    for (const char* record : {"MCASE MoneyCase '{\"Coin\":1234567}'", "CURLEVEL MyLevel '{\"CurrentLevel\":7}'"}) {
        auto saved = testsupport::RunRutmark(std::string("save set ") + record + " --data-dir " + dir.string());
        ASSERT_EQ(saved.status, 0) << saved.out;
    }
    Outcome r = Run("--scenario " + std::string(RUTMARK_SOURCE_DIR) + "/tests/content/scenarios/garage_coins.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("no screenshot map02_coins.png"), std::string::npos) << r.out;  // headless: nothing drawn
}

TEST_F(GameRunTest, BrokenOrMissingCarsRefuseToStartNamingTheFileAndTheFault) {
    // A copy of the content with its cars file spoiled, one way at a time.
    const std::filesystem::path content = dir / "content";
    // The faults go into a copy, so the source tree's own cars file stays whole even if the test
    // stops halfway.
    std::filesystem::copy(std::string(RUTMARK_SOURCE_DIR) + "/content", content,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path cars = content / "cars" / "cars.json";
    std::string good;
    {
        std::ifstream in(cars);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The searched text must match the file to the space. If it is not there, find gives npos and
    // replace throws, so the test fails instead of running on an unspoiled file. Only the first
    // match is changed.
    auto replace = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Says is the part of the message that names the fault. For the file cut in half only the
    // file's name is asked for, as where the cut falls depends on its length.
    struct Case {
        const char* name;
        std::string text;  // none: the file is missing
        std::string says;
    } cases[] = {
        {"Missing", "", "cars.json: cannot be read"},
        {"CutShort", good.substr(0, good.size() / 2), "cars.json"},
        {"NegativeMass", replace("\"mass\": 1150", "\"mass\": -1150"), "cars.Lada_Niva_1990.mass"},
        {"UnknownDefault", replace("\"defaultCar\": \"Lada_Niva_1990\"", "\"defaultCar\": \"Trabant\""),
         "defaultCar"},
    };
    const std::string env = "RUTMARK_GEO_HOST= RUTMARK_CONTENT=" + content.string();
    for (const Case& c : cases) {
        // Removed for each case, so that the one with an empty text really runs without the file.
        std::filesystem::remove(cars);
        if (!c.text.empty()) std::ofstream(cars) << c.text;
        // The check must come before the ways of starting part, so each of them has to refuse in
        // the same manner.
        for (const char* mode : {"--headless --seconds 3", "--seed 1", "--screenshot x.png"}) {
            Outcome r = testsupport::RunRutmark(std::string(mode) + " --data-dir " + dir.string(), env);
            // Status 2 is the refusal to start, apart from the 1 that a failed scenario gives.
            EXPECT_EQ(r.status, 2) << c.name << " " << mode << "\n" << r.out;
            EXPECT_NE(r.out.find(cars.string()), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find("the game cannot start without its cars"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("Ready car"), std::string::npos) << r.out;
        }
    }
    // The good file starts the game again.
    std::ofstream(cars) << good;
    // Same copy and same settings with the file put back: the refusals above came from the faults
    // and not from the copied content.
    EXPECT_EQ(testsupport::RunRutmark("--headless --seconds 1 --data-dir " + dir.string(), env).status, 0);
}

TEST_F(GameRunTest, ANewPlayerFallsShortOfTheCarNotOwnedAndBuysItOnceTheCoinsCoverIt) {
    const std::string scenarios = std::string(RUTMARK_SOURCE_DIR) + "/tests/content/scenarios/";
    Outcome shortOf = Run("--scene Main --scenario " + scenarios + "buy_car_short.txt");
    // The purchase below continues from the data this run leaves behind, so there is no point in
    // going on if it failed.
    ASSERT_EQ(shortOf.status, 0) << shortOf.out;
    // The same player later, with the coins and the level the car needs.
    for (const char* record : {"MCASE MoneyCase '{\"Coin\":65000}'", "CURLEVEL MyLevel '{\"CurrentLevel\":2}'"}) {
        auto saved = testsupport::RunRutmark(std::string("save set ") + record + " --data-dir " + dir.string());
        ASSERT_EQ(saved.status, 0) << saved.out;
    }
    Outcome bought = Run("--scene Main --scenario " + scenarios + "buy_car.txt");
    EXPECT_EQ(bought.status, 0) << bought.out;
}

TEST_F(GameRunTest, TheQuickSettingsOnAMapStoreWhatTheyShowAndTheControlsFollow) {
    Outcome r = Run("--scene Map_02 --scenario " + std::string(RUTMARK_SOURCE_DIR) +
                    "/tests/content/scenarios/mini_settings.txt");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(GameRunTest, TheDailyGiftsOfThreeDaysAndAMissedOneReachTheStore) {
    Outcome r = Run("--scene Main --scenario " + std::string(RUTMARK_SOURCE_DIR) +
                    "/tests/content/scenarios/daily_gifts.txt");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(GameRunTest, AReturningPlayerTakesOneDailyAdvertADay) {
    // Set before the game starts, so that it meets a player who has already had several sessions.
    auto sessions = testsupport::RunRutmark("prefs set-int SESSIONCOUNTER 4 --data-dir " + dir.string());
    ASSERT_EQ(sessions.status, 0) << sessions.out;
    Outcome r = Run("--scene Main --scenario " + std::string(RUTMARK_SOURCE_DIR) +
                    "/tests/content/scenarios/daily_advert.txt");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(GameRunTest, TenMinutesOfMap02WithTheBotComeOutTheSameTwice) {
    // Two players' worth of the same seed, side by side: the same transcript, the car in the same place
    // and the physics in the same state, bit for bit.
    auto drive = [this](const char* data) {
        // Each run has its own data directory, or one would read what the other saves while both
        // are running.
        std::filesystem::create_directories(dir / data);
        return testsupport::RunRutmark("--headless --scene Map_02 --seconds 600 --seed 7 --bot --data-dir " +
                                           (dir / data).string(),
                                       "RUTMARK_GEO_HOST=");
    };
    // The async policy starts the first run at once on another thread; the default policy may wait
    // until get() and run the two one after the other.
    auto first = std::async(std::launch::async, drive, "a");
    Outcome b = drive("b");
    Outcome a = first.get();
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    auto summary = [](const std::string& out) {
        // The summary is the last line. For "ab\n{}\n" the last character that is not a line break
        // is at 4, the break before it at 2, so the text from 3 on is parsed. With a single line
        // rfind gives npos, and adding 1 wraps to 0, the start.
        std::size_t end = out.find_last_not_of('\n');
        return nlohmann::json::parse(out.substr(out.rfind('\n', end) + 1));
    };
    nlohmann::json sa = summary(a.out), sb = summary(b.out);
    EXPECT_EQ(sa["game_seconds"], 600.0);
    EXPECT_EQ(sa["car_position"], sb["car_position"]);
    EXPECT_EQ(sa["physics_hash"], sb["physics_hash"]);
    // Two missing hashes would compare equal as nulls; reading this one as a string fails if it is
    // not there.
    EXPECT_EQ(sa["physics_hash"].get<std::string>().size(), 16u);
    // Real time differs from run to run, so the comparison stops where the last "wall_seconds"
    // begins; everything printed before it has to match to the letter.
    auto withoutWall = [](const std::string& out) { return out.substr(0, out.rfind("\"wall_seconds\"")); };
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    // And the car did drive: a car standing still would agree as well.
    auto last = a.out.rfind("bot: drove ");
    ASSERT_NE(last, std::string::npos) << a.out;
    // "bot: drove " is 11 characters long, so the number starts right after it, and stod stops at
    // the first character that does not belong to it. The last report is the one taken.
    EXPECT_GT(std::stod(a.out.substr(last + 11)), 1000) << a.out.substr(last, 60);
}

}  // namespace
