/*
 * Mixes the playing audio sources into one stereo stream for an SDL device. Update gathers a
 * snapshot of the sources and submits it; SDL's audio thread enters through Callback, and Render
 * takes in the latest snapshot, mixes each voice and limits the sum. Only the pending list,
 * guarded by the mutex, passes between the two sides. The voices, with their positions and gains,
 * belong to the rendering side, which keeps playing from its last snapshot when no new one has
 * come.
 */
#include "engine/audio/sdl/SoundOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// A voice that stops or appears mid-sound ramps over this long.
constexpr float kFadeSeconds = 0.008f;
// How far the mixer's own position may drift from the source's before it jumps to the source's.
constexpr double kResyncSeconds = 0.2;

// Loud sums are bent under full scale instead of clipped.
float Limit(float x) {
    // Up to 0.8 the sample is unchanged; above it the curve flattens towards 1, so a sum of 1.0
    // comes out at about 0.95.
    float a = std::fabs(x);
    if (a <= 0.8f) return x;
    float y = 0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f);
    return x < 0 ? -y : y;
}
}  // namespace

SoundMixer::SoundMixer(int sampleRate) : rate_(std::max(8000, sampleRate)) {}

void SoundMixer::Submit(std::vector<VoiceSnapshot> voices) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces a list that has not been picked up yet: each one describes the full state, so only
    // the newest matters.
    pending_ = std::move(voices);
    hasPending_ = true;
}

std::vector<VoiceSnapshot> SoundMixer::Gather(Engine& engine) {
    std::vector<VoiceSnapshot> out;
    for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
        if (!s->enabled() || !s->clip || s->clip->data().empty()) continue;
        // Paused sources stay in the list so that their voices keep their place; a source left out
        // is treated as stopped.
        if (!s->isPlaying() && !s->isPaused()) continue;
        VoiceSnapshot v;
        v.key = s;
        v.positionChanges = s->positionChanges();
        v.clip = s->clip;
        v.time = s->time();
        v.pitch = s->pitch();
        v.loop = s->loop;
        v.paused = s->isPaused();
        float group = 1, lowPass = 22000;
        if (const auto& g = s->outputAudioMixerGroup) {
            group = g->EffectiveGain();
            lowPass = g->EffectiveLowPass();
        }
        // A muted source is sent with zero gain instead of being dropped, so its position moves
        // on.
        v.gain = s->mute ? 0.0f : s->volume() * group;
        v.lowPassHz = lowPass;
        out.push_back(std::move(v));
    }
    return out;
}

void SoundMixer::Reconcile() {
    std::vector<VoiceSnapshot> snaps;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // No new list means carry on, while a new but empty list means fade everything out; the
        // flag tells the two apart.
        if (!hasPending_) return;
        snaps = std::move(pending_);
        pending_.clear();
        hasPending_ = false;
    }
    for (auto& [k, v] : voices_) v.seen = false;
    for (VoiceSnapshot& s : snaps) {
        auto it = voices_.find(s.key);
        double freq = double(s.clip->frequency());
        // A voice that is already fading is not revived: if its source plays again, a fresh voice
        // starts at the source's time.
        if (it == voices_.end() || it->second.snap.clip != s.clip || it->second.fading) {
            Voice v;
            // Positions count clip frames, not seconds: 0.5 s into a 44100 Hz clip is 22050.
            v.position = s.time * freq;
            // A sound starting from its beginning keeps its attack; one joined mid-way fades in.
            v.gain = s.time < 0.01 ? s.gain : 0.0f;
            v.snap = std::move(s);
            v.seen = true;
            voices_[v.snap.key] = std::move(v);
            continue;
        }
        Voice& v = it->second;
        double length = double(s.clip->length());
        double ours = v.position / freq;
        double drift = std::fabs(ours - s.time);
        // Around the loop point the short way counts: in a 2 s loop, 1.95 s against 0.05 s is a
        // drift of 0.1 s, not 1.9 s, and causes no jump.
        if (s.loop && length > 0) drift = std::min(drift, length - drift);
        // A changed counter means the source was moved on purpose, so it is followed even for a
        // small step. Otherwise small drift is left alone, because each jump would break the
        // waveform.
        if (s.positionChanges != v.snap.positionChanges || drift > kResyncSeconds) v.position = s.time * freq;
        v.snap = std::move(s);
        v.seen = true;
    }
    for (auto& [k, v] : voices_)
        if (!v.seen) v.fading = true;
}

void SoundMixer::Mix(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.snap.clip;
    const std::vector<float>& data = clip.data();
    int ch = std::max(1, clip.channels());
    double length = double(data.size() / std::size_t(ch));
    if (length < 1) {
        v.fading = true;
        v.gain = 0;
        return;
    }
    float target = (v.fading || v.snap.paused) ? 0.0f : v.snap.gain;
    float start = v.gain;
    // Gains glide across the block; fades take a few milliseconds however long the block is.
    int rampFrames = std::max(1, std::min(frames, int(kFadeSeconds * float(rate_))));
    if (!v.fading && !v.snap.paused && start == target) rampFrames = 1;
    // Clip frames per output frame: a 44100 Hz clip at pitch 2 in a 48000 Hz mix advances 1.8375.
    // A paused voice holds still while its gain fades.
    double step = v.snap.paused ? 0.0 : double(v.snap.pitch) * double(clip.frequency()) / double(rate_);
    float cutoff = std::clamp(v.snap.lowPassHz, 10.0f, 22000.0f);
    bool filter = cutoff < 0.45f * float(rate_);
    float a = filter ? 1 - std::exp(-2 * kPi * cutoff / float(rate_)) : 1.0f;
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
        float g = i >= rampFrames ? target : start + (target - start) * float(i + 1) / float(rampFrames);
        if (pos >= length) {
            if (v.snap.loop) {
                pos = std::fmod(pos, length);
            } else {
                v.fading = true;
                // The target is cleared too, so the gain stored at the end is 0 and Render removes
                // the finished voice.
                target = g = 0;
                break;
            }
        }
        auto i0 = std::size_t(pos);
        // The last frame blends into the first when looping, which keeps the join smooth;
        // otherwise it blends with itself and stays inside the data.
        std::size_t i1 = i0 + 1 < std::size_t(length) ? i0 + 1 : (v.snap.loop ? 0 : i0);
        float f = float(pos - double(i0));
        // Linear interpolation: position 10.25 takes 75% of frame 10 and 25% of frame 11.
        float l = data[i0 * std::size_t(ch)] * (1 - f) + data[i1 * std::size_t(ch)] * f;
        float r = ch > 1 ? data[i0 * std::size_t(ch) + 1] * (1 - f) + data[i1 * std::size_t(ch) + 1] * f : l;
        if (filter) {
            // The filter's memory belongs to the voice, so it runs on across block borders without
            // a click.
            v.lp[0] += a * (l - v.lp[0]);
            v.lp[1] += a * (r - v.lp[1]);
            l = v.lp[0];
            r = v.lp[1];
        }
        // Adds to what earlier voices wrote, which is why Render clears the buffer first.
        out[2 * i] += l * g;
        out[2 * i + 1] += r * g;
        pos += step;
    }
    v.position = pos;
    v.gain = target;
}

void SoundMixer::Render(float* out, int frames) {
    std::fill(out, out + std::size_t(std::max(0, frames)) * 2, 0.0f);
    if (frames <= 0) return;
    Reconcile();
    int active = 0;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // A voice that is fading or pausing is still mixed until its gain reaches zero, so it ends
        // in a ramp instead of a cut.
        if (v.gain > 0 || (!v.fading && !v.snap.paused && v.snap.gain > 0)) {
            Mix(v, out, frames);
            ++active;
        } else if (!v.fading && v.snap.paused == false) {
            // Silent but playing: the position still moves on.
            double step = double(v.snap.pitch) * double(v.snap.clip->frequency()) / double(rate_);
            v.position += step * frames;
            double length = double(v.snap.clip->data().size() / std::size_t(std::max(1, v.snap.clip->channels())));
            if (v.position >= length) {
                if (v.snap.loop && length > 0) v.position = std::fmod(v.position, length);
                else v.fading = true;
            }
        }
        // Paused voices are silent but not fading, so they stay here with their position until
        // resumed or dropped.
        if (v.fading && v.gain <= 0) it = voices_.erase(it);
        else ++it;
    }
    // Limiting comes after all voices are summed, since it is the total that can exceed full
    // scale.
    for (int i = 0; i < frames * 2; ++i) out[i] = Limit(out[i]);
    active_.store(active);
    frames_.fetch_add(std::uint64_t(frames));
}

// ---------------------------------------------------------------- device

SoundOutput::SoundOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        status_ = std::string("no sound: ") + SDL_GetError();
        Debug::LogWarning(status_);
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer_.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int len) { Callback(self, stream, len); };
    // The callback gets this raw pointer, so the object must stay at the same address while the
    // device is open.
    want.userdata = this;
    // SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        status_ = std::string("no sound device: ") + SDL_GetError();
        Debug::LogWarning(status_);
        // Undoes the subsystem start here, because the destructor does so only when a device was
        // opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    status_ = std::string("sound: ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ", " +
              std::to_string(have.freq) + " Hz";
    // SDL opens devices paused; callbacks begin only now, when the members they use are ready.
    SDL_PauseAudioDevice(device_, 0);
}

SoundOutput::~SoundOutput() {
    if (device_) {
        // Closing the device ends the callbacks before the mixer they use is destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Meant to be called regularly: changes to sources are heard only after the next submission.
// Without a device or a current engine it submits nothing.
void SoundOutput::Update() {
    if (!device_) return;
    if (Engine* e = Engine::TryCurrent()) mixer_.Submit(SoundMixer::Gather(*e));
}

void SoundOutput::Callback(void* self, std::uint8_t* stream, int len) {
    auto* o = static_cast<SoundOutput*>(self);
    // A frame is two floats, 8 bytes, so a block of 1024 frames arrives as 8192 bytes.
    o->mixer_.Render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace engine
