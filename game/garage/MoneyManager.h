#pragma once
// The one place coins change. Every earning and spending goes through AddMoney, which stores the new
// balance and announces it; the coin labels follow the announcement. Nothing is cached: every read
// asks the save store, so all readers see the stored balance.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"

class MoneyManager : public engine::Component {
  public:
    static inline engine::Ref<MoneyManager> Instance;
    static inline engine::Event<void(const Data::MoneyCase& total)> OnChangeMoney;

    void Awake() override { Instance = this; }

    // Adds coins (negative to remove) to the stored balance and announces the new balance.
    void AddMoney(int coins);
    // Removes the price without checking: callers that may refuse ask IsPurchase first.
    void SpendMoney(int price) { AddMoney(-price); }
    int GetMoney() const;
    int GetOldMoney() const { return GetMoney(); }
    bool IsPurchase(int price) const { return GetMoney() >= price; }
    // Announces a balance the caller stored itself.
    void RunEvent(const Data::MoneyCase& total) { OnChangeMoney.Raise(total); }
};
