#pragma once
// A sound: its length and, when it was loaded or made in code, its samples (interleaved floats in
// -1..1). Headless only the length matters; the sound output plays the samples. A shared asset held by
// std::shared_ptr, like meshes and materials.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // A clip of the given length with no samples.
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int frequency = 44100,
                                             int channels = 1);
    // A clip holding samples; its length follows from their count.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int frequency,
                                             int channels);

    std::string name;

    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one value per channel each).
    int samples() const { return int(double(length_) * frequency_ + 0.5); }
    const std::vector<float>& data() const { return data_; }

  private:
    float length_ = 0;
    int frequency_ = 44100;
    int channels_ = 1;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
