/*
 * Keeps a tree of mixer groups and lets named parameters change a group's volume or low-pass
 * cut-off. Create makes the master and AddGroup hangs further groups below it; gain and cut-off
 * are worked out on request by walking up the parents, so a change takes effect at once for all
 * groups below. The mixer owns its groups, while groups and parameters refer back weakly, which
 * avoids an ownership cycle.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

float AudioMixerGroup::EffectiveGain() const {
    float g = 1;
    // Multiplying gains adds decibels: -6 dB under a master at -14 dB gives -20 dB, a gain of 0.1.
    // One silent group on the way makes the result 0.
    for (const AudioMixerGroup* p = this; p; p = p->parent_) g *= AudioMixer::DbToLinear(p->volumeDb_);
    return g;
}

float AudioMixerGroup::EffectiveLowPass() const {
    float hz = AudioMixer::kMaxLowPassHz;
    for (const AudioMixerGroup* p = this; p; p = p->parent_) hz = std::min(hz, p->lowPassHz_);
    return hz;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    auto m = std::make_shared<AudioMixer>();
    m->name_ = std::move(name);
    auto master = std::make_shared<AudioMixerGroup>();
    master->name_ = "Master";
    master->mixer_ = m;
    // The master has to be the first entry, since master() and AddGroup take the front of the
    // list.
    m->groups_.push_back(master);
    return m;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
    auto g = std::make_shared<AudioMixerGroup>();
    g->name_ = name;
    g->mixer_ = weak_from_this();
    g->parent_ = parent ? parent : groups_.front().get();
    groups_.push_back(g);
    return g;
}

// The match is on any part of the path, so "Sfx" also finds the groups below it, and an empty
// subPath finds all of them.
std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (const auto& g : groups_)
        if (g->path().find(subPath) != std::string::npos) out.push_back(g);
    return out;
}

void AudioMixer::ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group) {
    // Exposing a name a second time replaces its earlier binding; the group's own value is not
    // touched.
    params_[parameter] = {Kind::Volume, group};
}

void AudioMixer::ExposeLowPass(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group) {
    params_[parameter] = {Kind::LowPass, group};
}

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
    auto it = params_.find(parameter);
    // NaN is turned away here because clamping would not bring it into range.
    if (it == params_.end() || std::isnan(value)) return false;
    auto g = it->second.group.lock();
    if (!g) return false;
    if (it->second.kind == Kind::Volume) g->volumeDb_ = std::clamp(value, kSilenceDb, kMaxDb);
    else g->lowPassHz_ = std::clamp(value, kMinLowPassHz, kMaxLowPassHz);
    return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    auto g = it->second.group.lock();
    if (!g) return false;
    value = it->second.kind == Kind::Volume ? g->volumeDb_ : g->lowPassHz_;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    // Going through SetFloat makes this return false when the group no longer exists.
    return SetFloat(parameter, it->second.kind == Kind::Volume ? 0.0f : kMaxLowPassHz);
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (auto& [n, p] : params_) out.push_back(n);
    return out;
}

float AudioMixer::DbToLinear(float db) {
    // The formula alone would give 0.0001 at -80 dB, quiet but not silent.
    if (db <= kSilenceDb) return 0;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace engine
