#pragma once
// Shows the coin balance on its label and follows every change. An empty purse reads "00.000", any
// other balance "###,###" (a negative one, possible until the next read repairs it, with its sign).
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"

namespace engine {
class UILabel;
class TweenScale;
}  // namespace engine

class CoinLabel : public engine::Component {
  public:
    engine::Ref<engine::UILabel> CoinLB;

    static std::string CoinText(int coins);

    void Start() override;
    void OnDestroy() override { changed_.Disconnect(); }

  private:
    void Show(const Data::MoneyCase& total);
    engine::ScopedConnection changed_;
};

// The not-enough-coins feedback on the coin label: a scale pulse and red for a second, then back to
// the label's green.
class LowCoinAnimation : public engine::Component {
  public:
    static constexpr float kBlinkSeconds = 1;
    static inline engine::Ref<LowCoinAnimation> Instance;

    engine::Ref<engine::TweenScale> tS;

    // The coin label's own colour.
    static engine::Color NormalColor();

    void Awake() override { Instance = this; }
    void OnEnable() override;
    void BlinkError();
    void BlinkEnd();
};
