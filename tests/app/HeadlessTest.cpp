// The headless game as a user runs it: the real executable, its transcript, summary and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunGame.h"

namespace {

using Outcome = testsupport::GameRun;

Outcome Rutmark(const std::string& args) { return testsupport::RunRutmark(args); }

// Trailing newlines are skipped first, then the text after the newline before them is taken. For
// "a\nb\n" end is 2 and start is 1, so one character from index 2, "b", comes back. Without an
// earlier newline the line starts at 0; an empty string gives an empty one, as npos + 1 wraps to a
// length of 0.
std::string LastLine(const std::string& s) {
    auto end = s.find_last_not_of('\n');
    auto start = s.rfind('\n', end);
    return s.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class HeadlessTest : public ::testing::Test {
protected:
    // Process id and test name together keep tests that run side by side in separate folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rutmark-headless-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    HeadlessTest() { std::filesystem::create_directories(dir); }
    ~HeadlessTest() override { std::filesystem::remove_all(dir); }
    std::string Data() const { return "--data-dir " + dir.string(); }
    // Writes the same s.txt each time, so a second call replaces the first scenario and must come
    // after the run that uses it. The temporary stream closes at the end of its statement, so the
    // text is written out before the path is returned.
    std::string Scenario(const std::string& text) const {
        auto p = dir / "s.txt";
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(HeadlessTest, RunsTheGameLoopAndEndsWithTheSummary) {
    Outcome r = Rutmark("--headless --scene Sandbox --seconds 3 " + Data());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene Sandbox"), std::string::npos);
    EXPECT_NE(r.out.find("tick 2"), std::string::npos);
    auto j = nlohmann::json::parse(LastLine(r.out));
    EXPECT_NEAR(j["game_seconds"].get<double>(), 3.0, 1e-6);
    // 3 s at 60 frames per second is 180 frames; at 50 fixed steps per second it is 150 steps.
    EXPECT_EQ(j["frames"].get<int>(), 180);
    EXPECT_EQ(j["fixed_steps"].get<int>(), 150);
    EXPECT_EQ(j["scene"], "Sandbox");
    EXPECT_LT(j["wall_seconds"].get<double>(), 3.0);  // faster than real time
    // rfind with position 0 matches only at the start: the raw line must open with this key, which
    // the parsed object cannot show.
    EXPECT_EQ(LastLine(r.out).rfind("{\"game_seconds\":", 0), 0u);
}

TEST_F(HeadlessTest, SameSeedSameTranscript) {
    Outcome a = Rutmark("--headless --scene Sandbox --seconds 2 --seed 7 " + Data());
    Outcome b = Rutmark("--headless --scene Sandbox --seconds 2 --seed 7 " + Data());
    // wall_seconds is real time and differs between runs, so the text is cut at its last mention
    // and only what comes before is compared.
    auto strip = [](std::string s) { return s.substr(0, s.rfind("\"wall_seconds\"")); };
    EXPECT_EQ(strip(a.out), strip(b.out));
}

TEST_F(HeadlessTest, ScenarioChecksPassOrNameTheFailedLine) {
    // +1 counts from the line before: 0.5 + 1 is 1.5, just ahead of the 1.6 that follows, so the
    // times keep rising.
    Outcome ok = Rutmark("--headless --scene Sandbox " + Data() + " --scenario " +
                     Scenario("0.5 expect scene Sandbox\n+1 expect log \"tick 1\"\n1.6 expect active Marker\n"
                              "1.6 mark Marker\n2 expect moved Marker 0\n2 expect missing Nothing\n"));
    EXPECT_EQ(ok.status, 0) << ok.out;
    Outcome bad = Rutmark("--headless --scene Sandbox " + Data() + " --scenario " +
                      Scenario("# a comment\n0.5 expect scene Sandbox\n1 expect log \"tick 9\"\n"));
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find("s.txt:3: check failed: 1 expect log \"tick 9\""), std::string::npos) << bad.out;
}

TEST_F(HeadlessTest, ASceneWithABrokenLayoutDoesNotOpenAndTheGameStaysOnTheLoaderPage) {
    // The game's content with one fault in the lobby's layout.
    const std::filesystem::path content = dir / "content";
    // A copy, so the fault is not written into the source tree.
    std::filesystem::copy(std::string(RUTMARK_SOURCE_DIR) + "/content", content,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path lobby = content / "ui" / "lobby.json";
    std::string text;
    {
        // The inner scope closes the reader before the same file is opened for writing.
        std::ifstream in(lobby);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string good = R"("name": "Backdrop", "kind": "box")";
    // If the lobby's text changes, the test stops here instead of calling replace with npos, which
    // throws.
    ASSERT_NE(text.find(good), std::string::npos);
    text.replace(text.find(good), good.size(), R"("name": "Backdrop", "kind": "knob")");
    std::ofstream(lobby) << text;

    // The lobby tap comes at 2.5 s and the checks at 9 s, leaving 6.5 s in which the scene could
    // have opened; the run lasts to 9.5 s so that both checks are reached.
    Outcome r = testsupport::RunRutmark("--headless --scene Main --scenario " +
                                            Scenario("2.5 tap \"UI Root/RightBar/Lobby\"\n"
                                                     "9 expect scene LoaderPage\n"
                                                     "9 expect inactive \"UI Root/Loading/Continue\"\n") +
                                            " --seconds 9.5 " + Data(),
                                        "RUTMARK_CONTENT=" + content.string());
    // A scene that cannot open is reported but does not fail the run; 0 also says both checks
    // held.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(
        r.out.find("Scene 'BattleLoby' couldn't be loaded: " + lobby.string() +
                   ": Lobby/Backdrop: kind: expected empty, panel, box, label, button, bar, slider, texture, "
                   "grid or scroll, found \"knob\""),
        std::string::npos)
        << r.out;
}

TEST_F(HeadlessTest, UnreadableInputIsAnErrorWithExitTwo) {
    struct Case {
        std::string scenario;
        std::string message;
    } cases[] = {
        {"1 jump\n", "s.txt:1: unknown command 'jump'"},
        {"1 key down\n", "s.txt:1: expected: key down|up <KeyCode>"},
        {"\n\n2 key down NoSuchKey\n", "s.txt:3: unknown key 'NoSuchKey'"},
        {"2 quit\n1 quit\n", "s.txt:2: times must not go backwards"},
        {"soon quit\n", "s.txt:1: a line starts with its time in seconds"},
        {"1 tap \"UI Root/Button\n", "s.txt:1: unclosed quote"},
    };
    for (auto& c : cases) {
        Outcome r = Rutmark("--headless " + Data() + " --scenario " + Scenario(c.scenario));
        EXPECT_EQ(r.status, 2) << c.scenario;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    EXPECT_EQ(Rutmark("--headless --scene NoSuchScene " + Data()).status, 2);
    EXPECT_EQ(Rutmark("--headless --seconds -1 " + Data()).status, 2);
    EXPECT_EQ(Rutmark("--headless --scenario /nonexistent/file " + Data()).status, 2);
}

TEST_F(HeadlessTest, NumbersTheGameCannotRunAreRefused) {
    // Each would have spun forever, run nothing, or been read as something else.
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--headless --fps inf", "--fps needs a number of frames per second, 1 to 1000"},
        {"--headless --fps nan", "--fps needs"},
        {"--headless --fps 0.001", "--fps needs"},
        {"--headless --seconds inf", "--seconds needs a number of seconds, 0 to 86400"},
        {"--headless --seconds 1e30", "--seconds needs"},
        {"--headless --seconds nan", "--seconds needs"},
        {"--headless --seconds 5s", "--seconds needs"},
        {"--headless --seed 4294967296", "--seed needs a whole number, 0 to 4294967295"},
        {"--headless --seed -1", "--seed needs"},
        {"--headless --seed 1.5", "--seed needs"},
        {"--seed abc", "--seed needs a whole number"},
        {"--size 1x1junk", "--size needs WIDTHxHEIGHT (1 to 8192 each)"},
        {"--size 0x600", "--size needs"},
        {"--size 800x", "--size needs"},
        {"--screenshot shot.png --seconds inf", "--seconds needs"},
        {"--screenshot shot.png --seed 99999999999", "--seed needs"},
        {"--headless --scenario " + dir.string(), dir.string() + ": a folder, not a scenario file"},
    };
    // Some bounds are tried just past their edge: 4294967296 is one above the largest seed, and
    // the 0 in 0x600 is one below the smallest width. Text left over after a number, as in 5s or
    // 1x1junk, is refused as well.
    for (const Case& c : cases) {
        Outcome r = Rutmark(c.args + " " + Data());
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // The largest seed is a seed.
    EXPECT_EQ(Rutmark("--headless --scene Sandbox --seconds 0.1 --seed 4294967295 " + Data()).status, 0);
}

TEST_F(HeadlessTest, ScenarioNumbersMustFitWhatTheyDrive) {
    // 86000 + 1000 is 87000, above the 86400 limit, though neither number is on its own. 3e10 is
    // whole but larger than a 32-bit int can hold.
    struct Case {
        std::string line;
        std::string message;
    } cases[] = {
        {"1e300 quit\n", "s.txt:1: times go up to 86400 s (one day)"},
        {"86000 quit\n+1000 quit\n", "s.txt:2: times go up to 86400 s"},
        {"1 touch down 1e300 5 5\n", "s.txt:1: expected: touch down|move <id> <x> <y>"},
        {"1 touch up 1.5\n", "s.txt:1: expected: touch down|move"},
        {"1 mouse down -1\n", "s.txt:1: expected: mouse move"},
        {"1 expect pref int Coins 3e10\n", "s.txt:1: the value of an int preference must be a whole number"},
    };
    for (const Case& c : cases) {
        Outcome r = Rutmark("--headless " + Data() + " --scenario " + Scenario(c.line));
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

}  // namespace
