/*
 * Makes clips from a bare length or from samples, holding frequency and channel count to at least
 * 1 so they can be divided by.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int frequency,
                                             int channels) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->frequency_ = std::max(1, frequency);
    c->channels_ = std::max(1, channels);
    c->length_ = std::max(0.0f, lengthSeconds);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency,
                                             int channels) {
    auto c = Create(std::move(name), 0.0f, frequency, channels);
    // Whole division leaves an incomplete last frame out of the length: 88201 stereo values at
    // 44100 Hz are 44100 frames, or 1 second.
    c->length_ = float(double(samples.size() / size_t(c->channels_)) / c->frequency_);
    c->data_ = std::move(samples);
    return c;
}

}  // namespace engine
