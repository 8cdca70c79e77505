/*
 * Turns numbers into text in two ways. Format reduces the value to decimal digits and an exponent,
 * parses the pattern, and lets Layout scale, round, pad, group and sign the digits. General takes
 * the shortest scientific form from to_chars and rewrites it as a plain or E-notation text. Both
 * read their separators and minus sign from one shared culture, and both send infinities and NaN
 * to Special before any digits are made.
 */
#include "engine/ui/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

NumberCulture& Culture() {
    static NumberCulture c;
    return c;
}

// A number as decimal digits: value = 0.D * 10^exp (digits without leading zeros; empty for zero).
struct Digits {
    // 1000 is held as "1" with exp 4, and 0.05 as "5" with exp -1; trailing zeros are dropped too.
    std::string d;
    int exp = 0;
    bool negative = false;
};

// Goes through decimal text so that later rounding sees decimal digits: 0.35f is slightly below
// 0.35 in binary, but at 7 digits it becomes "35", which "0.0" shows as 0.4.
Digits FromFloating(double v, int precision) {
    Digits out;
    out.negative = std::signbit(v) && v != 0;
    v = std::fabs(v);
    if (v == 0 || !std::isfinite(v)) return out;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    // "d.dddde+XX"
    std::string s(buf);
    std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') out.d += s[i];
    // printf puts one digit before the point while Digits puts none, hence the + 1: 2.5e-01
    // becomes "25" with exp 0.
    out.exp = std::atoi(s.c_str() + e + 1) + 1;
    while (!out.d.empty() && out.d.back() == '0') out.d.pop_back();
    return out;
}

Digits FromInteger(std::int64_t v) {
    Digits out;
    out.negative = v < 0;
    // Negating as unsigned keeps the lowest int64 value in range, where a signed negation would
    // overflow.
    std::uint64_t u = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    if (u == 0) return out;
    out.d = std::to_string(u);
    out.exp = int(out.d.size());
    while (!out.d.empty() && out.d.back() == '0') out.d.pop_back();
    return out;
}

// Keeps `keep` digits, rounding the rest half away from zero.
void RoundAt(Digits& n, int keep) {
    // The first dropped place lies above the leading digit and is zero, so the value rounds to
    // zero.
    if (keep < 0) {
        n.d.clear();
        return;
    }
    if (keep >= int(n.d.size())) return;
    // keep may be 0: 0.7 shown without decimals has only its first digit to judge by, and rounds
    // up to 1.
    bool up = n.d[std::size_t(keep)] >= '5';
    n.d.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && n.d[std::size_t(i)] == '9') n.d[std::size_t(i--)] = '0';
        // The carry ran off the front. 9.96 kept to two digits goes from "99" to "00", then "100"
        // with exp 2, which is 10.
        if (i < 0) {
            n.d.insert(n.d.begin(), '1');
            n.exp += 1;
        } else {
            n.d[std::size_t(i)] += 1;
        }
    }
    while (!n.d.empty() && n.d.back() == '0') n.d.pop_back();
}

struct Pattern {
    std::string prefix, suffix;
    int minInt = 0;
    int minFrac = 0, maxFrac = 0;
    bool grouping = false;
    int scale = 0;  // thousands divided away
};

Pattern Parse(std::string_view p) {
    Pattern out;
    auto isPlace = [](char c) { return c == '0' || c == '#'; };
    std::size_t first = p.find_first_of("0#.");
    if (first == std::string_view::npos) {
        out.prefix = std::string(p);
        return out;
    }
    // Commas count here but not in the search for first, so a trailing comma belongs to the number
    // while a leading one is copied as prefix.
    std::size_t last = p.find_last_of("0#.,");
    out.prefix = std::string(p.substr(0, first));
    out.suffix = std::string(p.substr(last + 1));
    std::string_view body = p.substr(first, last - first + 1);
    std::size_t dot = body.find('.');
    std::string_view ip = body.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);

    bool seenZero = false, seenPlace = false;
    int pendingCommas = 0;
    for (char c : ip) {
        if (isPlace(c)) {
            // A comma groups only with digit marks on both sides; "#,##0" sets grouping and a
            // minInt of 1.
            if (pendingCommas && seenPlace) out.grouping = true;
            pendingCommas = 0;
            seenPlace = true;
            if (c == '0') seenZero = true;
            // Every place from the first '0' onward is required, so "0#" needs two digits.
            if (seenZero) ++out.minInt;
        } else if (c == ',') {
            ++pendingCommas;
        }
    }
    out.scale = pendingCommas;  // commas right before the point (or the end)
    int count = 0;
    for (char c : fp) {
        if (!isPlace(c)) continue;
        ++count;
        // The last '0' decides: "0.0##" has minFrac 1 and maxFrac 3.
        if (c == '0') out.minFrac = count;
    }
    out.maxFrac = count;
    return out;
}

std::string Layout(Digits n, const Pattern& pat) {
    const NumberCulture& c = Culture();
    // Scaling must precede rounding: 1500000 with "0,," becomes 1.5 and then 2.
    n.exp -= 3 * pat.scale;
    RoundAt(n, n.exp + pat.maxFrac);
    std::string ip;
    // Places beyond the stored digits are zeros, so 1000, held as "1" with exp 4, is written out
    // in full.
    for (int i = 0; i < n.exp; ++i) ip += i < int(n.d.size()) ? n.d[std::size_t(i)] : '0';
    std::string fp;
    for (int i = 0; i < pat.maxFrac; ++i) {
        // A negative idx is a zero between the point and the first digit, as in 0.05.
        int idx = n.exp + i;
        fp += idx >= 0 && idx < int(n.d.size()) ? n.d[std::size_t(idx)] : '0';
    }
    while (int(fp.size()) > pat.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    while (int(ip.size()) < pat.minInt) ip.insert(ip.begin(), '0');
    // Grouping follows the padding, so padded zeros are grouped as well: 7 with "0,000" gives
    // "0,007".
    if (pat.grouping && ip.size() > 3) {
        std::string g;
        int k = 0;
        for (auto it = ip.rbegin(); it != ip.rend(); ++it, ++k) {
            if (k && k % 3 == 0) g.insert(0, c.groupSeparator);
            g.insert(g.begin(), *it);
        }
        ip = g;
    }
    std::string out;
    // Tested after rounding, so -0.04 with "0.0" reads "0.0" without a sign. The sign goes before
    // the prefix: -5 with "$0" is "-$5".
    if (n.negative && !n.d.empty()) out += c.negativeSign;
    out += pat.prefix + ip;
    if (!fp.empty()) out += c.decimalSeparator + fp;
    out += pat.suffix;
    return out;
}

// These texts ignore both the pattern and the culture.
std::string Special(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

std::string GeneralFrom(const char* sci, int precision) {
    // sci is the shortest scientific form "d.ddde+XX" or "de-XX".
    std::string s(sci);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    std::size_t e = s.find('e');
    std::string d;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d += s[i];
    int exp = std::atoi(s.c_str() + e + 1);
    // digPos counts the digits before the point: 3 for 184, 0 for 0.5, -3 for 0.0001.
    int digPos = exp + 1;
    std::string out = neg ? Culture().negativeSign : "";
    const std::string& dec = Culture().decimalSeparator;
    // For a float, 1e9 has digPos 10, above 9, and gives "1E+09"; 0.00001 has digPos -4 and gives
    // "1E-05".
    if (digPos > precision || digPos < -3) {
        out += d.substr(0, 1);
        if (d.size() > 1) out += dec + d.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + eb;
    }
    if (digPos <= 0) return out + "0" + dec + std::string(std::size_t(-digPos), '0') + d;
    // The shortest digits may end before the units place; zeros fill the gap, as in "2" with
    // digPos 3 for 200.
    if (int(d.size()) <= digPos) return out + d + std::string(std::size_t(digPos) - d.size(), '0');
    return out + d.substr(0, std::size_t(digPos)) + dec + d.substr(std::size_t(digPos));
}

}  // namespace

std::string NumberFormat::Format(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return Special(value);
    return Layout(FromFloating(value, 15), Parse(pattern));
}

std::string NumberFormat::Format(float value, std::string_view pattern) {
    if (!std::isfinite(value)) return Special(value);
    return Layout(FromFloating(double(value), 7), Parse(pattern));
}

std::string NumberFormat::Format(std::int64_t value, std::string_view pattern) {
    return Layout(FromInteger(value), Parse(pattern));
}

std::string NumberFormat::General(float value) {
    if (!std::isfinite(value)) return Special(value);
    if (value == 0) return "0";
    char buf[64];
    // to_chars writes no terminator, so one byte of buf is held back for it.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *r.ptr = 0;
    return GeneralFrom(buf, 9);
}

std::string NumberFormat::General(double value) {
    if (!std::isfinite(value)) return Special(value);
    if (value == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *r.ptr = 0;
    return GeneralFrom(buf, 15);
}

const NumberCulture& NumberFormat::culture() { return Culture(); }
void NumberFormat::SetCulture(NumberCulture c) { Culture() = std::move(c); }

}  // namespace engine
