#pragma once
#include <string>

namespace engine {
// The folder the game keeps its data in: $XDG_DATA_HOME/rutmark, else ~/.local/share/rutmark.
std::string DefaultDataDir();
}  // namespace engine
