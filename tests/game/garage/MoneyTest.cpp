// Coins: the one entry point for changes, the coin label that follows them and the red blink.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/MoneyManager.h"

namespace garagetest {
namespace {

using namespace engine;

// Puts the purse, its label and the red blink together the way they meet in play: MoneyManager
// changes and announces the balance, CoinLabel writes it out and LowCoinAnimation colours and
// pulses the same label. The listener in the constructor keeps each announced balance in seen, so
// a test can compare what was stored, announced and shown. It subscribes after Build, so the list
// starts with the test's own first change.
class MoneyTest : public GarageTest {
  protected:
    MoneyTest() {
        Build([&] {
            money = GameObject::Create("MoneyManager")->AddComponent<MoneyManager>();
            GameObject* g = GameObject::Create("Coins");
            label = g->AddComponent<UILabel>();
            label->color = LowCoinAnimation::NormalColor();
            auto* pulse = g->AddComponent<TweenScale>();
            pulse->from = {1, 1, 1};
            pulse->to = {1.3f, 1.3f, 1};
            pulse->duration = 0.2f;
            pulse->style = UITweener::Style::PingPong;
            // The pulse starts switched off, so a test that finds it enabled knows the blink did
            // it.
            pulse->SetEnabled(false);
            coins = g->AddComponent<CoinLabel>();
            blink = g->AddComponent<LowCoinAnimation>();
            return 0;
        });
        changed = MoneyManager::OnChangeMoney.Subscribe([this](const Data::MoneyCase& m) { seen.push_back(m.Coin); });
    }
    MoneyManager* money = nullptr;
    UILabel* label = nullptr;
    CoinLabel* coins = nullptr;
    LowCoinAnimation* blink = nullptr;
    std::vector<int> seen;
    // Declared after seen and so destroyed before it: the callback writes to that list, which has
    // to outlive the connection.
    ScopedConnection changed;
};

TEST(CoinText, AnEmptyPurseReadsZeroPointZeroZeroZeroOtherwiseGroupedThousands) {
    // Zero alone has its own text. Other amounts are grouped in threes with no leading zeros, a
    // minus stays in front of the groups, and the last row is the largest int.
    const std::pair<int, const char*> cases[] = {
        {0, "00.000"},         {7, "7"},          {999, "999"},       {1000, "1,000"},
        {52500, "52,500"},     {50000, "50,000"}, {1234567, "1,234,567"}, {-1500, "-1,500"},
        {2147483647, "2,147,483,647"},
    };
    for (auto [coins, text] : cases) EXPECT_EQ(CoinLabel::CoinText(coins), text) << coins;
}

TEST_F(MoneyTest, ANewPlayerHasFiftyThousandCoinsWithNothingStored) {
    EXPECT_EQ(money->GetMoney(), 50000);
    EXPECT_EQ(money->GetOldMoney(), 50000);
    EXPECT_EQ(label->text(), "50,000");
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::MONEYCASE));
    // A price equal to the whole balance can be paid; one coin more cannot.
    EXPECT_TRUE(money->IsPurchase(50000));
    EXPECT_FALSE(money->IsPurchase(50001));
}

TEST_F(MoneyTest, EveryChangeIsStoredAnnouncedAndShown) {
    money->AddMoney(2500);
    EXPECT_EQ(DB::Get_Coin().Coin, 52500);
    EXPECT_EQ(label->text(), "52,500");
    money->SpendMoney(52500);  // the whole purse
    EXPECT_EQ(label->text(), "00.000");
    // One announcement for each change, in order: 50,000 + 2,500 = 52,500, then 0.
    EXPECT_EQ(seen, (std::vector<int>{52500, 0}));
    EXPECT_EQ(PlayerPrefs::HasKey(Data::MONEYCASE), true);
    EXPECT_EQ(money->GetMoney(), 0);
}

TEST_F(MoneyTest, AnUncheckedOverspendShowsItsMinusUntilTheNextReadRepairsIt) {
    // SpendMoney does not check the balance: 50,000 - 51,500 = -1,500 is stored and announced as
    // it is, so a caller has to ask IsPurchase first.
    money->SpendMoney(51500);
    EXPECT_EQ(seen.back(), -1500);
    EXPECT_EQ(label->text(), "-1,500");
    // Reading the store mends a negative balance, and stores the mend.
    EXPECT_EQ(money->GetMoney(), 0);
    // Decodes the raw stored string, because a read through the money code could do the mending
    // itself and prove nothing about what was stored.
    EXPECT_EQ(RecordCodec::DecodeAs<Data::MoneyCase>(DB::ToByte(PlayerPrefs::GetString(Data::MONEYCASE, ""))).Coin, 0);
    // The 300 is added to the mended 0. On the old balance the label would read -1,200.
    money->AddMoney(300);
    EXPECT_EQ(label->text(), "300");
}

TEST_F(MoneyTest, RunEventAnnouncesABalanceWithoutStoringIt) {
    Data::MoneyCase m;
    m.Coin = 777;
    money->RunEvent(m);
    EXPECT_EQ(label->text(), "777");
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::MONEYCASE));
}

TEST_F(MoneyTest, ADestroyedLabelNoLongerListens) {
    // The fixture's own listener is counted as well, so the test compares with the count before
    // and does not expect zero.
    std::size_t before = MoneyManager::OnChangeMoney.SubscriberCount();
    Destroy(coins->gameObject());
    Frames(1);
    EXPECT_EQ(MoneyManager::OnChangeMoney.SubscriberCount(), before - 1);
    money->AddMoney(10);  // nothing left to reach
    EXPECT_EQ(seen.back(), 50010);
}

TEST_F(MoneyTest, NotEnoughCoinsBlinksRedForASecondThenTheLabelIsGreenAndItsOwnSizeAgain) {
    EXPECT_EQ(LowCoinAnimation::Instance.get(), blink);
    blink->BlinkError();
    EXPECT_EQ(label->color, Color::red());
    auto* pulse = label->GetComponent<TweenScale>();
    EXPECT_TRUE(pulse->enabled());
    // The pulse takes 0.2 seconds each way, so at 0.3 it is on its way back and the scale differs
    // from 1. At 0.4 it would be back at its start and the check would fail.
    Seconds(0.3);
    EXPECT_NE(label->transform()->localScale(), Vector3(1, 1, 1));  // pulsing
    EXPECT_EQ(label->color, Color::red());
    // Now 1.05 seconds after the blink began, just past its one second. The scale has to be put
    // back, since a pulse can be stopped at any size.
    Seconds(0.75);
    EXPECT_FALSE(pulse->enabled());
    EXPECT_EQ(label->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(Color32(label->color), Color32(130, 245, 54, 255));
}

}  // namespace
}  // namespace garagetest
