// What a finished run is worth: the stars, the time bonus, the damage cost and its cap, the car's
// bonus, the coins paid into the store, and the advert button's turns.
#include <gtest/gtest.h>

#include "EventFixture.h"

namespace {

using namespace eventtest;

class EventResultTest : public EventTest {
  protected:
    // The bonus is written after Begin() has made the car and before Finish() wakes it. The other
    // two kinds are built so that the map is complete, but the hill climb is the one that is run.
    void Build(const Figures& f, int carBonus = 0) {
        Begin();
        car->GetComponent<CarBonus>()->Bonus = carBonus;
        hill = AddEvent(GameMode::HILLCLIMBING, 0, 0, f);
        AddEvent(GameMode::ROCKCLIMBING, 0, 0, f);
        AddEvent(GameMode::RACING, 0, 0, f);
        Finish();
    }
    // Finishes the hill climb with the seconds left and the damage booked.
    void Run(int secondsLeft, float damage) {
        StartEvent(hill);
        Pass(hill.timeStart);
        // Damage is booked directly on the mode in place of real collisions, and the timer is set
        // last, just before the finish, so that no whole second is lost on the way.
        hill.mode->damageAmount = damage;
        manager->SetTimer(secondsLeft);
        Pass(hill.finish);
        Frames(1);
    }
    Built hill;
};

TEST_F(EventResultTest, StarsForTimeLeftAndForNoDamage) {
    struct Case {
        int left;
        float damage;
        Vardo::Star stars;
    };
    Build(Figures{});
    // One star is given for finishing, one for at least starTime seconds left and one for no
    // damage. The last case shows that exactly 10 seconds are enough.
    for (const Case& c :
         {Case{12, 0, Vardo::Star::THREE}, Case{8, 0, Vardo::Star::TWO}, Case{8, 3, Vardo::Star::ONE},
          Case{12, 3, Vardo::Star::TWO}, Case{10, 0, Vardo::Star::THREE}}) {
        // A fresh mode for each case is judged without running an event; the seconds left come
        // from the manager's timer.
        auto* mode = GameObject::Create("Mode")->AddComponent<HillClimbing>();
        mode->starTime = 10;
        mode->damageAmount = c.damage;
        manager->SetTimer(c.left);
        EXPECT_EQ(mode->Succes().star, c.stars) << c.left << " s left, damage " << c.damage;
    }
}

TEST_F(EventResultTest, TheRewardIsPaidWithTheCarBonusAndTheDamageCostCapped) {
    Figures f;
    f.successPrice = 100;
    f.timeMultiplier = 2;
    f.starMultiplier = 50;
    f.damageMultiplier = 3;
    f.maxDamagePrice = 40;
    f.starTime = 10;
    f.timeLimit = 60;
    Build(f, 15);
    // Only the difference is compared, so coins already in the store do not matter.
    const int before = DB::Get_Coin().Coin;
    Run(12, 20);
    const Vardo::levelprice& r = success->success;
    EXPECT_EQ(r.star, Vardo::Star::TWO);
    // 12 seconds left times 2 is 24, and two stars times 50 is 100. Damage of 20 times 3 is 60, of
    // which 40 is charged: 24 + 100 + 100 - 40 = 184.
    EXPECT_FLOAT_EQ(r.succesPrice, 24);
    EXPECT_FLOAT_EQ(r.bonusPrice, 100);
    EXPECT_FLOAT_EQ(r.damagePrice, 60) << "shown before the cap";
    EXPECT_FLOAT_EQ(r.defaultPrice, 100);
    EXPECT_FLOAT_EQ(r.total, 199) << "184 and the car's 15";
    // The limit of 60 less the 12 seconds left.
    EXPECT_FLOAT_EQ(r.succesTime, 48) << "seconds used";
    EXPECT_EQ(DB::Get_Coin().Coin - before, 199);
    EXPECT_EQ(TextOf(success->TotalPriceLB), "199");
    EXPECT_EQ(TextOf(success->TimeLB), "48 Sc");
    EXPECT_TRUE(Shown(success->Stars[0]));
    EXPECT_TRUE(Shown(success->Stars[1]));
    EXPECT_FALSE(Shown(success->Stars[2]));
    EXPECT_EQ(success->adBonus, 199);
}

TEST_F(EventResultTest, AFractionOfACoinIsNotPaid) {
    Figures f;
    f.successPrice = 99.9f;
    // With the three multipliers at 0, the success price alone makes up the total.
    f.timeMultiplier = 0;
    f.starMultiplier = 0;
    f.damageMultiplier = 0;
    Build(f);
    const int before = DB::Get_Coin().Coin;
    Run(30, 0);
    EXPECT_FLOAT_EQ(success->success.total, 99.9f);
    // The coins are cut to 99, not rounded to 100, while the label keeps the fraction.
    EXPECT_EQ(DB::Get_Coin().Coin - before, 99);
    EXPECT_EQ(TextOf(success->TotalPriceLB), "99.9");
}

TEST_F(EventResultTest, TheAdvertButtonShowsAtEverySecondResultFromTheFirst) {
    Build(Figures{});
    std::vector<bool> shown;
    for (int run = 0; run < 5; ++run) {
        // Later runs restart the event that is already active, so no start question is answered
        // and the car goes straight to the gate.
        if (run > 0) {
            manager->On_Restart();
            manager->On_Continue();
            Frames(1);
            Pass(hill.timeStart);
            Pass(hill.finish);
            Frames(1);
        } else {
            Run(30, 0);
        }
        shown.push_back(Shown(success->adButton));
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));
    // The advert pays the run's coins once more.
    const int before = DB::Get_Coin().Coin;
    success->AdClick();
    // The button goes after the click, so one result can be doubled once.
    EXPECT_EQ(DB::Get_Coin().Coin - before, success->adBonus);
    EXPECT_FALSE(Shown(success->adButton));
}

}  // namespace
