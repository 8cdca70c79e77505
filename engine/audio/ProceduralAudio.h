#pragma once
// Sounds made in code until recorded ones exist: the interface effects, looping surface sounds, an
// engine loop recorded at a reference speed (the engine sound pitches it to the running speed), and
// the weather and the birds. Every sound is the same each time it is made (fixed seeds), and made once per process:
// later calls return the same clip. Loops join end to start without a click.
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::ProceduralAudio {

constexpr int kSampleRate = 44100;

// A short interface effect by the game's effect name: "BUTTON", "BUTTON2", "BUTTON3", "CHANGE_WHEEL",
// "CHANGE_RIM", "CHANGE_LIGHT", "SAVE", "ERROR", "CAR_SELECT", "TIME_OUT", "COIN", "MECHANIC_CHANGE",
// "TRAILER_ATTACH", "PO_HIT". Any other name gets a plain click.
AudioClipPtr InterfaceEffect(const std::string& name);

enum class Surface { Asphalt, Gravel, Dirt, Mud, Grass, Sand, Snow, Water, Rock, WheelSpin };
// The rolling sound of a tyre on a surface (WheelSpin: a tyre spinning and squealing), as a loop.
AudioClipPtr SurfaceLoop(Surface surface);
// "asphalt", "gravel", "dirt", "mud", "grass", "sand", "snow", "water", "rock", "wheelspin" (any case);
// false for another name.
bool SurfaceFromName(const std::string& name, Surface& out);

// An engine with the given number of cylinders (four-stroke) running at rpm: a loop of whole engine
// cycles. onLoad gives the harder, noisier sound under throttle.
AudioClipPtr EngineLoop(float rpm, int cylinders, bool onLoad);

// A rolling thunder clap of about four seconds (variant picks one of several), and the wind and rain loops.
AudioClipPtr Thunder(int variant = 0);
AudioClipPtr WindLoop();
AudioClipPtr RainLoop();
// Songbirds in the distance: phrases of whistles with pauses, about eight seconds, as a loop.
AudioClipPtr BirdSong(int variant = 0);

}  // namespace engine::ProceduralAudio
