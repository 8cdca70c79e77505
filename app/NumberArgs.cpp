/*
 * Turns command-line text into numbers with from_chars, which ignores the locale. Two helpers
 * insist that the whole text is consumed, and the public parsers add the ranges on top.
 */
#include "app/NumberArgs.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {

bool Finite(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The end check refuses "10s"; the finite check refuses "inf" and "nan", which from_chars
    // accepts.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

template <typename T>
bool Whole(const char* first, const char* last, T& out) {
    auto [ptr, ec] = std::from_chars(first, last, out);
    return first != last && ec == std::errc() && ptr == last;
}

}  // namespace

bool ParseSeconds(const std::string& text, double& out) {
    double v;
    if (!Finite(text, v) || v < 0 || v > kMaxSeconds) return false;
    out = v;
    return true;
}

bool ParseFps(const std::string& text, double& out) {
    double v;
    if (!Finite(text, v) || v < kMinFps || v > kMaxFps) return false;
    out = v;
    return true;
}

bool ParseSeed(const std::string& text, std::uint32_t& out) {
    return Whole(text.data(), text.data() + text.size(), out);
}

bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x, so "1280x720x2" fails: its second part, "720x2", is not a whole
    // number.
    std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w, h;
    if (!Whole(text.data(), text.data() + x, w) || !Whole(text.data() + x + 1, text.data() + text.size(), h))
        return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    // Both sides are set together, only once both have passed.
    width = w;
    height = h;
    return true;
}

}  // namespace app
