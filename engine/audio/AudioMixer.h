#pragma once
// The audio mixer: a tree of groups under "Master", and exposed parameters the game sets by name —
// group volumes in decibels (-80 dB is silence, 0 dB unchanged, at most +20 dB) and low-pass cut-offs
// in hertz (10 .. 22000). A source that plays through a group is scaled by the gains of the group and
// every group above it, and filtered by the lowest cut-off on the way. Mixers are shared assets held by
// std::shared_ptr; the sound output reads them every block.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    // Null once the mixer is gone.
    std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
    AudioMixerGroup* parent() const { return parent_; }
    // "Master/Sfx"
    std::string path() const;

    float volumeDb() const { return volumeDb_; }
    float lowPassHz() const { return lowPassHz_; }
    // The linear gain of this group and every group above it.
    float EffectiveGain() const;
    // The lowest cut-off on the way to the master.
    float EffectiveLowPass() const;

private:
    friend class AudioMixer;
    std::string name_;
    std::weak_ptr<AudioMixer> mixer_;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0;
    float lowPassHz_ = 22000;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kSilenceDb = -80;
    static constexpr float kMaxDb = 20;
    static constexpr float kMinLowPassHz = 10;
    static constexpr float kMaxLowPassHz = 22000;

    // A mixer with its "Master" group.
    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& name() const { return name_; }
    std::shared_ptr<AudioMixerGroup> master() const { return groups_.front(); }
    // A new group under parent (the master when null).
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
    // Groups whose path contains subPath ("Sfx", "Master/Car"), in creation order.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;

    // Exposes a group's volume (dB) or low-pass cut-off (Hz) under a parameter name.
    void ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group);
    void ExposeLowPass(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group);

    // False (and nothing changes) for a name that is not exposed or a value that is not a number;
    // values are held within the parameter's range.
    bool SetFloat(const std::string& parameter, float value);
    bool GetFloat(const std::string& parameter, float& value) const;
    // Back to the parameter's default (0 dB, 22000 Hz).
    bool ClearFloat(const std::string& parameter);
    std::vector<std::string> exposedParameters() const;

    // 10^(dB / 20); 0 at or below -80 dB.
    static float DbToLinear(float db);

private:
    enum class Kind { Volume, LowPass };
    struct Param {
        Kind kind;
        std::weak_ptr<AudioMixerGroup> group;
    };
    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Param> params_;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

}  // namespace engine
