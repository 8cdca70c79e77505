#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace content {
// Registers every scene builder and template with the engine. Call once before the first scene loads.
void RegisterContent();
// The scene the game starts in.
std::string FirstScene();
// Why the game cannot start: the faults of the data files it cannot do without (the cars), each
// naming the file, the figure and what was expected. Empty when it can.
std::vector<std::string> StartupErrors();
// The content folder (data files); RUTMARK_CONTENT overrides the build's default.
std::string ContentDir();

// The texts of every localisation key in every language, and loading them into the widget toolkit
// (RegisterContent does it once).
std::string TextsFile();
bool LoadTexts();

// The game's mixer: "Master" with "Sfx", "Car" (and its "Surface" group for the ground sounds) and
// "Atmospheric"; exposed volumes "Master", "Sfx", "Car", "Atmospheric" in dB and the master's
// "lowPassFrequency" in Hz.
engine::AudioMixerPtr GameMixer();

// The deformable map (mud fields to dig).
inline const std::string kDeformMap = "Mud_Valley";

void RegisterSandbox();
void RegisterStartup();
void RegisterLoaderPage();
void RegisterMain();
void RegisterMaps();
void RegisterBattleLoby();
void RegisterLoadingOverlay();
void RegisterCars();
}  // namespace content
