/*
 * Synthesises mono clips sample by sample from sines, filtered noise and decaying envelopes. A
 * public maker builds a key and asks Cached for the clip; on a miss a generator fills a float
 * vector, Normalise sets its peak and Clip wraps it. Surfaces, engines, wind and rain also pass
 * through Loop, which blends the end into the start. Filters, noise and bursts carry state from
 * one sample to the next, so a generator function has to be called once per sample, in order.
 * Changing the number of random draws in one changes the rest of its sound.
 */
#include "engine/audio/ProceduralAudio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace engine::ProceduralAudio {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = float(kSampleRate);

// Deterministic noise: the same sound every run.
class Rng {
public:
    // A xorshift state of zero would stay zero for ever, so a zero seed is replaced by a fixed
    // nonzero one.
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    // Code that turns it into an index relies on that: int(Uniform() * 5) gives 0 to 4.
    float Uniform() { return float(Next() >> 8) / float(1u << 24); }  // 0..1
    float White() { return Uniform() * 2 - 1; }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }

private:
    std::uint32_t s_;
};

// One-pole smoother: y moves towards the input by the fraction a at each call. Until LowPass is
// called a is 1 and the input passes unchanged.
struct OnePole {
    float a = 1, y = 0;
    // At 300 Hz and 44100 samples a second a is about 0.042, so each sample closes about 4% of the
    // gap.
    void LowPass(float hz) { a = 1 - std::exp(-2 * kPi * hz / kRate); }
    float operator()(float x) { return y += a * (x - y); }
};

// RBJ band-pass (constant peak gain).
struct BandPass {
    float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Only the coefficients change here; the history in x1 to y2 is kept. That lets a caller
    // retune the filter on every sample for a sweep without restarting it. The clamp keeps the
    // centre between 20 Hz and 19845 Hz, below half the sample rate, and q must not be zero.
    void Set(float hz, float q) {
        float w = 2 * kPi * std::clamp(hz, 20.0f, kRate * 0.45f) / kRate, alpha = std::sin(w) / (2 * q);
        float a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        // The middle input coefficient of this band-pass is zero, which is why there is no b1 term
        // for x1.
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Scales the samples so that the largest magnitude equals peak. A practically silent buffer is
// returned unscaled, since dividing by its maximum would blow up or fail.
std::vector<float> Normalise(std::vector<float> s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 1e-6f)
        for (float& v : s) v *= peak / m;
    return s;
}

// n samples of a loop: made one crossfade longer, and the extra tail faded into the start.
std::vector<float> Loop(std::size_t n, std::size_t fade, const std::function<float(std::size_t)>& gen) {
    // gen runs from 0 to n + fade - 1 in order, because generators keep filter and noise state
    // between calls.
    std::vector<float> raw(n + fade);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = gen(i);
    std::vector<float> out(raw.begin(), raw.begin() + std::ptrdiff_t(n));
    for (std::size_t i = 0; i < fade; ++i) {
        // Equal-power crossfade keeps noise loops at an even loudness through the join.
        float t = float(i) / float(fade);
        // At i = 0 the output is raw[n], the sample that follows raw[n - 1] at the end of the
        // loop, so the wrap continues the signal unbroken. By the end of the fade raw[i] has taken
        // over. fade must not exceed n, or the writes would run past out.
        out[i] = raw[i] * std::sin(t * kPi / 2) + raw[n + i] * std::cos(t * kPi / 2);
    }
    return out;
}

// Never less than one sample, so buffers are not empty and divisions by a sample count stay
// defined.
std::size_t Samples(float seconds) { return std::size_t(std::max(1.0f, seconds * kRate)); }

AudioClipPtr Clip(const std::string& name, std::vector<float> samples) {
    return AudioClip::Create(name, std::move(samples), kSampleRate, 1);
}

// Clips are made once per process.
AudioClipPtr Cached(const std::string& key, const std::function<AudioClipPtr()>& make) {
    // The lock is held while make runs, so two threads cannot build the same clip twice, but
    // others wait for the whole synthesis. make must not call Cached itself, as this mutex is not
    // recursive.
    static std::mutex m;
    static std::map<std::string, AudioClipPtr> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache.emplace(key, make()).first->second;
}

float Tone(float hz, float t) { return std::sin(2 * kPi * hz * t); }
// Falls to about 37% after tau seconds. Before time zero it is 0 rather than above 1, so a sound
// can be delayed by passing t minus the delay.
float Decay(float t, float tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// A few milliseconds of rise so a tone does not start with a click.
float Attack(float t, float rise = 0.003f) { return t <= 0 ? 0 : t >= rise ? 1 : t / rise; }

// ---------------------------------------------------------------- interface

std::vector<float> Effect(const std::string& name) {
    // The name seeds the noise, so effects of different names generally get different noise.
    Rng rng(std::uint32_t(std::hash<std::string>{}(name)));
    // Builds a whole effect by calling f with the time in seconds for each sample, then fades its
    // end and sets its peak to 0.7. Because of that last step only the relative levels inside f
    // matter.
    auto make = [&](float seconds, const std::function<float(float)>& f) {
        std::vector<float> s(Samples(seconds));
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = f(float(i) / kRate);
        // The last 5 ms fade to silence.
        std::size_t tail = std::min(s.size(), Samples(0.005f));
        // Counts backwards from the end: the last sample is multiplied by 0, the one before it by
        // 1/220, and so on over about 220 samples.
        for (std::size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= float(i) / float(tail);
        return Normalise(std::move(s), 0.7f);
    };
    // A tone with a 2 ms burst of noise at its front, both under one decay. For negative t Decay
    // and Attack give 0, so a shifted click is silent until its time comes.
    auto click = [&](float t, float hz, float tau) {
        return (Tone(hz, t) * 0.8f + rng.White() * Decay(t, 0.002f) * 0.6f) * Decay(t, tau) * Attack(t, 0.0005f);
    };
    if (name == "BUTTON") return make(0.08f, [&](float t) { return click(t, 1200, 0.018f); });
    if (name == "BUTTON2")
        return make(0.12f, [&](float t) {
            // The remainder of t restarts the envelope every 50 ms, so blips begin at 0, 50 and
            // 100 ms; the first is at 900 Hz and the later ones at 1350 Hz.
            return (t < 0.05f ? Tone(900, t) : Tone(1350, t)) * Decay(std::fmod(t, 0.05f), 0.03f) * Attack(std::fmod(t, 0.05f));
        });
    if (name == "BUTTON3") return make(0.07f, [&](float t) { return click(t, 620, 0.02f); });
    if (name == "CHANGE_WHEEL")
        return make(0.22f, [&](float t) {
            // The pitch starts at 130 Hz and settles towards 70 Hz, which gives the knock its
            // falling thump.
            float hz = 70 + 60 * Decay(t, 0.03f);
            return (Tone(hz, t) + 0.3f * rng.White() * Decay(t, 0.01f)) * Decay(t, 0.07f) * Attack(t);
        });
    if (name == "CHANGE_RIM")
        return make(0.45f, [&](float t) {
            // The upper partials have extra, shorter decays, so the ring starts bright and is left
            // with mostly its 1800 Hz tone.
            return (Tone(1800, t) * 0.6f + Tone(2650, t) * 0.4f * Decay(t, 0.08f) + Tone(4100, t) * 0.25f * Decay(t, 0.04f)) *
                   Decay(t, 0.12f) * Attack(t, 0.001f);
        });
    // Two clicks, the second 35 ms after the first and lower, like a switch going down and
    // settling.
    if (name == "CHANGE_LIGHT")
        return make(0.1f, [&](float t) { return click(t, 2400, 0.006f) + click(t - 0.035f, 1900, 0.006f); });
    if (name == "SAVE")
        return make(0.3f, [&](float t) {
            static const float notes[] = {1046.5f, 1318.5f, 1568.0f};
            // Picks the note and the time within it: at t = 0.1 s k is 1 and lt is 0.025 s. The
            // minimum holds the last note from 0.15 s to the end, and Attack(lt) starts each note
            // from silence, which hides the change of pitch.
            int k = std::min(2, int(t / 0.075f));
            float lt = t - float(k) * 0.075f;
            return Tone(notes[k], t) * Decay(lt, k == 2 ? 0.09f : 0.05f) * Attack(lt);
        });
    if (name == "ERROR")
        return make(0.28f, [&](float t) {
            // The sign of the sine makes a square wave. Its level wobbles between 0.4 and 1 of
            // full at 25 Hz, and from 0.24 s it falls in a straight line to zero at 0.28 s.
            float sq = Tone(180, t) > 0 ? 1.0f : -1.0f;
            return sq * 0.5f * (0.7f + 0.3f * Tone(25, t)) * Attack(t) * (t > 0.24f ? (0.28f - t) / 0.04f : 1.0f);
        });
    if (name == "CAR_SELECT") {
        // The filter lives outside the lambda because its history must last from sample to sample.
        BandPass bp;
        return make(0.4f, [&](float t) {
            // The centre climbs steadily from 400 to 2500 Hz, passing 1450 Hz halfway, while the
            // half-sine envelope below swells and dies away.
            bp.Set(400 + 2100 * (t / 0.4f), 2.0f);
            float env = std::sin(kPi * std::min(1.0f, t / 0.4f));
            return bp(rng.White()) * env * 3.0f;
        });
    }
    if (name == "TIME_OUT")
        return make(0.5f, [&](float t) {
            static const float notes[] = {880, 660, 440};
            // Works like the notes of SAVE with steps of 0.16 s, falling in pitch; the last note
            // holds from 0.32 s to the end.
            int k = std::min(2, int(t / 0.16f));
            float lt = t - float(k) * 0.16f;
            return (Tone(notes[k], t) + 0.3f * Tone(notes[k] * 2, t)) * Decay(lt, 0.09f) * Attack(lt);
        });
    if (name == "COIN")
        return make(0.38f, [&](float t) {
            if (t < 0.07f) return Tone(1318.5f, t) * Attack(t);
            float lt = t - 0.07f;
            return Tone(1760, t) * Decay(lt, 0.12f) * Attack(lt);
        });
    if (name == "MECHANIC_CHANGE")
        return make(0.28f, [&](float t) {
            // A ratchet: time restarts every 40 ms, giving seven clicks in 0.28 s that rise by 200
            // Hz each, from 3000 to 4200 Hz.
            float lt = std::fmod(t, 0.04f);
            return click(lt, 3000 + 200 * float(int(t / 0.04f)), 0.004f);
        });
    if (name == "TRAILER_ATTACH")
        return make(0.45f, [&](float t) {
            // Three layers of different length: a 70 Hz thud, ringing metal partials that outlast
            // it, and a 5 ms scrape of noise at the moment of contact.
            float thud = Tone(70, t) * Decay(t, 0.06f);
            float metal = (Tone(840, t) * 0.5f + Tone(1370, t) * 0.35f + Tone(2210, t) * 0.2f) * Decay(t, 0.1f);
            return (thud + metal * 0.6f + rng.White() * Decay(t, 0.005f) * 0.5f) * Attack(t, 0.001f);
        });
    if (name == "PO_HIT")
        return make(0.1f, [&](float t) {
            // A pitch falling from 900 to 300 Hz: the phase is the integral of 300 + 600 e^(-t/0.02).
            return std::sin(2 * kPi * (300 * t + 600 * 0.02f * (1 - Decay(t, 0.02f)))) * Decay(t, 0.03f) * Attack(t);
        });
    return make(0.06f, [&](float t) { return click(t, 1000, 0.015f); });
}

// ---------------------------------------------------------------- surfaces

// Short bursts at random times: gravel, snow, crackles.
struct Crackle {
    // Points at the generator given to Set, which must outlive this object. While it is null,
    // calls return silence.
    Rng* rng = nullptr;
    float rate = 0;                  // bursts per second
    float lowHz = 1000, highHz = 3000;  // their colour
    float tau = 0.004f;              // their length
    float gain = 1;
    float env = 0;
    BandPass bp;
    void Set(Rng& r, float perSecond, float low, float high, float length, float g) {
        rng = &r;
        rate = perSecond;
        lowHz = low;
        highHz = high;
        tau = length;
        gain = g;
    }
    float operator()() {
        if (!rng) return 0;
        // A chance per sample that averages rate bursts a second: at 450 it is about 1 in 98. A
        // new burst replaces the level of the previous one instead of adding to it, so dense
        // bursts do not pile up.
        if (rng->Uniform() < rate / kRate) {
            env = gain * rng->Range(0.3f, 1.0f);
            bp.Set(rng->Range(lowHz, highHz), 1.5f);
        }
        // Lowers the level to about 37% over tau seconds; for 0.003 s that takes some 132 samples.
        env *= std::exp(-1.0f / (tau * kRate));
        return bp(rng->White()) * env;
    }
};

std::vector<float> SurfaceSamples(Surface s) {
    // Each surface gets its own seed from its enum value, so reordering the enum changes the noise
    // of the surfaces.
    Rng rng(std::uint32_t(int(s) * 7919 + 17));
    std::size_t n = Samples(2.0f), fade = Samples(0.25f);
    OnePole lp, am;
    BandPass bp, bp2;
    Crackle crackle;
    float t = 0;
    // State of the mud bubbles and the water splashes: the generator outlives the switch, so it lives here.
    float pop = 0, popT = 1, splash = 0;
    // The lambdas capture the locals by reference, which holds because Loop runs gen before this
    // function returns. Each surface needs a case that sets gen: an empty std::function throws
    // std::bad_function_call when called.
    std::function<float(std::size_t)> gen;
    switch (s) {
        case Surface::Asphalt:
            lp.LowPass(300);
            gen = [&](std::size_t i) {
                t = float(i) / kRate;
                return lp(rng.White()) * 2.0f + 0.08f * Tone(110, t);
            };
            break;
        case Surface::Gravel:
            lp.LowPass(500);
            crackle.Set(rng, 450, 1500, 5000, 0.003f, 1.6f);
            gen = [&](std::size_t) { return crackle() + lp(rng.White()) * 1.2f; };
            break;
        case Surface::Dirt:
            lp.LowPass(600);
            am.LowPass(3);
            crackle.Set(rng, 60, 800, 2500, 0.005f, 0.8f);
            gen = [&](std::size_t) {
                // Noise smoothed at 3 Hz is very weak, so it is multiplied by 30 before it shapes
                // the level. The result drifts slowly and never falls below 0.6.
                float m = 0.6f + 0.4f * std::fabs(am(rng.White()) * 30);
                return lp(rng.White()) * 2.0f * m + crackle();
            };
            break;
        case Surface::Mud:
            bp.Set(260, 0.8f);
            gen = [&](std::size_t) {
                // About nine bubbles a second, each restarting popT. The starting values, pop 0
                // and popT 1, keep the sound free of a bubble until the first one is drawn.
                if (rng.Uniform() < 9 / kRate) {
                    pop = rng.Range(0.5f, 1.0f);
                    popT = 0;
                }
                popT += 1 / kRate;
                // The phase 200 t + 4000 t^2 means a frequency of 200 + 8000 t, so a bubble rises
                // from 200 Hz to 440 Hz in its first 30 ms.
                float bubble = pop * Decay(popT, 0.03f) * std::sin(2 * kPi * (200 * popT + 4000 * popT * popT));
                return bp(rng.White()) * 1.5f + bubble * 0.7f;
            };
            break;
        case Surface::Grass:
            bp.Set(4000, 0.7f);
            gen = [&](std::size_t i) {
                t = float(i) / kRate;
                // The level swings between 0.2 and 1 three times a second. Six whole swings fit in
                // the two-second loop, so the rhythm carries on through the join.
                return bp(rng.White()) * (0.6f + 0.4f * std::sin(2 * kPi * 3 * t));
            };
            break;
        case Surface::Sand:
            bp.Set(3000, 0.9f);
            crackle.Set(rng, 120, 2000, 6000, 0.002f, 0.5f);
            gen = [&](std::size_t) { return bp(rng.White()) + crackle(); };
            break;
        case Surface::Snow:
            crackle.Set(rng, 260, 700, 2200, 0.006f, 1.0f);
            lp.LowPass(400);
            gen = [&](std::size_t) { return crackle() + lp(rng.White()) * 0.6f; };
            break;
        case Surface::Water:
            bp.Set(1200, 0.6f);
            bp2.Set(400, 1.0f);
            gen = [&](std::size_t) {
                // About six splashes a second set the level, which then decays over 0.15 s and
                // lifts only the brighter of the two noise bands.
                if (rng.Uniform() < 6 / kRate) splash = rng.Range(0.5f, 1.0f);
                splash *= std::exp(-1.0f / (0.15f * kRate));
                return bp(rng.White()) * (0.3f + splash) + bp2(rng.White()) * 0.4f;
            };
            break;
        case Surface::Rock:
            lp.LowPass(180);
            // Few, low and long bursts, about 12 a second at 300 to 900 Hz, are heard as separate
            // knocks rather than a hiss.
            crackle.Set(rng, 12, 300, 900, 0.02f, 1.5f);
            gen = [&](std::size_t) { return lp(rng.White()) * 3.0f + crackle(); };
            break;
        case Surface::WheelSpin:
            lp.LowPass(2500);
            gen = [&](std::size_t i) {
                t = float(i) / kRate;
                // 1100 Hz with a 7 Hz vibrato of 25 Hz: the phase is the integral of the frequency.
                float ph = 2 * kPi * (1100 * t - 25 / (2 * kPi * 7) * std::cos(2 * kPi * 7 * t));
                return 0.5f * std::sin(ph) + 0.2f * std::sin(2 * ph) + 0.6f * lp(rng.White());
            };
            break;
    }
    // The peak is set after the crossfade, because mixing the two ends can change it.
    return Normalise(Loop(n, fade, gen), 0.5f);
}

// ---------------------------------------------------------------- engine

std::vector<float> EngineSamples(float rpm, int cylinders, bool onLoad) {
    // The limits keep the divisions below away from zero and bound the number of firings. The seed
    // is taken from the limited values.
    rpm = std::clamp(rpm, 300.0f, 12000.0f);
    cylinders = std::clamp(cylinders, 1, 16);
    Rng rng(std::uint32_t(rpm) * 31u + std::uint32_t(cylinders) * 7u + (onLoad ? 1u : 0u));
    float crankHz = rpm / 60.0f;
    float fireHz = crankHz * float(cylinders) / 2.0f;
    // Whole engine cycles (two turns) for about a second, so the firing rhythm repeats exactly.
    float cycle = 2.0f / crankHz;
    // At 1500 rpm the crank turns 25 times a second and a cycle lasts 0.08 s; 12.5 cycles round to
    // 13, a loop of 1.04 s or 45864 samples. With four cylinders that holds 52 firings, 0.02 s
    // apart.
    int cycles = std::max(1, int(std::lround(1.0f / cycle)));
    std::size_t n = std::size_t(std::lround(float(cycles) * cycle * kRate));
    // No more than a quarter of the loop is crossfaded; at 1500 rpm the 0.08 s limit applies.
    std::size_t fade = std::min(n / 4, Samples(0.08f));
    float formant = onLoad ? 190.0f : 140.0f;
    float decay = onLoad ? 0.010f : 0.007f;
    OnePole tone, intake;
    tone.LowPass(onLoad ? 4500.0f : 2500.0f);
    intake.LowPass(onLoad ? 1600.0f : 700.0f);
    BandPass roar;
    roar.Set(onLoad ? 650.0f : 420.0f, 1.2f);
    // Each firing: a pressure pulse ringing at the exhaust's resonance, a little uneven from one to the next.
    std::vector<float> strength(std::size_t(cycles * cylinders) + 8);
    for (float& s : strength) s = rng.Range(0.8f, 1.0f);
    float period = 1.0f / fireHz;
    auto gen = [&](std::size_t i) {
        float t = float(i) / kRate;
        float v = 0;
        int k = int(t / period);
        // Sums the latest three firings, since a pulse still rings when the next begins. With a
        // period of 0.02 s, t = 0.05 s gives k = 2 and pulses aged 0.01, 0.03 and 0.05 s. Firings
        // before time zero are skipped, and the crossfade covers that thinner start with the tail.
        for (int back = 0; back < 3; ++back) {
            int kk = k - back;
            if (kk < 0) break;
            float lt = t - float(kk) * period;
            float a = strength[std::size_t(kk) % strength.size()];
            v += a * Decay(lt, decay * 3) * (std::sin(2 * kPi * formant * lt) + 0.6f * std::sin(2 * kPi * formant * 2.1f * lt) * Decay(lt, decay));
        }
        // Crank and firing tones, the unevenness of the cylinders, and the intake's breath.
        v += 0.35f * Tone(fireHz, t) + 0.15f * Tone(crankHz * 0.5f, t);
        float noise = intake(rng.White()) * (onLoad ? 1.2f : 0.5f) + roar(rng.White()) * (onLoad ? 0.6f : 0.2f);
        // Only the pulses and tones pass this filter; the noise has already been shaped by its own
        // two.
        return tone(v) + noise;
    };
    return Normalise(Loop(n, fade, gen), 0.6f);
}

// ---------------------------------------------------------------- weather

std::vector<float> ThunderSamples(int variant) {
    Rng rng(std::uint32_t(variant) * 104729u + 3u);
    std::size_t n = Samples(4.5f);
    std::vector<float> s(n);
    OnePole lp, lp2;
    BandPass crack;
    crack.Set(1800, 0.5f);
    float swell = 0, swellTarget = 1;
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        // About 2.5 times a second the rumble gets a new loudness to aim for. The next line closes
        // 0.04% of the gap per sample, a time constant of 2500 samples or 57 ms, so the level
        // rolls without jumping.
        if (rng.Uniform() < 2.5f / kRate) swellTarget = rng.Range(0.3f, 1.0f);
        swell += (swellTarget - swell) * 0.0004f;
        // The rumble darkens as it fades: its cutoff starts at 460 Hz, is near 207 Hz after 0.6 s
        // and tends to 60 Hz.
        lp.LowPass(60 + 400 * Decay(t, 0.6f));
        lp2.LowPass(120);
        float rumble = lp(rng.White()) * 4 + lp2(rng.White()) * 2;
        // The sharp crack waits 50 ms, so it lands just after the rumble has risen.
        float hit = crack(rng.White()) * Decay(t - 0.05f, 0.12f) * (t > 0.05f ? 1.0f : 0.0f);
        s[i] = (rumble * swell * Decay(t, 1.6f) + hit * 1.5f) * Attack(t, 0.04f);
    }
    std::size_t tail = Samples(0.3f);
    // The slow decay has not reached zero at 4.5 s, so the last 0.3 s are drawn down to silence.
    for (std::size_t i = 0; i < tail; ++i) s[n - 1 - i] *= float(i) / float(tail);
    return Normalise(std::move(s), 0.8f);
}

std::vector<float> WindSamples() {
    Rng rng(4242);
    OnePole lp, gust;
    BandPass whistle;
    gust.LowPass(0.4f);
    lp.LowPass(500);
    return Normalise(Loop(Samples(6.0f), Samples(1.0f),
                          [&](std::size_t i) {
                              float t = float(i) / kRate;
                              // One gust lasts 3 s, so exactly two fit in the 6 s loop and the
                              // swell meets itself at the join. Changing the loop length means
                              // changing this period too.
                              float g = 0.5f + 0.5f * std::sin(2 * kPi * t / 6.0f * 2);
                              // The whistle's centre follows the gust between 700 and 1000 Hz,
                              // retuned on each sample with its history kept.
                              whistle.Set(700 + 300 * g, 6);
                              return lp(rng.White()) * (0.6f + 0.4f * g) * 2 + whistle(rng.White()) * 0.5f * g;
                          }),
                     0.4f);
}

std::vector<float> RainSamples() {
    Rng rng(777);
    BandPass hiss;
    hiss.Set(5000, 0.5f);
    Crackle drops;
    // About 900 very short bursts a second blur into a patter over the steady hiss.
    drops.Set(rng, 900, 2500, 8000, 0.0015f, 1.0f);
    return Normalise(Loop(Samples(4.0f), Samples(0.5f), [&](std::size_t) { return hiss(rng.White()) * 0.8f + drops(); }),
                     0.4f);
}

// Songbirds: short rising and falling whistles in phrases, with pauses between them.
std::vector<float> BirdSamples(int variant) {
    Rng rng(std::uint32_t(variant) * 7919u + 11u);
    const std::size_t n = Samples(8.0f);
    std::vector<float> s(n, 0.0f);
    float at = rng.Range(0.1f, 0.5f);
    // Notes start before 7.6 s and last at most 0.14 s, so they end before 7.74 s in an 8 s clip.
    // The silence left at the end lets it repeat without a crossfade.
    while (at < 7.2f) {
        // A phrase of a few notes, each a quick sweep around the bird's pitch.
        const float pitch = rng.Range(2600, 4200) * (1 + 0.15f * float(variant % 3));
        const int notes = 2 + int(rng.Uniform() * 5);
        for (int k = 0; k < notes && at < 7.6f; ++k) {
            const float len = rng.Range(0.05f, 0.14f), sweep = rng.Range(-0.35f, 0.45f);
            float phase = 0;
            const std::size_t from = Samples(at), count = Samples(len);
            for (std::size_t i = 0; i < count && from + i < n; ++i) {
                const float u = float(i) / float(count);
                const float hz = pitch * (1 + sweep * u) * (1 + 0.03f * std::sin(2 * kPi * 38 * u * len));
                // Adding up the phase step by step keeps the wave continuous while the pitch
                // sweeps and trembles.
                phase += 2 * kPi * hz / kRate;
                // The half-sine envelope starts each note from zero and brings it back close to
                // zero, so notes do not click.
                s[from + i] += std::sin(phase) * std::sin(kPi * u);
            }
            at += len + rng.Range(0.03f, 0.09f);
        }
        at += rng.Range(0.5f, 1.6f);
    }
    return Normalise(std::move(s), 0.5f);
}

}  // namespace

AudioClipPtr InterfaceEffect(const std::string& name) {
    // The prefix keeps effect names apart from the other keys in the shared cache, such as "wind".
    return Cached("fx:" + name, [&] { return Clip(name, Effect(name)); });
}

bool SurfaceFromName(const std::string& name, Surface& out) {
    std::string n = name;
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, Surface> names = {
        {"asphalt", Surface::Asphalt}, {"gravel", Surface::Gravel}, {"dirt", Surface::Dirt},
        {"mud", Surface::Mud},         {"grass", Surface::Grass},   {"sand", Surface::Sand},
        {"snow", Surface::Snow},       {"water", Surface::Water},   {"rock", Surface::Rock},
        {"wheelspin", Surface::WheelSpin}};
    auto it = names.find(n);
    // An unknown name leaves out untouched, so the caller's earlier value survives.
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

AudioClipPtr SurfaceLoop(Surface surface) {
    // Indexed by the enum value, so the order here must match Surface, and a new surface needs an
    // entry in the same place.
    static const char* names[] = {"asphalt", "gravel", "dirt", "mud", "grass", "sand", "snow", "water", "rock", "wheelspin"};
    std::string name = std::string("surface ") + names[int(surface)];
    return Cached(name, [&] { return Clip(name, SurfaceSamples(surface)); });
}

AudioClipPtr EngineLoop(float rpm, int cylinders, bool onLoad) {
    // The name doubles as the cache key, so anything that changes the sound has to appear in it,
    // including the load state.
    std::string name = "engine " + std::to_string(int(rpm)) + " rpm " + std::to_string(cylinders) + " cyl" +
                       (onLoad ? " on load" : " off load");
    return Cached(name, [&] { return Clip(name, EngineSamples(rpm, cylinders, onLoad)); });
}

AudioClipPtr Thunder(int variant) {
    std::string name = "thunder " + std::to_string(variant);
    return Cached(name, [&] { return Clip(name, ThunderSamples(variant)); });
}

AudioClipPtr WindLoop() {
    return Cached("wind", [] { return Clip("wind", WindSamples()); });
}

AudioClipPtr RainLoop() {
    return Cached("rain", [] { return Clip("rain", RainSamples()); });
}

AudioClipPtr BirdSong(int variant) {
    std::string name = "birds " + std::to_string(variant);
    return Cached(name, [&] { return Clip(name, BirdSamples(variant)); });
}

}  // namespace engine::ProceduralAudio
