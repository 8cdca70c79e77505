#pragma once
// Scenarios as the game runs them: the records they check are read through the save codec, and where
// frames are drawn a scenario can keep one as a picture.
#include <optional>
#include <string>

#include "engine/headless/Scenario.h"

namespace engine {
class GlRenderer;
}

namespace app {

// Reads the scenario file when path names one (an empty path leaves scenario empty). False, with the
// reason on stderr, when the file cannot be read.
bool LoadGameScenario(const std::string& path, std::optional<engine::Scenario>& scenario);

// Writes the frame the renderer drew last as a PNG file; false, with why, when it cannot.
bool WriteFramePng(engine::GlRenderer& renderer, const std::string& file, std::string& why);

}  // namespace app
