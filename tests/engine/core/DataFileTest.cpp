// The data reader: every fault names the file, the value's path and what was expected.
#include "engine/core/DataFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/TempDir.h"

namespace {

using engine::DataError;
using engine::DataFile;
using engine::DataValue;

// Both the reading test and the fault table use this text, so changing a value here also changes
// the messages expected below.
const char* kText = R"({
  "cars": {"Niva": {"engine": {"maxPower": 58, "name": "VAZ"}, "gears": [3.6, 2.1, 1.4], "on": true,
                    "colour": [0.5, 0.25, 1], "press": [255, 170, 40, 255], "kind": "MAP"}},
  "empty": ""
})";

// Parses the text afresh and hands its root to the read, then returns the message of the DataError
// it throws. A read that throws nothing leaves no message to match, so its case fails.
std::string Fault(const std::function<void(const DataValue&)>& read) {
    const DataFile file = DataFile::Parse(kText, "cars.json");
    try {
        read(file.root());
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(DataFile, ReadsValuesWhereTheyAre) {
    const DataFile file = DataFile::Parse(kText, "cars.json");
    // Each step down adds its key to the path, which is how a later fault can say where the value
    // stands.
    const DataValue niva = file.root().Object("cars").Object("Niva");
    EXPECT_EQ(niva.path(), "cars.Niva");
    EXPECT_FLOAT_EQ(niva.Object("engine").Number("maxPower", 10, 2000), 58);
    // There is no torque in the text, so the fallback given as the last argument is returned.
    EXPECT_FLOAT_EQ(niva.Object("engine").Number("torque", 10, 2000, 120), 120);
    EXPECT_EQ(niva.Object("engine").Text("name"), "VAZ");
    // The two arguments bound the length of the list, not the values in it.
    auto gears = niva.Get("gears").Items(1, 10);
    ASSERT_EQ(gears.size(), 3u);
    EXPECT_EQ(gears[2].path(), "cars.Niva.gears[2]");
    EXPECT_FLOAT_EQ(gears[2].AsNumber(0, 10), 1.4f);
    EXPECT_TRUE(niva.Flag("on", false));
    // A missing flag gives the fallback; the line above shows that a stored value wins over it.
    EXPECT_FALSE(niva.Flag("off", false));
    EXPECT_FLOAT_EQ(niva.Get("colour").AsRgb().g, 0.25f);
    EXPECT_EQ(niva.Get("press").AsColor32().g, 170);
    // The result is the position in the list of choices, counted from 0, so MAP gives 1.
    EXPECT_EQ(niva.Choice("kind", {"ARCADE", "MAP"}), 1u);
    EXPECT_EQ(file.root().Text("empty", "x"), "");
    // A figure written as its bound is within it.
    EXPECT_FLOAT_EQ(gears[1].AsNumber(2.1f, 2.1f), 2.1f);
}

TEST(DataFile, AFaultNamesTheFileThePathAndWhatWasExpected) {
    // The read is expected to throw, and `says` is how its message must begin.
    struct Case {
        const char* name;
        std::function<void(const DataValue&)> read;
        const char* says;
    };
    // A fallback covers only a missing value: TextForNumber passes 3 and still faults, because the
    // value is there with the wrong type. List positions in paths count from 0, so the second gear
    // is gears[1].
    const Case cases[] = {
        {"OutOfRange",
         [](auto& r) { r.Object("cars").Object("Niva").Object("engine").Number("maxPower", 60, 2000); },
         "cars.json: cars.Niva.engine.maxPower: expected a number 60 .. 2000, found 58"},
        {"Missing",
         [](auto& r) { r.Object("cars").Object("Niva").Object("engine").Number("maxTorque", 1, 9); },
         "cars.json: cars.Niva.engine.maxTorque: missing, expected a number 1 .. 9"},
        {"TextForNumber",
         [](auto& r) { r.Object("cars").Object("Niva").Object("engine").Number("name", 1, 9, 3); },
         "cars.json: cars.Niva.engine.name: expected a number 1 .. 9, found \"VAZ\""},
        {"ItemOfList",
         [](auto& r) { r.Object("cars").Object("Niva").Get("gears").Items()[1].AsNumber(3, 9); },
         "cars.json: cars.Niva.gears[1]: expected a number 3 .. 9, found 2.1"},
        {"ShortList", [](auto& r) { r.Object("cars").Object("Niva").Get("gears").Items(4, 10); },
         "cars.json: cars.Niva.gears: expected a list of 4 to 10, found [3.6,2.1,1.4]"},
        {"NotAnObject", [](auto& r) { r.Object("cars").Object("Niva").Object("gears"); },
         "cars.json: cars.Niva.gears: expected an object, found [3.6,2.1,1.4]"},
        {"EmptyText", [](auto& r) { r.Text("empty"); },
         "cars.json: empty: expected a text that is not empty"},
        {"Choice",
         [](auto& r) {
             // MAP is the tail of DEFORM_MAP, so this also shows that a choice has to match as a
             // whole.
             r.Object("cars").Object("Niva").Choice("kind", {"ARCADE", "DEFORM_MAP"});
         },
         "cars.json: cars.Niva.kind: expected ARCADE or DEFORM_MAP, found \"MAP\""},
        {"Fraction", [](auto& r) { r.Object("cars").Object("Niva").Get("gears").Items()[0].AsInteger(0, 9); },
         "cars.json: cars.Niva.gears[0]: expected a whole number 0 .. 9, found 3.6"},
        {"Colour", [](auto& r) { r.Object("cars").Object("Niva").Get("gears").AsRgba(); },
         "cars.json: cars.Niva.gears: expected [r, g, b, a] of numbers 0 .. 1"},
        {"Own", [](auto& r) { r.Object("cars").Fail("has no car that fits"); },
         "cars.json: cars: has no car that fits"},
    };
    // Only the opening of the message is compared, up to the length of `says`, so a case may leave
    // out the ending, as Colour does with the value found.
    for (const Case& c : cases)
        EXPECT_EQ(Fault(c.read).substr(0, std::string(c.says).size()), c.says) << c.name;
}

TEST(DataFile, ABrokenOrMissingFileIsOneLine) {
    // One list serves all three calls: each failing call returns false and appends its message, so
    // the order of the calls is the order expected below.
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::CollectDataErrors(errors, [] { DataFile::Parse("{not json", "x.json"); }));
    // This is valid JSON, but its root is a list, so it gets the same message as the text that
    // cannot be parsed.
    EXPECT_FALSE(engine::CollectDataErrors(errors, [] { DataFile::Parse("[1, 2]", "x.json"); }));
    EXPECT_FALSE(engine::CollectDataErrors(errors, [] { DataFile::Read("/no/such/file.json"); }));
    EXPECT_EQ(errors, (std::vector<std::string>{"x.json: not a JSON object", "x.json: not a JSON object",
                                                "/no/such/file.json: cannot be read"}));
    testsupport::TempDir dir;
    const std::string path = dir.File("ok.json");
    { std::ofstream(path) << R"({"a": 1})"; }
    // The stream that wrote the file is a temporary, closed at the end of its statement, so the
    // content is written out before this read.
    EXPECT_EQ(DataFile::Read(path).root().Integer("a", 0, 2), 1);
    // The file's name is the path as it was given, the same form that opens the message for a file
    // that cannot be read.
    EXPECT_EQ(DataFile::Read(path).name(), path);
}

}  // namespace
