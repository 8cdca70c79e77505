#pragma once
// The numbers the game's command lines take. Each parser accepts the whole text or nothing: no
// trailing characters, nothing that is not finite, nothing outside the range the game can run.
#include <cstdint>
#include <string>

namespace app {

// Game seconds to run: 0 to one day.
inline constexpr double kMaxSeconds = 86400;
// Frames per simulated second: 1 to 1000.
inline constexpr double kMinFps = 1, kMaxFps = 1000;
// Window and picture sides in pixels.
inline constexpr int kMaxSide = 8192;

bool ParseSeconds(const std::string& text, double& out);
bool ParseFps(const std::string& text, double& out);
// A seed: decimal digits, 0 to 2^32 - 1.
bool ParseSeed(const std::string& text, std::uint32_t& out);
// "WIDTHxHEIGHT", each 1 to kMaxSide.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace app
