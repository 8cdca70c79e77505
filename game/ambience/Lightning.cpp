/*
 * Runs storms as a chain of timed calls with no update method. ThunderStart books three flashes
 * and the thunder, and Thunder books the next ThunderStart, so the cycle renews itself even when
 * the flash object or the sound is unset.
 */
#include "game/ambience/Lightning.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Effects.h"

void Lightning::Start() { Invoke("ThunderStart", engine::Random::Range(4.0f, 7.0f), &Lightning::ThunderStart); }

void Lightning::ThunderStart() {
    SetFadeSpeed(20);
    // The hides land 3.1, 3.5 and 4.0 s into the storm, each before the next flash begins, so none
    // cuts a later flash short.
    Invoke("Flash1", 3.0f, [this] { Flash(0.1f); });
    Invoke("Flash2", 3.2f, [this] { Flash(0.3f); });
    Invoke("Flash3", 3.55f, [this] {
        SetFadeSpeed(5);
        Flash(0.45f);
    });
    Invoke("Thunder", 5.0f, &Lightning::Thunder);
}

void Lightning::Flash(float hideAfter) {
    if (LightningObj) LightningObj->SetActive(true);
    Invoke("Hide", hideAfter, &Lightning::Hide);
}

void Lightning::Hide() {
    if (LightningObj) LightningObj->SetActive(false);
}

void Lightning::Thunder() {
    if (thunderSound) thunderSound->Play();
    Invoke("ThunderStart", engine::Random::Range(10.0f, 25.0f), &Lightning::ThunderStart);
}

void Lightning::SetFadeSpeed(float speed) {
    if (!LightningObj) return;
    if (auto* flare = LightningObj->GetComponent<engine::LensFlare>()) flare->fadeSpeed = speed;
}
