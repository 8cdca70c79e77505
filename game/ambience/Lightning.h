#pragma once
// A thunderstorm: 4 to 7 s after the map starts a storm begins; 3 s later the lightning flickers
// three times (0.1 s, 0.3 s and 0.45 s flashes at 3, 3.2 and 3.55 s), the thunder rolls at 5 s, and the
// next storm begins 10 to 25 s after the thunder. The flash object carries the lens flare (and what
// else lights up with it: the sky's glow).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

class Lightning : public engine::Component {
  public:
    engine::Ref<engine::GameObject> LightningObj;
    engine::Ref<engine::AudioSource> thunderSound;

    void Start() override;
    void ThunderStart();

  private:
    void Flash(float hideAfter);
    void Hide();
    void Thunder();
    void SetFadeSpeed(float speed);
};
