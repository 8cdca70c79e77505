#pragma once
#include <string>

namespace engine {
// A new random (version 4) GUID in its 36-character text form: 32 lower-case hex digits in groups of
// 8-4-4-4-12. Drawn from the system's entropy, not the engine's seeded Random, as identifiers must
// differ between installations that replay the same run.
std::string NewGuid();
}  // namespace engine
