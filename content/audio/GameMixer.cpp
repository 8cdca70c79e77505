#include "content/Content.h"

namespace content {

engine::AudioMixerPtr GameMixer() {
    // One mixer for the whole game, as the scenes share one mixer asset.
    static engine::AudioMixerPtr mixer = [] {
        auto m = engine::AudioMixer::Create("GameMixer");
        auto master = m->master();
        auto sfx = m->AddGroup("Sfx");
        auto car = m->AddGroup("Car");
        auto atmospheric = m->AddGroup("Atmospheric");
        m->AddGroup("Surface", car.get());
        m->ExposeVolume("Master", master);
        m->ExposeVolume("Sfx", sfx);
        m->ExposeVolume("Car", car);
        m->ExposeVolume("Atmospheric", atmospheric);
        m->ExposeLowPass("lowPassFrequency", master);
        return m;
    }();
    return mixer;
}

}  // namespace content
