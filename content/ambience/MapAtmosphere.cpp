/*
 * Gives a map its background sounds and, where the data asks for one, a thunderstorm.
 * ReadMapAtmosphere turns the map's entry in the JSON file into figures, and FitMapAtmosphere
 * builds an object tree from them. The looping sources are handed to the AtmosphericSystem on the
 * root through its item list, while the storm's flash and thunder are handed to a Lightning
 * component. The sources play through the mixer's Atmospheric group.
 */
#include "content/ambience/MapAtmosphere.h"

#include "content/Content.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Effects.h"
#include "engine/render/SkyFlash.h"
#include "game/ambience/AtmosphericItem.h"
#include "game/ambience/AtmosphericSystem.h"
#include "game/ambience/Lightning.h"

namespace content {

namespace {

using namespace engine;

// The names the data may use; Choice gives an index into this list. A name added here also needs a
// branch in ClipOf, which otherwise answers with the wind loop.
const std::vector<std::string> kSounds{"birds", "wind", "rain"};

AudioClipPtr ClipOf(const AmbientSound& s) {
    if (s.sound == "birds") return ProceduralAudio::BirdSong(s.variant);
    if (s.sound == "rain") return ProceduralAudio::RainLoop();
    return ProceduralAudio::WindLoop();
}

AudioMixerGroupPtr AtmosphericGroup() {
    auto groups = GameMixer()->FindMatchingGroups("Atmospheric");
    // Without a matching group the source gets a null output group instead of a read from an empty
    // list.
    return groups.empty() ? nullptr : groups.front();
}

AudioSource* Source(GameObject* g, const AudioClipPtr& clip, bool loop) {
    auto* s = g->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->playOnAwake = false;
    s->outputAudioMixerGroup = AtmosphericGroup();
    return s;
}

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
}

}  // namespace

std::optional<MapAtmosphereFigures> ReadMapAtmosphere(const std::string& map) {
    const DataFile file = DataFile::Read(ContentDir() + "/ambience/atmosphere.json");
    const auto entry = file.root().Find(map);
    // A map without an entry is not an error: the empty result makes FitMapAtmosphere build
    // nothing and log nothing for it.
    if (!entry) return std::nullopt;
    MapAtmosphereFigures f;
    f.loopTime = entry->Integer("loopTime", 1, 3600);
    for (const DataValue& v : entry->Get("sounds").Items(1, 16)) {
        AmbientSound s;
        s.sound = kSounds[v.Choice("sound", kSounds)];
        s.variant = v.Integer("variant", 0, 9, 0);
        s.volume = v.Number("volume", 0, 1);
        s.maxDuration = v.Number("maxDuration", 0.1f, 600);
        f.sounds.push_back(s);
    }
    if (const auto storm = entry->Find("thunderstorm")) {
        Thunderstorm t;
        const std::vector<float> at = storm->Get("at").AsNumbers(3, -100000, 100000);
        t.at = {at[0], at[1], at[2]};
        t.brightness = storm->Number("brightness", 0, 4);
        t.volume = storm->Number("volume", 0, 1);
        f.thunderstorm = t;
    }
    return f;
}

void FitMapAtmosphere(const std::string& map) {
    std::optional<MapAtmosphereFigures> f;
    std::vector<std::string> errors;
    // f gets a value only if the read runs to its end. Faults collected on the way are logged, and
    // with f still empty the map is left without an atmosphere.
    CollectDataErrors(errors, [&] { f = ReadMapAtmosphere(map); });
    for (const std::string& e : errors) Debug::LogError(e);
    if (!f) return;

    GameObject* root = GameObject::Create("Atmosphere");
    auto* schedule = root->AddComponent<AtmosphericSystem>();
    schedule->LoopTime = f->loopTime;
    int n = 0;
    for (const AmbientSound& s : f->sounds) {
        // The running number keeps names distinct when a sound repeats: birds, wind, birds become
        // Ambient_birds_0, Ambient_wind_1 and Ambient_birds_2.
        GameObject* g = Child(root, "Ambient_" + s.sound + "_" + std::to_string(n++));
        AudioSource* source = Source(g, ClipOf(s), true);
        // The source starts silent; the volume from the data goes to the item as its maxVolume.
        source->SetVolume(0);
        auto* item = g->AddComponent<AtmosphericItem>();
        item->ASource = source;
        item->maxVolume = s.volume;
        item->maxDuration = s.maxDuration;
        schedule->SoundItemList.push_back(item);
    }
    if (f->thunderstorm) {
        GameObject* storm = Child(root, "Thunderstorm");
        auto* lightning = storm->AddComponent<Lightning>();
        GameObject* flash = Child(storm, "Flash");
        // This sets the world position, so the figures in the data are map coordinates whatever
        // the parents' transforms are.
        flash->transform()->SetPosition(f->thunderstorm->at);
        auto* flare = flash->AddComponent<LensFlare>();
        flare->color = Color(0.85f, 0.9f, 1, 1);
        flare->brightness = 2;
        flash->AddComponent<SkyFlash>()->intensity = f->thunderstorm->brightness;
        // The flash starts switched off, with its flare and sky light already set up, and
        // Lightning receives the whole object.
        flash->SetActive(false);
        lightning->LightningObj = flash;
        // Thunder hangs beside the flash, not under it, so switching the flash object off does not
        // deactivate the sound. It does not loop.
        AudioSource* thunder = Source(Child(storm, "Thunder"), ProceduralAudio::Thunder(0), false);
        thunder->SetVolume(f->thunderstorm->volume);
        lightning->thunderSound = thunder;
    }
}

}  // namespace content
