/*
 * Tracks a clip's play state and position. Play, Stop and Pause switch the state, and Update moves
 * the position by unscaled frame time times pitch, then loops or stops at the end.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

void AudioSource::SetVolume(float v) {
    // NaN becomes silence here, but normal speed in SetPitch.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float p) {
    pitch_ = std::isnan(p) ? 1.0f : std::max(0.0f, p);
}

void AudioSource::Play() {
    if (!clip) return;
    // Only a paused source keeps its place; Play on one already playing starts it over.
    if (state_ != State::Paused) {
        time_ = 0;
        ++positionChanges_;
    }
    state_ = State::Playing;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0;
    ++positionChanges_;
}

void AudioSource::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::SetTime(float seconds) {
    float length = clip ? clip->length() : 0.0f;
    time_ = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, length);
    ++positionChanges_;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// A disabled source is silent, as on the platform; enabling it again starts over when it plays on awake.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (state_ != State::Playing || !clip) return;
    time_ += Time::unscaledDeltaTime() * pitch_;
    float length = clip->length();
    if (time_ < length) return;
    if (loop && length > 0) {
        // The remainder keeps the overshoot, even over several rounds: 10.5 s in a 4 s clip goes
        // on at 2.5. The change counter stays put, as looping is not a jump from outside.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

}  // namespace engine
