#pragma once
#include <string>

namespace content {
// Registers every scene builder and template with the engine. Call once before the first scene loads.
void RegisterContent();
// The scene the game starts in.
std::string FirstScene();
// The content folder (data files); RUTMARK_CONTENT overrides the build's default.
std::string ContentDir();

void RegisterSandbox();
}  // namespace content
