#pragma once
// Number texts the way the game's labels show them: custom patterns of '0' (a digit that is always
// written), '#' (a digit written only when significant), '.' (the decimal point) and ',' (digit
// grouping when it sits between digit marks, a division by 1000 when it sits right before the
// point or the end). Other characters before the first and after the last digit mark are copied.
// Rounding is half away from zero on the number's decimal digits (7 significant digits for floats,
// 15 for doubles, as the game's platform does), so 0.25 with "0.0" is "0.3".
//
//   "###,###"  1000 -> "1,000", 0 -> ""        "0.0"   0.9 -> "0.9"       "0.00"  0.5 -> "0.50"
//   "00"       7 -> "07"                        "000"   7.4 -> "007"       "##0.0" 26 -> "26.0"
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct NumberCulture {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    std::string negativeSign = "-";
};

class NumberFormat {
public:
    static std::string Format(double value, std::string_view pattern);
    static std::string Format(float value, std::string_view pattern);
    static std::string Format(std::int64_t value, std::string_view pattern);
    static std::string Format(int value, std::string_view pattern) { return Format(std::int64_t(value), pattern); }

    // The shortest text that reads back to the same number ("1.5", "0.1", "184"), as the platform's
    // plain ToString gives: scientific ("1E+09", "1E-05") past 9 integer digits for floats, 15 for
    // doubles, and below 0.0001.
    static std::string General(float value);
    static std::string General(double value);

    // The culture used for separators; the game's default culture groups with "," and uses ".".
    static const NumberCulture& culture();
    static void SetCulture(NumberCulture c);
};

}  // namespace engine
