#pragma once
// Asking for store ratings, and the version gift:
// - RateUsControl considers the rating prompt every few garage visits, for players above level 2
//   who have not gone to the store to rate yet;
// - RateBoost shows a one-time offer (coins for a rating) when the game web service enables it for
//   the player's location code ("/vesko.aspx" answering "ok"), with the service's picture;
// - BetaGift gives players of game version 1 their coins once.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Texture2D;
class UITexture;
}  // namespace engine

class RateUsControl : public engine::Component {
  public:
    engine::GameObject* body = nullptr;
    int showRate = 5;  // the prompt is considered on every showRate-th visit
    int mod = 0;       // the visit counter as read

    void Start() override;
    void ClickGo();
    void ClickLater();
};

class RateBoost : public engine::Component {
  public:
    static constexpr int kReward = 50000;

    std::shared_ptr<engine::Texture2D> rtsImg;
    engine::GameObject* Body = nullptr;
    engine::UITexture* textView = nullptr;

    void Start() override;
    void ClickRTS();
    void ClickCLOSE();

  private:
    engine::Routine Offer();
};

class BetaGift : public engine::Component {
  public:
    static constexpr int kGift = 500000;
    void Start() override;
};
