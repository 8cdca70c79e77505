#pragma once
// Scenarios as the game runs them: the records they check are read through the save codec, and where
// frames are drawn a scenario can keep one as a picture.
#include <string>

#include "engine/headless/Scenario.h"

namespace engine {
class GlRenderer;
}

namespace app {

// engine::ScenarioError for a file that cannot be read.
engine::Scenario LoadGameScenario(const std::string& path);

// Writes the frame the renderer drew last as a PNG file; false, with why, when it cannot.
bool WriteFramePng(engine::GlRenderer& renderer, const std::string& file, std::string& why);

}  // namespace app
