/*
 * Checks how numbers become text, by pattern and in the general form. Integers, floats and doubles
 * go through separate overloads, since the type decides how many digits are trusted before
 * rounding. The separators are one setting shared by the whole process, so the test that changes
 * them puts the defaults back.
 */
#include <gtest/gtest.h>

#include "engine/ui/NumberFormat.h"

using engine::NumberFormat;

struct FormatCase {
    double value;
    bool isFloat;
    const char* pattern;
    const char* expected;
};

// The game's own examples, and the edges around them.
TEST(NumberFormat, PatternsTheGameShows) {
    // A # shows a digit only where the number has one, so 0 with "###,###" gives an empty text; a
    // 0 in the pattern fills the place, so 7 with "00" gives "07". Places before the point are a
    // minimum and never cut digits: 1234 with "000" stays "1234".
    const FormatCase cases[] = {
        // prices and coins
        {1000, false, "###,###", "1,000"},
        {50000, false, "###,###", "50,000"},
        {0, false, "###,###", ""},
        {999, false, "###,###", "999"},
        {1234567, false, "###,###", "1,234,567"},
        {-1500, false, "###,###", "-1,500"},
        {5000, false, "###,###", "5,000"},
        // progress with one decimal
        {0.9, true, "0.0", "0.9"},
        {1, true, "0.0", "1.0"},
        {0.95, true, "0.0", "1.0"},
        {0.25, true, "0.0", "0.3"},  // halves go away from zero
        {0.04, true, "0.0", "0.0"},
        {10.0, true, "0.0", "10.0"},
        // slider values
        {0.75, true, "0.00", "0.75"},
        {0.5, true, "0.00", "0.50"},
        {1, true, "0.00", "1.00"},
        {0.2, true, "0.00", "0.20"},
        // two and three digits
        {1, false, "00", "01"},
        {12, false, "00", "12"},
        {7, false, "00", "07"},
        {98.01, true, "00", "98"},
        {0, true, "00", "00"},
        {7.4, true, "000", "007"},
        {99.6, true, "000", "100"},
        {123.45, true, "000", "123"},
        {1234, false, "000", "1234"},
        // marker distances and fuel
        {26, true, "##0.0", "26.0"},
        {125.5, true, "##0.0", "125.5"},
        {0.04, true, "##0.0", "0.0"},
        {5.25, true, "00.0", "05.3"},
        {45, true, "00.0", "45.0"},
    };
    for (const FormatCase& c : cases) {
        // The cast picks the overload under test. As a float, 0.95 is slightly below 0.95 and
        // still has to give "1.0", so rounding works on the float's short decimal form and not on
        // its exact binary value.
        std::string got = c.isFloat ? NumberFormat::Format(float(c.value), c.pattern)
                                    : NumberFormat::Format(std::int64_t(c.value), c.pattern);
        EXPECT_EQ(got, c.expected) << c.value << " with \"" << c.pattern << "\"";
    }
}

TEST(NumberFormat, DoublesUseFifteenDigitsAndLiteralsStay) {
    EXPECT_EQ(NumberFormat::Format(0.35, "0.0"), "0.4");  // 0.35 is 0.34999... in binary
    // A half goes away from zero here as well; rounding to the even digit would give "2".
    EXPECT_EQ(NumberFormat::Format(2.5, "0"), "3");
    EXPECT_EQ(NumberFormat::Format(125.46, "##0.0m"), "125.5m");
    // The closing comma divides by 1000, making 1500, and the inner one groups that into "1,500".
    EXPECT_EQ(NumberFormat::Format(1500000.0, "#,##0,"), "1,500");  // a comma before the end divides
}

TEST(NumberFormat, TheCultureGivesTheSeparators) {
    // The group separator comes first and the decimal one second.
    NumberFormat::SetCulture({".", ",", "-"});
    EXPECT_EQ(NumberFormat::Format(50000, "###,###"), "50.000");
    EXPECT_EQ(NumberFormat::Format(0.75f, "0.00"), "0,75");
    // Without this reset, a later test would get "1.000" for 1000.
    NumberFormat::SetCulture({});
    EXPECT_EQ(NumberFormat::Format(50000, "###,###"), "50,000");
}

TEST(NumberFormat, GeneralFormIsTheShortestThatReadsBack) {
    EXPECT_EQ(NumberFormat::General(24.0f), "24");
    EXPECT_EQ(NumberFormat::General(184.0f), "184");
    EXPECT_EQ(NumberFormat::General(0.1f), "0.1");
    // The float nearest to 99.9 is not exactly 99.9, but "99.9" is enough to read the same float
    // back.
    EXPECT_EQ(NumberFormat::General(99.9f), "99.9");
    EXPECT_EQ(NumberFormat::General(-1.5f), "-1.5");
    EXPECT_EQ(NumberFormat::General(0.0f), "0");
    EXPECT_EQ(NumberFormat::General(1e-5f), "1E-05");
    EXPECT_EQ(NumberFormat::General(12345678.0f), "12345678");
    EXPECT_EQ(NumberFormat::General(1e9f), "1E+09");
    EXPECT_EQ(NumberFormat::General(1e15), "1E+15");
    EXPECT_EQ(NumberFormat::General(123456789012345.0), "123456789012345");
}
