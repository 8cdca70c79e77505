// rutmark replay: a hill climb the bot drove, and a player's drive from the garage by taps and keys,
// recorded and played again headless end in the same state; a replay made with another car's figures,
// or damaged, is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunRutmark;

using testsupport::LastJsonLine;

// Quotes a path as one shell word, so a space in it does not split the argument.
std::string Q(const std::string& s) { return testsupport::ShellWords({s}); }

class ReplayTool : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    std::string File(const std::string& n) const { return dir.File(n); }
    // The bot's hill climb on Stone Ridge, recorded.
    std::string HillClimb() {
        const std::string file = File("hill.rmr");
        // Errors::Apart keeps error text in r.err, so the JSON line is looked for in plain output
        // alone.
        auto r = RunRutmark("sim event --map Map_02 --mode HILLCLIMBING --record " + Q(file), "",
                            testsupport::Errors::Apart);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(LastJsonLine(r.out)["finished"], true) << r.out;
        return file;
    }
};

// Records once, then uses the file in two ways: info gives the figures kept in the replay, play
// gives those reached by driving it again. The two must agree on the physics hash and the number
// of fixed steps.
TEST_F(ReplayTool, TheBotsHillClimbPlaysAgainToTheSameStateHash) {
    const std::string file = HillClimb();
    auto info = RunRutmark("replay info " + Q(file), "", testsupport::Errors::Apart);
    ASSERT_EQ(info.status, 0) << info.err;
    const auto i = LastJsonLine(info.out);
    EXPECT_EQ(i["first_scene"], "Map_02");
    EXPECT_EQ(i["playable"], true);
    EXPECT_GT(i["inputs"].get<int>(), 100) << "the bot's steering and gas, and its tap on the start question";
    // The stamps are searched for the pair of kind and name, so neither their order nor further
    // stamps matter.
    bool car = false, map = false;
    for (const auto& s : i["stamps"]) {
        car |= s["kind"] == "car" && s["name"] == "Lada_Niva_1990";
        map |= s["kind"] == "map" && s["name"] == "Map_02";
    }
    EXPECT_TRUE(car && map) << info.out;

    auto play = RunRutmark("replay play " + Q(file) + " --headless", "", testsupport::Errors::Apart);
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    const auto p = LastJsonLine(play.out);
    EXPECT_EQ(p["hash_matches"], true) << play.out;
    EXPECT_EQ(p["physics_hash"], i["physics_hash"]);
    EXPECT_EQ(p["fixed_steps"], i["fixed_steps"]);
    EXPECT_FALSE(p.contains("missed_taps")) << play.out;
}

TEST_F(ReplayTool, TheBotsFreeDriveWithItsWayOutOfBeingStuckPlaysAgainToTheSameState) {
    // The fixed seed is there to make the bot's drive repeatable. The assertion on the respawn
    // line below guards the purpose of the test: a drive that did not get stuck would stop it
    // there instead of passing without covering the recovery.
    auto run = RunRutmark("--headless --scene Map_02 --seconds 40 --seed 7 --bot --data-dir " + Q(File("player")) +
                          " --record " + Q(File("free.rmr")));
    ASSERT_EQ(run.status, 0) << run.out;
    // Low range, the lock, backing out and at last the respawn: all of it in the replay.
    ASSERT_NE(run.out.find("bot: respawn (stuck)"), std::string::npos) << run.out;
    auto play = RunRutmark("replay play " + Q(File("free.rmr")) + " --headless", "", testsupport::Errors::Apart);
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    // The recording run prints its own hash, so the replay is held against the drive itself and
    // not only against what its file says.
    EXPECT_EQ(LastJsonLine(play.out)["physics_hash"], LastJsonLine(run.out)["physics_hash"]) << play.out;
}

TEST_F(ReplayTool, APlayersDriveFromTheGarageByTapsAndKeysPlaysAgainToTheSameState) {
    {
        // The block closes the scenario file before the game reads it. UpArrow is held from 14 to
        // 20 s, with D pressed inside that span from 16 to 18 s, so the two keys overlap; Space
        // follows from 20.5 to 21 s, after UpArrow is released.
        std::ofstream s(File("drive.scenario"));
        s << "3.0 tap-text Play\n4.0 tap-text \"Stone Ridge\"\n8.0 tap \"UI Root/Loading/Continue\"\n"
             "14.0 key down UpArrow\n16.0 key down D\n18.0 key up D\n20.0 key up UpArrow\n"
             "20.5 key down Space\n21.0 key up Space\n22.0 quit\n";
    }
    auto run = RunRutmark("--headless --data-dir " + Q(File("player")) + " --scenario " + Q(File("drive.scenario")) +
                          " --record " + Q(File("drive.rmr")));
    ASSERT_EQ(run.status, 0) << run.out;
    const auto ran = LastJsonLine(run.out);
    // Shows that the taps really led to the map; otherwise two runs left in the menus could agree
    // without any driving.
    ASSERT_EQ(ran["scene"], "Map_02") << run.out;

    auto play = RunRutmark("replay play " + Q(File("drive.rmr")) + " --headless", "", testsupport::Errors::Apart);
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    const auto p = LastJsonLine(play.out);
    EXPECT_EQ(p["hash_matches"], true) << play.out;
    EXPECT_EQ(p["physics_hash"], ran["physics_hash"]);
    EXPECT_EQ(p["scene"], "Map_02");
}

TEST_F(ReplayTool, AReplayMadeWithOtherCarFiguresOrDamagedIsRefusedWithItsReason) {
    // Recorded with the untouched content, before the changed copy exists.
    const std::string file = HillClimb();
    // The same game with the Niva made heavier since.
    const std::filesystem::path content = dir.Path() / "content";
    std::filesystem::copy(RUTMARK_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    std::stringstream text;
    text << std::ifstream(content / "cars/cars.json").rdbuf();
    // Only the first mass of 1150 is changed, and only in the copy. The assertion after it catches
    // a cars.json in which the pattern no longer occurs, where there would be no difference to
    // refuse.
    const std::string changed =
        std::regex_replace(text.str(), std::regex(R"("mass": 1150)"), R"("mass": 1190)", std::regex_constants::format_first_only);
    ASSERT_NE(changed, text.str());
    std::ofstream(content / "cars/cars.json") << changed;
    const std::string env = "RUTMARK_CONTENT=" + Q(content.string());

    auto play = RunRutmark("replay play " + Q(file) + " --headless", env, testsupport::Errors::Apart);
    EXPECT_EQ(play.status, 2) << play.out;
    EXPECT_NE(play.err.find("cannot be played: car Lada_Niva_1990 has other figures than when it was recorded"),
              std::string::npos)
        << play.err;
    EXPECT_EQ(play.out.find("hash_matches"), std::string::npos) << "nothing was played";
    // info still describes a replay that cannot be played and says so in playable, where play
    // refuses with status 2.
    auto info = RunRutmark("replay info " + Q(file), env, testsupport::Errors::Apart);
    EXPECT_EQ(LastJsonLine(info.out)["playable"], false) << info.out;

    // Cut short in the middle, as a broken download leaves it.
    const auto size = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, size / 2);
    // The environment is empty again, so the changed copy is out of use and damage is the only
    // cause left for the refusal.
    auto cut = RunRutmark("replay play " + Q(file) + " --headless", "", testsupport::Errors::Apart);
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.err.find(file + ": damaged"), std::string::npos) << cut.err;
    auto none = RunRutmark("replay info " + Q(File("nothing.rmr")), "", testsupport::Errors::Apart);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("cannot be read"), std::string::npos) << none.err;
}

}  // namespace

namespace {

TEST_F(ReplayTool, TheBestRunIsKeptAndItsGhostIsRacedAlongItsPosesWithoutTouchingTheCar) {
    // One data folder for all three runs: the best run the first leaves there is what the second
    // races and the third finds broken.
    const std::string store = File("player");
    const std::string best = store + "/replays/best-Map_02-HILLCLIMBING.rmr";
    const std::string run = "sim event --map Map_02 --mode HILLCLIMBING --data-dir " + Q(store);
    auto first = RunRutmark(run, "", testsupport::Errors::Apart);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto one = LastJsonLine(first.out);
    EXPECT_TRUE(one["ghost"].is_null()) << "nothing to race yet";
    ASSERT_TRUE(std::filesystem::exists(best));

    // The kept run is a replay of its own, ending at the finish.
    auto play = RunRutmark("replay play " + Q(best) + " --headless", "", testsupport::Errors::Apart);
    EXPECT_EQ(LastJsonLine(play.out)["hash_matches"], true) << play.out << play.err;
    // Read before the second run, so its pose count belongs to the ghost that run will race.
    const auto info = LastJsonLine(RunRutmark("replay info " + Q(best)).out);
    EXPECT_EQ(info["ghost"]["mode"], "HILLCLIMBING");
    EXPECT_GT(info["ghost"]["poses"].get<int>(), 1000);

    auto second = RunRutmark(run, "", testsupport::Errors::Apart);
    ASSERT_EQ(second.status, 0) << second.err;
    const auto two = LastJsonLine(second.out);
    const auto& ghost = two["ghost"];
    ASSERT_TRUE(ghost.is_object()) << second.out;
    EXPECT_EQ(ghost["raced"], true);
    EXPECT_EQ(ghost["poses"], info["ghost"]["poses"]);
    EXPECT_GT(ghost["frames_compared"].get<int>(), 1000) << "followed all the way";
    EXPECT_LT(ghost["max_off_m"].get<double>(), 0.01) << "within a centimetre of its poses";
    // The first run had no ghost and the same command drives the same way again, so a push from
    // the ghost would show as a different time.
    EXPECT_EQ(two["time_used_s"], one["time_used_s"]) << "the car drives through the ghost";
    EXPECT_EQ(two["finished"], true);

    // A broken best run: raced without a ghost, said so, and put aside by the next finish.
    std::ofstream(best, std::ios::trunc) << "not a replay";
    auto third = RunRutmark(run, "", testsupport::Errors::Apart);
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.err.find("ghost: the best run is left out: " + best + ": not a replay file"), std::string::npos)
        << third.err;
    EXPECT_EQ(LastJsonLine(third.out)["finished"], true);
    EXPECT_TRUE(std::filesystem::exists(best + ".broken"));
    // The name holds a readable replay again: the third run's finish took the place of the file
    // moved to .broken.
    EXPECT_EQ(LastJsonLine(RunRutmark("replay info " + Q(best)).out)["ghost"]["mode"], "HILLCLIMBING");
}

}  // namespace
