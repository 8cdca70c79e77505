#pragma once
// A map's tutorial (content/maps/tutorials.json drawn into its pictures, content/ui/tutorial.json its
// panel), built on the map's UI root when the map has one.
#include <string>

namespace engine {
class GameObject;
}

namespace content {

void MapTutorial(const std::string& map, engine::GameObject* uiRoot);

}  // namespace content
