#pragma once
#include <string>
#include <vector>

namespace app {
// rutmark --headless [--scene NAME] [--seconds S] [--scenario FILE] [--data-dir DIR] [--seed N] [--fps N]
//   [--bot] [--record FILE]: the driving bot drives the scene's car; the run is kept as a replay.
int RunHeadless(const std::vector<std::string>& args);
// rutmark [--scene NAME] [--data-dir DIR] [--seed N] [--size WxH] [--bot] [--scenario FILE]: the game
// in a window (headless when there is no display); a scenario plays on the wall clock.
int RunWindow(const std::vector<std::string>& args);
// rutmark --screenshot FILE [--scene NAME] [--seconds S] [--size WxH] [--data-dir DIR] [--seed N]
//   [--scenario FILE]: a PNG of a scene's frame after S seconds on the simulated clock (needs a display,
//   such as Xvfb).
int RunScreenshot(const std::vector<std::string>& args);
}  // namespace app
