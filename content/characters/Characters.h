#pragma once
// The driver figures of characters.json, registered as the templates "Character/<name>": a seated,
// jointed person whose bones an Animator knows, with the IK receiver that seats it at a car's wheel.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace content {

struct CharacterFigures {
    std::string name;
    float spine, chest, neck, head, eyes, shoulders, hips, upperArm, lowerArm, upperLeg, lowerLeg;
    engine::Color skin, hair, shirt, trousers, shoes;
    // The eyes from the hips' joint, in the figure's frame at rest.
    engine::Vector3 Eyes() const { return {0, spine + chest + neck + head + eyes, eyes}; }
};

// The figures; a broken figure is left out and its fault added to errors.
std::vector<CharacterFigures> ReadCharacters(std::vector<std::string>* errors = nullptr);
// A figure by name, read once; null when there is none.
const CharacterFigures* FindCharacter(const std::string& name);
// The figure every car seats when the player has chosen none.
inline const std::string kDefaultCharacter = "Driver_01";

void RegisterCharacters();

}  // namespace content
