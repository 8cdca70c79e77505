/*
 * Matches each grounded wheel's contact against the surface records and applies what matches to
 * the car. The ready event leads, after a delay, to Setup, which builds effects and sounds per
 * record and then lets Update run. Update finds a key for the wheel, Tag or WithTerrain looks it
 * up, and Apply carries out each match, calling SoundMute for the record the wheel leaves.
 * wheelLastGround and the per-wheel volume shares carry state from frame to frame. The skid-mark
 * queries use the same lookups but change nothing on the car.
 */
#include "game/terrain/GroundDetected.h"

#include <algorithm>
#include <exception>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/InputAPI.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/ParticalParent.h"
#include "game/vehicle/WheelMaterial.h"

using namespace engine;

namespace {

// A null reference gives null, so callers can pass an empty slot.
ParticalParent* HolderOf(const Ref<GameObject>& g) {
    return g ? g->GetComponent<ParticalParent>() : nullptr;
}

// The four effect arrays of a record, in the order set-up and muting walk them.
std::vector<Ref<GameObject>>* Arrays(GroundDetected::Ground& g, int kind) {
    switch (kind) {
        case 0:
            return &g.dustPartical;
        case 1:
            return &g.dustParticalLocal;
        case 2:
            return &g.skidPartical;
        default:
            return &g.skidParticalLocal;
    }
}

// The cases must keep the order used in Arrays, because Setup pairs template and array by kind; a
// swap would put skid effects into dust slots.
const Template* TemplateOf(const GroundDetected::Ground& g, int kind) {
    switch (kind) {
        case 0:
            return g.dustPaticleTemplate;
        case 1:
            return g.dustPaticleTemplateLocal;
        case 2:
            return g.skidPaticleTemplate;
        default:
            return g.skidPaticleTemplateLocal;
    }
}

}  // namespace

void GroundDetected::Awake() {
    Instance = this;
    start = false;
    wheelmeshMaterial.clear();
}

void GroundDetected::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar,
           [this](GameObject*) { Invoke("StartInvoke", kStartDelay, &GroundDetected::StartInvoke); });
}

void GroundDetected::StartInvoke() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    if (car) Setup(car);
}

void GroundDetected::Setup(GameObject* car) {
    // With dirtActive off, dirtyMaterials is not looked up here, and Apply skips dirt and washing
    // while it is unset.
    if (dirtActive) {
        dirtyMaterials = car->GetComponentInChildren<DirtyMaterials>(true);
        if (dirtyMaterials) dirtyMaterials->SetColor(MapDirtColor);
    }
    vc = car->GetComponentInChildren<VehicleController>(true);
    rigi = car->GetComponentInChildren<Rigidbody>(true);
    WCs.clear();
    // Without a vehicle controller the set-up ends before start is set, leaving no wheels to walk.
    if (!vc) return;
    for (WheelController* w : vc->wheels()) WCs.emplace_back(w);
    const int n = int(WCs.size());
    // At least four slots, and more for a car with more wheels, so a wheel index always fits: 2
    // wheels give 4 slots, 6 wheels give 6.
    const std::size_t slots = std::size_t(std::max(kWheelSlots, n));

    for (int i = 0; i < n; ++i) {
        WheelController* w = WCs[std::size_t(i)].get();
        GameObject* holder = nullptr;
        if (ParticleTemplate) {
            holder = Instantiate(*ParticleTemplate, w->transform());
            // The holder sits half a tyre width to the side, positive x for a right wheel and
            // negative otherwise: a tyre 0.2 wide gives 0.1 or -0.1.
            float half = w->tyreWidth / 2;
            holder->transform()->SetLocalPosition(
                {w->side == WheelSide::Right ? half : -half, w->rimColliderLocalHeight(), 0});
            holder->transform()->SetLocalRotation(Quaternion::identity());
        }
        GameObject* visual = w->visual.get();
        for (Ground& g : grounds)
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<Ref<GameObject>>& arr = *Arrays(g, kind);
                const Template* t = TemplateOf(g, kind);
                // No template means no effect of this kind; the emptied array makes Apply and
                // SoundMute pass over it.
                if (!t) {
                    arr.clear();
                    continue;
                }
                if (arr.empty()) arr.resize(slots);
                if (arr.size() < std::size_t(n)) arr.resize(std::size_t(n));
                // The two local kinds hang on the wheel's visual, the other two on the holder, and
                // both fall back to the wheel itself.
                const bool attached = kind == 1 || kind == 3;
                Transform* parent = attached ? (visual ? visual->transform() : w->transform())
                                             : (holder ? holder->transform() : w->transform());
                GameObject* fx = Instantiate(*t, parent);
                fx->transform()->SetLocalPosition(Vector3::zero());
                fx->transform()->SetLocalRotation(Quaternion::identity());
                arr[std::size_t(i)] = fx;
                // Local dust gets no wheel from here, and without one ParticalParent::Follow
                // leaves position and rotation alone.
                if (kind != 1)
                    if (auto* pp = fx->GetComponent<ParticalParent>()) pp->wc = w;
            }
    }

    for (Ground& g : grounds) {
        auto addSource = [&](const AudioClipPtr& clip) {
            auto* s = car->AddComponent<AudioSource>();
            s->playOnAwake = false;
            s->outputAudioMixerGroup = SurfaceMixerGroup;
            s->clip = clip;
            s->Play();
            s->loop = true;
            // The loop runs at zero volume from here on, until Apply raises it.
            s->SetVolume(0);
            return s;
        };
        if (g.dustSound) {
            g.soundDustVolume.assign(slots, 0.0f);
            g.dustS = addSource(g.dustSound);
        }
        if (g.skidSound) {
            g.soundSkidVolume.assign(slots, 0.0f);
            g.skidS = addSource(g.skidSound);
        }
    }

    if (InstanceMaterial)
        if (auto* tyres = car->GetComponentInChildren<WheelMaterial>(true))
            for (int k = 0; k < n && k < int(tyres->tiremesh.size()); ++k)
                if (MeshRenderer* r = tyres->tiremesh[std::size_t(k)].get())
                    wheelmeshMaterial.push_back(r->material());

    // -1 marks a wheel without a record, so its first Apply has no old surface to mute.
    wheelLastGround.assign(std::size_t(n), -1);
    // Puts the fresh effects away; Apply switches them back on for the surface in use.
    for (int g = 0; g < int(grounds.size()); ++g)
        for (int i = 0; i < n; ++i) SoundMute(g, i);
    // Set last, because Update indexes WCs and wheelLastGround together and needs both filled to
    // the same length.
    start = true;
}

void GroundDetected::Update() {
    if (!start) return;
    // While the handbrake is held no wheel is processed, so friction, drag, dirt, effects and
    // sounds stay as the last Apply left them.
    if (InputAPI::Instance && InputAPI::Instance->HandBrake()) return;
    for (int x = 0; x < int(WCs.size()); ++x) {
        WheelController* w = WCs[std::size_t(x)].get();
        // A wheel in the air keeps its last record, along with the friction, effects and sound
        // share that came with it.
        if (!w || !w->isGrounded()) continue;
        if (water) {
            Tag(x, "Water");
            continue;
        }
        std::string tag = FindGroundWithTag(*w);
        if (tag != "Terrain")
            Tag(x, tag);
        else
            WithTerrain(x, FindGroundWithTerrainIndex(*w));
    }
}

float GroundDetected::Immersion() const {
    if (!rigi) return 0;
    // The body's height from its colliders, not its wheels': what meets the water is the body.
    bool any = false;
    Bounds body;
    for (Collider* c : rigi->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger() || c->GetComponent<WheelController>()) continue;
        // The first box is copied rather than merged, so the default Bounds cannot stretch the
        // result.
        if (!any) body = c->bounds();
        else body.Encapsulate(c->bounds());
        any = true;
    }
    // A car with no solid collider, or one of no height, counts as dry; this also keeps the
    // division below from dividing by zero.
    if (!any || body.size().y <= 0) return 0;
    // A body 1.4 high with its lowest point at 0.2, in water at 0.9, gives 0.7 / 1.4 = 0.5.
    return std::clamp((waterLevel - body.min().y) / body.size().y, 0.0f, 1.0f);
}

// Each matching entry calls Apply, so a key repeated within one record applies it twice, dirt step
// included.
void GroundDetected::Tag(int x, const std::string& key) {
    for (int g = 0; g < int(grounds.size()); ++g)
        for (std::size_t k = 0; k < grounds[std::size_t(g)].tag.size(); ++k)
            if (grounds[std::size_t(g)].tag[k] == key) Apply(g, x, true);
}

// A failed lookup arrives as -1 and matches nothing unless a record lists -1; the wheel then keeps
// its last record.
void GroundDetected::WithTerrain(int x, int key) {
    for (int g = 0; g < int(grounds.size()); ++g)
        for (std::size_t k = 0; k < grounds[std::size_t(g)].terrainIndex.size(); ++k)
            if (grounds[std::size_t(g)].terrainIndex[k] == key) Apply(g, x, false);
}

void GroundDetected::Apply(int gi, int x, bool tagKey) {
    Ground& g = grounds[std::size_t(gi)];
    WheelController& w = *WCs[std::size_t(x)];
    // If records 0 and 2 both match, each frame applies 0 (muting 2) and then 2 (muting 0), so the
    // later one is left sounding and showing its effects.
    if (wheelLastGround[std::size_t(x)] != gi) {
        if (wheelLastGround[std::size_t(x)] >= 0) SoundMute(wheelLastGround[std::size_t(x)], x);
        wheelLastGround[std::size_t(x)] = gi;
    }
    // 10 km/h gives 1. At 50 km/h a texture key keeps 5 while a tag key is held to 1, so a
    // dustParticalIntensity of 0.1 yields 0.5 on a texture and 0.1 on a tagged object.
    float s = vc ? vc->speedKmh() * 0.1f : 0;
    // A texture key leaves the speed factor open: the stages below cap their own
    // inputs.
    if (tagKey) s = std::clamp(s, 0.0f, 1.0f);
    const float k = FindSkid(w);

    if (DirtyMaterials* dirt = dirtyMaterials.get()) {
        // Mud is thrown up by a wheel that rolls or spins: a fifth of the rate at 10 km/h and more, the
        // rest with the slip; a parked car (settling on its springs, under 1 km/h) stays as it is. Water
        // washes even a car standing in it.
        const float rolling = s < 0.1f ? 0.0f : std::min(s, 1.0f);
        // At 5 km/h with a slip of 0.3 this is 0.3 + 0.2 * 0.5 = 0.4.
        const float thrown = std::clamp(k + 0.2f * rolling, 0.0f, 1.0f);
        // The step is taken once per wheel, so four equally slipping wheels in mud dirty the car
        // four times as fast as one. Scaling by the frame time keeps the rate independent of the
        // frame rate.
        if (g.dirty)
            dirt->dirtIntensity = std::clamp(dirt->dirtIntensity + g.dirtIntensity * thrown * Time::deltaTime(), 0.0f, 1.0f);
        if (g.water)
            dirt->dirtIntensity = std::clamp(
                dirt->dirtIntensity - g.dirtIntensity * std::clamp(k, 0.2f, 1.0f) * Time::deltaTime(), 0.0f, 1.0f);
    }

    // SoundMute deactivates the effects of a surface that was left, so they are activated again
    // before their size is set.
    for (auto* arr : {&g.dustParticalLocal, &g.dustPartical}) {
        if (arr->empty() || std::size_t(x) >= arr->size()) continue;
        const Ref<GameObject>& fx = (*arr)[std::size_t(x)];
        if (!fx) continue;
        fx->SetActive(true);
        if (ParticalParent* pp = HolderOf(fx)) pp->SetPartical(s * g.dustParticalIntensity);
    }
    for (auto* arr : {&g.skidPartical, &g.skidParticalLocal}) {
        if (arr->empty() || std::size_t(x) >= arr->size()) continue;
        const Ref<GameObject>& fx = (*arr)[std::size_t(x)];
        if (!fx) continue;
        // A wheel turning slowly or backwards gets size 0 instead of being deactivated; the
        // wheel-spin effect needs more than 5 rpm forward.
        if (w.rpm() > 5) {
            fx->SetActive(true);
            if (ParticalParent* pp = HolderOf(fx)) pp->SetPartical(k, g.skidMinPaticle, g.skidMaxPaticle);
        } else if (ParticalParent* pp = HolderOf(fx)) {
            pp->SetPartical(0, g.skidMinPaticle, g.skidMaxPaticle);
        }
    }

    // In water the drag is the record's for a body under water to its roof, in proportion to how deep.
    if (rigi) rigi->SetDrag(g.water ? g.drag * Immersion() : g.drag);
    w.forwardFriction.slipCoefficient = g.fSlip;
    w.forwardFriction.forceCoefficient = g.fForce;
    w.sideFriction.slipCoefficient = g.sSlip;
    w.sideFriction.forceCoefficient = g.sForce;
    w.activeFrictionPreset = g.floorFriction;

    const int n = int(WCs.size());
    // Stores this wheel's share, adds the shares of all wheels to the current volume, then scales
    // by speed and intensity. The old volume feeds into the new one: from 0, with one share of
    // 0.25, s = 0.5 and intensity 1, the first call gives 0.125 and the next (0.125 + 0.25) * 0.5
    // = 0.1875.
    auto loudness = [&](AudioSource& src, std::vector<float>& shares, float share, float intensity) {
        if (std::size_t(x) < shares.size()) shares[std::size_t(x)] = share;
        for (int c = 0; c < n && std::size_t(c) < shares.size(); ++c)
            src.SetVolume(src.volume() + shares[std::size_t(c)]);
        src.SetVolume(src.volume() * s * intensity);
    };
    // With four wheels a dust share is 0.25 and a skid share 0.125, so full sets add up to 1 and
    // 0.5. The wheel count cannot be 0 here, since Apply works on an existing wheel.
    if (AudioSource* dust = g.dustS.get())
        loudness(*dust, g.soundDustVolume, 1.0f / float(n), g.dustSoundIntensity);
    if (AudioSource* skid = g.skidS.get())
        loudness(*skid, g.soundSkidVolume, 0.5f / float(n), g.skidSoundIntensity);
}

void GroundDetected::SoundMute(int gi, int i) {
    // An index outside the list, such as the -1 of a wheel without a record, is ignored.
    if (gi < 0 || gi >= int(grounds.size())) return;
    Ground& g = grounds[std::size_t(gi)];
    // Just this wheel's share is cleared, but the source is shared and drops to zero for all;
    // another wheel still on the record raises it again at its next Apply.
    if (AudioSource* skid = g.skidS.get()) {
        if (std::size_t(i) < g.soundSkidVolume.size()) g.soundSkidVolume[std::size_t(i)] = 0;
        skid->SetVolume(skid->volume() * 0);
    }
    if (AudioSource* dust = g.dustS.get()) {
        if (std::size_t(i) < g.soundDustVolume.size()) g.soundDustVolume[std::size_t(i)] = 0;
        dust->SetVolume(dust->volume() * 0);
    }
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<Ref<GameObject>>& arr = *Arrays(g, kind);
        // The first slot stands for the whole array: if its effect is missing or has no
        // ParticalParent, none of the array's effects are touched.
        if (arr.empty() || !HolderOf(arr.front()) || std::size_t(i) >= arr.size()) continue;
        const Ref<GameObject>& fx = arr[std::size_t(i)];
        if (!fx) continue;
        if (ParticalParent* pp = HolderOf(fx)) pp->SetPartical(0);
        fx->SetActive(false);
    }
}

std::string GroundDetected::FindGroundWithTag(const WheelController& wheelController) const {
    if (!wheelController.isGrounded()) return "Null";
    GameObject* g = wheelController.wheelHit().gameObject();
    return g ? g->tag : "Null";
}

Terrain* GroundDetected::Getterrain(GameObject* g) {
    return g ? g->GetComponent<Terrain>() : nullptr;
}

int GroundDetected::FindGroundWithTerrainIndex(const WheelController& wheelController) {
    if (!wheelController.isGrounded()) return -1;
    const WheelHit& hit = wheelController.wheelHit();
    GameObject* g = hit.gameObject();
    if (!g || !g->CompareTag("Terrain")) return -1;
    return GetDominantTerrainTexture(hit.point, wheelController, Getterrain(g));
}

int GroundDetected::GetDominantTerrainTexture(const Vector3& worldPos, const WheelController&, Terrain* t) {
    mix = GetTerrainTextureComposition(worldPos, t);
    if (mix.empty()) return -1;
    int best = 0;
    // The comparison is strict, so on a tie the lower layer wins, and all-zero weights give layer
    // 0. Weights 0.2, 0.5, 0.3 give 1.
    float max = 0;
    for (int n = 0; n < int(mix.size()); ++n)
        if (mix[std::size_t(n)] > max) {
            best = n;
            max = mix[std::size_t(n)];
        }
    return best;
}

std::vector<float> GroundDetected::GetTerrainTextureComposition(const Vector3& worldPos, Terrain* t) {
    if (!t || !t->terrainData()) return {};
    // These fields, like mix and cellMix, hold the latest lookup by any caller, skid-mark queries
    // included, so they are not tied to a particular wheel.
    terrain = t;
    terrainData = t->terrainData();
    terrainPos = t->GetPosition();
    const Vector3 size = terrainData->size();
    // World position to weight-map cell: on a terrain starting at x = -100 and 200 wide, with a
    // map 512 cells across, x = 0 falls in cell 256.
    const int mapX = int((worldPos.x - terrainPos.x) / size.x * float(terrainData->alphamapWidth()));
    const int mapZ = int((worldPos.z - terrainPos.z) / size.z * float(terrainData->alphamapHeight()));
    // Cells at or past terrainSize are refused before the read, and a read that throws is treated
    // the same way; the caller turns the empty result into -1.
    if (mapX >= terrainSize || mapZ >= terrainSize) return {};
    try {
        splatmapData = terrainData->GetAlphamaps(mapX, mapZ, 1, 1);
    } catch (const std::exception&) {
        return {};
    }
    cellMix.assign(std::size_t(splatmapData.GetLength(2)), 0.0f);
    for (int n = 0; n < splatmapData.GetLength(2); ++n) cellMix[std::size_t(n)] = splatmapData(0, 0, n);
    return cellMix;
}

float GroundDetected::FindSkid(const WheelController& w) const {
    VehicleController* car = vc.get();
    if (!car) return 0;
    const float m =
        w.smoothForwardSlip / car->forwardSlipThreshold + 0.2f * (w.smoothSideSlip / car->sideSlipThreshold);
    return m > skidTollerance ? m - skidTollerance : 0;
}

const GroundDetected::Ground* GroundDetected::LastRecordFor(const WheelController& wc) {
    const Ground* found = nullptr;
    std::string tag = FindGroundWithTag(wc);
    // Both scans run to the end without stopping at a match, so the result agrees with the record
    // whose friction Apply sets last when the water flag is off.
    if (tag != "Terrain") {
        for (const Ground& g : grounds)
            if (std::find(g.tag.begin(), g.tag.end(), tag) != g.tag.end()) found = &g;
        return found;
    }
    int index = FindGroundWithTerrainIndex(wc);
    for (const Ground& g : grounds)
        if (std::find(g.terrainIndex.begin(), g.terrainIndex.end(), index) != g.terrainIndex.end())
            found = &g;
    return found;
}

Color32 GroundDetected::GetSkidMarksColor(const WheelController& wc) {
    if (!wc.isGrounded()) return {0, 0, 0, 0};
    const Ground* g = LastRecordFor(wc);
    return g ? g->SkidMarksColor : Color32{0, 0, 0, 0};
}

int GroundDetected::GetGroundIndexData(const WheelController& wheelController) {
    int index = FindGroundWithTerrainIndex(wheelController);
    if (index < 0) return -1;
    // Stops at the first match, unlike LastRecordFor: if records 0 and 2 list the same layer, this
    // returns 0 while that one picks record 2.
    for (int g = 0; g < int(grounds.size()); ++g) {
        const auto& list = grounds[std::size_t(g)].terrainIndex;
        if (std::find(list.begin(), list.end(), index) != list.end()) return g;
    }
    return -1;
}

std::vector<MaterialPtr> GroundDetected::SkidMarkMaterials() const {
    std::vector<MaterialPtr> out;
    // Records without a material still add their null entry, so positions in the result equal
    // positions in grounds.
    for (const Ground& g : grounds) out.push_back(g.SkidMarksNormal);
    return out;
}
