#pragma once
// A component that plays a clip. Its play position follows the engine clock in real (unscaled) time,
// as sound does: pausing the game with the time scale does not stop it. A clip that is not looping
// stops at its end. The sound output (and the mixer, through outputAudioMixerGroup) reads the state.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    AudioMixerGroupPtr outputAudioMixerGroup;

    // 0..1
    float volume() const { return volume_; }
    void SetVolume(float v);
    // Playback speed; also scales how fast the position moves. 0 holds it.
    float pitch() const { return pitch_; }
    void SetPitch(float p);

    // From the start; from where it was when paused. Nothing without a clip.
    void Play();
    // Back to the start, silent.
    void Stop();
    // Holds the position; Play or UnPause go on from there.
    void Pause();
    void UnPause();

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Play position in seconds, within the clip.
    float time() const { return time_; }
    void SetTime(float seconds);
    // Grows each time the position is set from outside (Play from the start, Stop, SetTime), so the
    // sound output knows to jump rather than play on.
    std::uint64_t positionChanges() const { return positionChanges_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    float volume_ = 1;
    float pitch_ = 1;
    float time_ = 0;
    std::uint64_t positionChanges_ = 0;
};

}  // namespace engine
