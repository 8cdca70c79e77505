/*
 * Builds and samples a keyframe curve. AddKey keeps the vector sorted by time with no two keys at
 * the same time, and Evaluate relies on that for its binary search and for a segment length above
 * zero. The constructor and the static builders all pass through AddKey, so keys may be given in
 * any order.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    // The -1 is ignored here: of two keys with the same time, the first listed stays.
    for (const auto& k : keys) AddKey(k);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return int(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < int(keys_.size())) keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index) {
    if (index < 0 || index >= int(keys_.size()) || keys_.size() < 2) return;
    auto& k = keys_[std::size_t(index)];
    // At either end the missing neighbour is the key itself, which makes the slope one-sided. With
    // keys (0,0), (1,2), (3,3) the first gets 2/1 = 2 and the middle one 3/3 = 1.
    const Keyframe& a = keys_[std::size_t(std::max(index - 1, 0))];
    const Keyframe& b = keys_[std::size_t(std::min(index + 1, int(keys_.size()) - 1))];
    float dt = b.time - a.time;
    float slope = dt != 0 ? (b.value - a.value) / dt : 0;
    k.inTangent = k.outTangent = slope;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN fails both range tests below, and upper_bound would then return end(), which must not be
    // dereferenced.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // a stepped key
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    // Tangents are in value per unit of time, hence the factor dt. EaseInOut(0, 0, 2, 10) at 0.5
    // has t = 0.25 and h01 = 0.15625, giving 1.5625.
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float ts, float vs, float te, float ve) {
    if (ts == te) return AnimationCurve{Keyframe(ts, vs)};
    float slope = (ve - vs) / (te - ts);
    return AnimationCurve{Keyframe(ts, vs, 0, slope), Keyframe(te, ve, slope, 0)};
}

AnimationCurve AnimationCurve::EaseInOut(float ts, float vs, float te, float ve) {
    if (ts == te) return AnimationCurve{Keyframe(ts, vs)};
    return AnimationCurve{Keyframe(ts, vs), Keyframe(te, ve)};
}

AnimationCurve AnimationCurve::Constant(float ts, float te, float value) {
    if (ts == te) return AnimationCurve{Keyframe(ts, value)};
    return AnimationCurve{Keyframe(ts, value), Keyframe(te, value)};
}

}  // namespace engine
