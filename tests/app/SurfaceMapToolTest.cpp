// rutmark surfacemap: a map's file built from its areas answers queries; broken files answer the
// default surface with the error; bad arguments exit 2.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunRutmark;

// Parses from the last opening brace to the end of the output, so lines before it don't matter.
// The object must be flat: with a nested one the search would land on the inner brace and the
// parse would throw on what is left over. Output without any brace makes substr throw.
nlohmann::json LastLine(const std::string& out) {
    std::string line = out.substr(out.rfind('{'));
    return nlohmann::json::parse(line);
}

TEST(SurfaceMapTool, BuildsAMapsFileThatQueriesAnswerFrom) {
    testsupport::TempDir dir;
    std::string file = dir.File("Map_02.bytes");
    auto built = RunRutmark("surfacemap build --map Map_02 " + file);
    ASSERT_EQ(built.status, 0) << built.out;
    auto summary = LastLine(built.out);
    EXPECT_EQ(summary["map"], "Map_02");
    EXPECT_GT(summary["triangles"].get<int>(), 100);
    EXPECT_EQ(summary["bytes"].get<std::size_t>(), std::filesystem::file_size(file));

    // The point is one string that lands in the command as two arguments, x and then the other
    // coordinate. The label is checked apart from the surface because they can differ: CUSTOM01
    // reads as WATER.
    struct Case {
        const char* at;
        const char* surface;
        int type;
        const char* label;
    } cases[] = {
        {"473 535", "TARMAC", 0, "TARMAC"},       // the tarmac sheet
        {"428.7 512", "CUSTOM01", 100, "WATER"},  // mid-river beside the start
        {"443.7 512", "GRAVEL", 2, "GRAVEL"},     // its bank
        {"495 600", "MUD", 4, "MUD"},             // a mud field
        {"470 512", "GRASS", 7, "GRASS"},         // the start
        {"-5 -5", "DIRT", 3, "DIRT"},             // off the map
    };
    for (const Case& c : cases) {
        auto q = RunRutmark("surfacemap query " + file + " " + c.at);
        // A failed query ends the test here, since its output may have no JSON to parse.
        ASSERT_EQ(q.status, 0) << q.out;
        auto j = LastLine(q.out);
        EXPECT_EQ(j["surface"], c.surface) << c.at;
        EXPECT_EQ(j["type"], c.type) << c.at;
        EXPECT_EQ(j["label"], c.label) << c.at;
    }
}

TEST(SurfaceMapTool, ABrokenFileAnswersTheDefaultAndSaysWhy) {
    testsupport::TempDir dir;
    std::string file = dir.File("cut.bytes");
    ASSERT_EQ(RunRutmark("surfacemap build --map Tamsel_Style " + file).status, 0);
    // Cuts the tail off a good file. resize_file would pad a shorter file with zeros instead, so
    // the built map has to be longer than 200 bytes.
    std::filesystem::resize_file(file, 200);
    auto q = RunRutmark("surfacemap query " + file + " 256 256");
    // A damaged file gives 1, while a file that doesn't exist counts as a bad argument and gives
    // 2, as the next test checks.
    EXPECT_EQ(q.status, 1);
    EXPECT_NE(q.out.find("byte "), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("every point reads as DIRT"), std::string::npos) << q.out;
    // The answer is still printed despite the error, and it must come last in the output for
    // LastLine to read it.
    EXPECT_EQ(LastLine(q.out)["surface"], "DIRT");
}

TEST(SurfaceMapTool, BadArgumentsExitTwo) {
    testsupport::TempDir dir;
    // In turn: no subcommand, an unknown map, no --map, a file that isn't there, and a coordinate
    // that isn't a number.
    for (const std::string& args : std::vector<std::string>{
             "surfacemap", "surfacemap build --map Nowhere " + dir.File("x"),
             "surfacemap build " + dir.File("x"), "surfacemap query " + dir.File("missing") + " 1 2",
             "surfacemap query f x 2"}) {
        auto r = RunRutmark(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("rutmark surfacemap: "), std::string::npos) << args;
    }
}

}  // namespace
