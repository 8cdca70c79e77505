#pragma once
// The sound output. Each frame the main thread takes a snapshot of the playing audio sources (clip,
// position, pitch, and the volume and low-pass cut-off of the mixer groups they play through); the
// audio thread mixes the snapshot into the device's stereo stream, keeping each voice's own position
// between snapshots so playback does not stutter with the frame rate. Gains glide over one block and
// voices that stop fade out over a few milliseconds, so changes do not click.
//
// SoundMixer is the mixing alone (tests drive it directly); SoundOutput puts it on an SDL audio device.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Engine;

// One playing source as the main thread saw it.
struct VoiceSnapshot {
    const void* key = nullptr;       // which source
    std::uint64_t positionChanges = 0;
    AudioClipPtr clip;
    double time = 0;                 // seconds into the clip
    float pitch = 1;
    float gain = 1;                  // source volume x the groups' gains (0 when muted)
    float lowPassHz = 22000;         // the lowest cut-off on the way to the master
    bool loop = false;
    bool paused = false;
};

class SoundMixer {
public:
    explicit SoundMixer(int sampleRate = 44100);

    // Main thread: the voices as they are now (replaces the last snapshot).
    void Submit(std::vector<VoiceSnapshot> voices);
    // Audio thread: fills frames of interleaved stereo floats.
    void Render(float* out, int frames);

    // The playing sources of the engine's loaded scenes.
    static std::vector<VoiceSnapshot> Gather(Engine& engine);

    int sampleRate() const { return rate_; }
    // Voices sounding in the last block (fading ones included).
    int activeVoices() const { return active_.load(); }
    std::uint64_t framesRendered() const { return frames_.load(); }

private:
    struct Voice {
        VoiceSnapshot snap;
        double position = 0;  // in clip frames
        float gain = 0;       // as of the end of the last block
        float lp[2] = {0, 0};
        bool fading = false;
        bool seen = false;
    };
    void Reconcile();
    void Mix(Voice& v, float* out, int frames);

    int rate_;
    std::mutex mutex_;
    std::vector<VoiceSnapshot> pending_;
    bool hasPending_ = false;
    std::unordered_map<const void*, Voice> voices_;
    std::atomic<int> active_{0};
    std::atomic<std::uint64_t> frames_{0};
};

class SoundOutput {
public:
    // Opens the default output device. Without one the game stays silent: available() is false and
    // status() says why.
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Call once a frame, after the engine's frame.
    void Update();

    bool available() const { return device_ != 0; }
    const std::string& status() const { return status_; }
    SoundMixer& mixer() { return mixer_; }

private:
    static void Callback(void* self, std::uint8_t* stream, int len);
    SoundMixer mixer_;
    std::uint32_t device_ = 0;  // SDL's device id
    std::string status_;
};

}  // namespace engine
