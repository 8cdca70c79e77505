// The save and prefs tools as a user runs them: the real executable, its output and exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

using Outcome = testsupport::GameRun;

// Reads in binary mode, so the comparison sees the file's exact bytes with no line-end
// translation.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SaveToolTest : public ::testing::Test {
  protected:
    // The arguments are quoted for the shell, so JSON with spaces and quotes arrives as one word.
    // Standard error is captured apart from the output, because the tests check both.
    static Outcome Rutmark(const std::vector<std::string>& args) {
        return testsupport::RunRutmark(testsupport::ShellWords(args), "", testsupport::Errors::Apart);
    }
    // Takes the arguments by value so that it can extend them: {"get", "k"} becomes prefs get k
    // --data-dir with this test's own directory.
    Outcome Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.insert(args.end(), {"--data-dir", dir.File("data")});
        return Rutmark(args);
    }
    // Counts newlines, so a last line without one does not count. A result of 1 therefore also
    // means that the line was ended properly.
    static size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

    // GoogleTest constructs a new fixture for each test, so each one begins without a store.
    testsupport::TempDir dir;
};

// Uses a negative zero and a null string, two values that a careless conversion would turn into
// 0.0 and "".
TEST_F(SaveToolTest, EncodeThenDecode) {
    Outcome e =
        Rutmark({"save", "encode", "MyLevel", R"({"CurrentLevel":12,"UpValue":-0.0,"LastUpGuidID":null})"});
    ASSERT_EQ(e.status, 0) << e.err;
    ASSERT_EQ(Lines(e.out), 1u);
    // Drops the newline that ends the output, so that only the Base64 text is passed on as an
    // argument.
    std::string text = e.out.substr(0, e.out.size() - 1);
    Outcome d = Rutmark({"save", "decode", text});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, "{\"record\":\"MyLevel\",\"CurrentLevel\":12,\"UpValue\":-0.0,\"LastUpGuidID\":null}\n");

    // The decoded JSON is accepted back as the fields.
    Outcome again = Rutmark({"save", "encode", "MyLevel", d.out});
    // The decoded line went in whole, with its "record" member and its newline, and must give the
    // identical stream.
    EXPECT_EQ(again.out, e.out);

    // JSON has no number for NaN, so it is given and printed as a string.
    std::string setting = Rutmark({"save", "encode", "GameSetting", R"({"sfxSound":"NaN"})"}).out;
    setting.pop_back();
    Outcome s = Rutmark({"save", "decode", setting});
    EXPECT_NE(s.out.find(R"("sfxSound":"NaN","carSound":0.5)"), std::string::npos) << s.out;
}

TEST_F(SaveToolTest, UnreadableInputIsOneLineOnStderrAndStatusTwo) {
    std::string good = Rutmark({"save", "encode", "FuelStorage", "{}"}).out;
    good.pop_back();
    // Each case fails at a different stage: Base64, stream, record type, JSON, field type or
    // command. Cutting 8 characters removes two whole Base64 groups, so the text still decodes and
    // it is the stream that ends too early.
    const std::vector<std::vector<std::string>> cases = {
        {"save", "decode", "not base64"},
        {"save", "decode", good.substr(0, good.size() - 8)},
        {"save", "decode", "AAEAAAD/////AQAAAAAAAAAGAQAAAAN4eXoL"},  // a plain string, not a record
        {"save", "encode", "NoSuchRecord", "{}"},
        {"save", "encode", "FuelStorage", "{not json"},
        {"save", "encode", "FuelStorage", R"({"Fuel":"full"})"},
        {"save", "frobnicate"},
    };
    for (const auto& c : cases) {
        Outcome r = Rutmark(c);
        EXPECT_EQ(r.status, 2) << c.back();
        // Nothing may reach standard output on failure, so whoever captures it never mistakes an
        // error for a result.
        EXPECT_EQ(r.out, "") << c.back();
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
}

TEST_F(SaveToolTest, PrefsSetGetDump) {
    // Reading must not create anything: the dump is empty and the file is still absent afterwards.
    EXPECT_EQ(Prefs({"dump"}).out, "");  // no store yet, and none made
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/prefs.sqlite")));
    EXPECT_EQ(Prefs({"set-int", "SESSIONCOUNTER", "-7"}).status, 0);
    EXPECT_EQ(Prefs({"set-float", "FF48H84v2", "0.6"}).status, 0);
    // The sign of zero must survive the command line, the store and the dump, where it appears as
    // -0.0.
    EXPECT_EQ(Prefs({"set-float", "neg", "-0"}).status, 0);
    EXPECT_EQ(Prefs({"set-string", "LCDv2", "TR \"ü\""}).status, 0);
    Outcome dump = Prefs({"dump"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // Entries come out sorted by key and not in the order they were set. Uppercase sorts before
    // lowercase, so "neg" is last. The float prints as 0.6, without the extra digits of its binary
    // value.
    EXPECT_EQ(dump.out,
              "{\"key\":\"FF48H84v2\",\"type\":\"float\",\"value\":0.6}\n"
              "{\"key\":\"LCDv2\",\"type\":\"string\",\"value\":\"TR \\\"ü\\\"\"}\n"
              "{\"key\":\"SESSIONCOUNTER\",\"type\":\"int\",\"value\":-7}\n"
              "{\"key\":\"neg\",\"type\":\"float\",\"value\":-0.0}\n");
    Outcome get = Prefs({"get", "SESSIONCOUNTER"});
    EXPECT_EQ(get.out, "{\"key\":\"SESSIONCOUNTER\",\"type\":\"int\",\"value\":-7}\n");
    Outcome missing = Prefs({"get", "nothing"});
    // Status 1 means that the key is absent, as distinct from 2 for input that cannot be used.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");

    // 2147483648 is one above the int32 range and 1e39 is above the largest float. The smallest
    // float of full precision is about 1.18e-38, so 1e-40 is refused rather than stored inexactly.
    // Empty keys, a missing value and an unknown command are refused as well.
    for (auto bad : std::vector<std::vector<std::string>>{{"set-int", "k", "2147483648"},
                                                          {"set-int", "k", "12abc"},
                                                          {"set-float", "k", "1e39"},
                                                          {"set-float", "k", "fast"},
                                                          {"set-float", "k", "1e-50"},  // would be 0
                                                          {"set-float", "k", "1e-40"},  // below full precision
                                                          {"set-float", "", "1"},
                                                          {"set-string", "", "x"},
                                                          {"get", ""},
                                                          {"set-int", "k"},
                                                          {"frob"}}) {
        Outcome r = Prefs(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
    // The four entries from before are still the only ones, so no refused command stored its key.
    EXPECT_EQ(Lines(Prefs({"dump"}).out), 4u);
}

TEST_F(SaveToolTest, AStoreThatIsNotADatabaseIsRefusedAndKept) {
    std::filesystem::create_directories(dir.File("data"));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool runs.
    std::ofstream(dir.File("data/prefs.sqlite")) << "my notes, not a database";
    // One command that reads and one that writes, since either could damage the file by trying to
    // open or set up a database in it.
    for (auto args : std::vector<std::vector<std::string>>{{"dump"}, {"set-int", "k", "1"}}) {
        Outcome r = Prefs(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("not an SQLite database"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Slurp(dir.File("data/prefs.sqlite")), "my notes, not a database");
}

TEST_F(SaveToolTest, ShowDecodesTheRecordUnderAKey) {
    std::string text =
        Rutmark({"save", "encode", "CarPurchaseList", R"({"purchaseKeyList":["Lada_Niva_1990"]})"}).out;
    text.pop_back();
    ASSERT_EQ(Prefs({"set-string", "PURCHASECARLIST", text}).status, 0);
    Outcome show = Rutmark({"save", "show", "PURCHASECARLIST", "--data-dir", dir.File("data")});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "{\"record\":\"CarPurchaseList\",\"purchaseKeyList\":[\"Lada_Niva_1990\"]}\n");
    // Nothing is stored under this key yet, so the status is 1. Once text that is no record is
    // stored there, the same command gives 2.
    EXPECT_EQ(Rutmark({"save", "show", "MCASE", "--data-dir", dir.File("data")}).status, 1);
    ASSERT_EQ(Prefs({"set-string", "MCASE", "garbage"}).status, 0);
    Outcome bad = Rutmark({"save", "show", "MCASE", "--data-dir", dir.File("data")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Lines(bad.err), 1u);
}

TEST_F(SaveToolTest, SetStoresARecordUnderAKeyAndABadOneNothing) {
    // Neither directory of this path exists yet, so the first set has to create both as well as
    // the store.
    std::string data = dir.File("fresh/data");  // made on first use
    Outcome set = Rutmark({"save", "set", "MCASE", "MoneyCase", R"({"Coin":1000})", "--data-dir", data});
    ASSERT_EQ(set.status, 0) << set.err;
    Outcome show = Rutmark({"save", "show", "MCASE", "--data-dir", data});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "{\"record\":\"MoneyCase\",\"Coin\":1000}\n");
    // What encode prints is what set stores.
    std::string text = Rutmark({"save", "encode", "MoneyCase", R"({"Coin":1000})"}).out;
    text.pop_back();
    Outcome get = Rutmark({"prefs", "get", "MCASE", "--data-dir", data});
    // get wraps the stored text in a JSON object, so the Base64 is searched for inside the line
    // rather than compared with all of it.
    EXPECT_NE(get.out.find(text), std::string::npos) << get.out;

    // All four aim at the key that already holds a good record: a wrong field type, an unknown
    // record, broken JSON and no JSON at all.
    for (auto args : std::vector<std::vector<std::string>>{
             {"save", "set", "MCASE", "MoneyCase", R"({"Coin":"lots"})", "--data-dir", data},
             {"save", "set", "MCASE", "NoSuchRecord", "{}", "--data-dir", data},
             {"save", "set", "MCASE", "MoneyCase", "{not json", "--data-dir", data},
             {"save", "set", "MCASE", "MoneyCase", "--data-dir", data}}) {
        Outcome r = Rutmark(args);
        EXPECT_EQ(r.status, 2) << args[4];
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
    // The record with 1000 coins is still there, so the input is checked before anything is
    // overwritten.
    EXPECT_EQ(Rutmark({"save", "show", "MCASE", "--data-dir", data}).out, show.out);
}

TEST_F(SaveToolTest, BenchPrintsOneLinePerRecord) {
    // A small iteration count keeps the test short, since the timing itself is not judged.
    Outcome r = Rutmark({"save", "bench", "--iterations", "20"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> names;
    // Each output line is a complete JSON object of its own, so lines are parsed one at a time and
    // a stray message would make the parser throw.
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line);
        names.push_back(j.at("record"));
        // Only a positive time is required, because the actual figure depends on the machine.
        EXPECT_GT(j.at("us_per_roundtrip").get<double>(), 0.0);
    }
    // The count and the two ends of the list are pinned, so adding or reordering records requires
    // a change here.
    EXPECT_EQ(names.size(), 15u);
    EXPECT_EQ(names.front(), "PartsData");
    EXPECT_EQ(names.back(), "KitPartData");
}

}  // namespace
