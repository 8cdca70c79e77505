// The upgrade lines on the garage's displayed car and on its page, as a player buys them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "engine/headless/Scenario.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/DamageSystem.h"
#include "game/vehicle/UpgradeSystem.h"

namespace {

using namespace engine;
using Vardo::UpgradeType;

const std::string kCar = "Lada_Niva_1990";

// Opens the garage scene and lets 2.1 seconds run, so the displayed car is there before its prices
// are changed or its parts read.
class UpgradeTest : public flowtest::FlowTest {
  protected:
    UpgradeTest() {
        Open(SCENES::MAIN);
        Seconds(2.1);
    }
    std::string See(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "upgrade.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    GameObject* Car() const { return SceneCarLoader::Instance->LOADED_CAR.get(); }
    UpgradeSystem* Upgrades() const { return Car()->GetComponent<UpgradeSystem>(); }
    VehicleController* Vehicle() const { return Car()->GetComponent<VehicleController>(); }
    // Finds a row by the line's name in the page, which is also the ending of its key in the
    // store. The name must exist, as the result is used unchecked.
    UpgradeButton* Row(const char* line) const {
        return At(std::string("UI Root/UpgradePage/") + line)->GetComponent<UpgradeButton>();
    }
    // Every line of the displayed car priced in units of 1000 coins and five steps, then the page.
    void OpenPage(int coins) {
        // Fixed prices make the tests independent of the car's own data. They are set before the
        // page opens, so its rows show them from the start.
        for (UpgradeData& d : Upgrades()->upgradeDatas) {
            d.StepPrice = 1000;
            d.step = 5;
        }
        DB::Set_Coin({coins});
        ASSERT_EQ(See("0 tap-text Upgrade\n"), "");
    }
    static int Coins() { return DB::Get_Coin().Coin; }
};

TEST_F(UpgradeTest, StepsCostOneUnitMoreEachAndTheRowShowsWhatIsBought) {
    OpenPage(50000);
    UpgradeButton* engineRow = Row("ENGINE");
    EXPECT_EQ(Text("UI Root/UpgradePage/ENGINE/Info"), "Engine Power");
    EXPECT_EQ(Text("UI Root/UpgradePage/ENGINE/Price"), "1,000");
    EXPECT_EQ(Text("UI Root/UpgradePage/ENGINE/Step"), "0/5");

    int before = Coins();
    // Each price is measured as the drop in the balance. Step n costs n times the unit, so two
    // steps cost 1000 and 2000 and the row then asks 3,000.
    std::vector<int> paid;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(See("0 tap-text \"Engine Power\"\n"), "");
        paid.push_back(before - Coins());
        before = Coins();
    }
    EXPECT_EQ(paid, (std::vector<int>{1000, 2000}));
    // Two of five steps fill the bar to 2 / 5 = 0.4.
    EXPECT_FLOAT_EQ(engineRow->UpSlide->value(), 0.4f);
    EXPECT_EQ(Text("UI Root/UpgradePage/ENGINE/Step"), "2/5");
    EXPECT_EQ(Text("UI Root/UpgradePage/ENGINE/Price"), "3,000");
    // A line is stored under the car's key followed directly by the line's name, with no
    // separator.
    EXPECT_EQ(DB::ReadUpgrade(kCar + "ENGINE").CurrentStep, 2);

    // Bought on the garage car, the power is the one a freshly built car of the same store gets.
    const float garagePower = Vehicle()->engine.maxPower;
    // This second car never saw the purchase and can only know it from the store. It needs a frame
    // to start before its engine is read.
    GameObject* fresh = Instantiate(*Resources::Load("CARS/" + kCar));
    Frames(1);
    EXPECT_FLOAT_EQ(fresh->GetComponent<VehicleController>()->engine.maxPower, garagePower);
    // Entry 0 is the engine line. The steps add up linearly: base power plus two times the step
    // value.
    EXPECT_FLOAT_EQ(garagePower, Upgrades()->ENGINE_POWER + 2 * Upgrades()->upgradeDatas[0].stepValue);
}

TEST_F(UpgradeTest, TheLastStepTurnsTheRowAndFurtherTapsSpendNothing) {
    OpenPage(50000);
    UpgradeButton* row = Row("DAMAGE");
    // Read before the first purchase, so it is the base to which the five steps are added.
    const float tolerance = Car()->GetComponent<DamageSystem>()->DamageTolarance;
    std::vector<int> paid;
    // The five steps cost 15000 together, well within the 50000 coins, so only the last step can
    // stop the buying.
    for (int i = 0; i < 5; ++i) {
        int before = Coins();
        ASSERT_EQ(See("0 tap-text \"Impact Tolerance\"\n"), "");
        paid.push_back(before - Coins());
    }
    EXPECT_EQ(paid, (std::vector<int>{1000, 2000, 3000, 4000, 5000}));
    // A complete line takes the row's own maxColor and hides its price, as there is nothing left
    // to buy.
    EXPECT_EQ(Color32(row->upButtonBack->color), row->maxColor);
    EXPECT_FALSE(Active("UI Root/UpgradePage/DAMAGE/Price"));
    EXPECT_FLOAT_EQ(Car()->GetComponent<DamageSystem>()->DamageTolarance,
                    tolerance + 5 * Upgrades()->upgradeDatas[2].stepValue);

    const int left = Coins();
    ASSERT_EQ(See("0 tap-text \"Impact Tolerance\"\n"), "");
    EXPECT_EQ(Coins(), left);
    EXPECT_EQ(DB::ReadUpgrade(kCar + "DAMAGE").CurrentStep, 5);
    EXPECT_EQ(Text("UI Root/UpgradePage/DAMAGE/Step"), "5/5");
}

TEST_F(UpgradeTest, APurchaseTheCoinsDoNotCoverBlinksAndChangesNothing) {
    OpenPage(3000);
    // The row labelled "Turbo Boost" is the line called GEARBOX in the page and the store, and it
    // acts on the engine's forced induction.
    ASSERT_EQ(See("0 tap-text \"Turbo Boost\"\n"), "");  // 1000
    // Read after the successful purchase, so the value already contains one step and must not
    // change again.
    const float boost = Vehicle()->engine.forcedInduction.maxPowerGainMultiplier;
    // 2000 coins are left, so this adds -1 and leaves 1999, one short of the second step's price.
    MoneyManager::Instance->AddMoney(1999 - Coins());
    ASSERT_EQ(See("0 tap-text \"Turbo Boost\"\n"), "");  // 2000: short by one
    EXPECT_EQ(Coins(), 1999);
    EXPECT_EQ(DB::ReadUpgrade(kCar + "GEARBOX").CurrentStep, 1);
    EXPECT_EQ(Text("UI Root/UpgradePage/GEARBOX/Step"), "1/5");
    EXPECT_FLOAT_EQ(Vehicle()->engine.forcedInduction.maxPowerGainMultiplier, boost);
    // The coins flash red.
    EXPECT_EQ(See("0 expect color 1,999 255 0 0\n"), "");
}

TEST_F(UpgradeTest, EnablingTheCarAgainDoesNotAddTheStepsTwice) {
    // The steps go straight into the store without the page, so the displayed car learns of them
    // only when it is enabled again.
    DB::SaveUpgrade({3}, kCar + "ENGINE");
    Car()->SetActive(false);
    Car()->SetActive(true);
    const UpgradeSystem* u = Upgrades();
    // This car was built before the steps were stored: its base is as built.
    EXPECT_FLOAT_EQ(Vehicle()->engine.maxPower, u->ENGINE_POWER + 3 * u->upgradeDatas[0].stepValue);
    // A second round would give the base plus six steps if each enabling added to the current
    // power; the total must be worked out from the base every time.
    Car()->SetActive(false);
    Car()->SetActive(true);
    EXPECT_FLOAT_EQ(Vehicle()->engine.maxPower, u->ENGINE_POWER + 3 * u->upgradeDatas[0].stepValue);
    EXPECT_EQ(u->GetMaxStep(UpgradeType::ENGINE), 5);
    EXPECT_EQ(u->GetCurrentStep(UpgradeType::ENGINE), 3);

    // A car without a line answers -1 for it.
    auto* bare = GameObject::Create("Bare")->AddComponent<UpgradeSystem>();
    // A system with no lines returns -1, which cannot be confused with step 0 of a line that
    // exists.
    EXPECT_EQ(bare->GetCurrentStep(UpgradeType::GEARBOX), -1);
    EXPECT_EQ(bare->GetMaxStep(UpgradeType::GEARBOX), -1);
    EXPECT_EQ(bare->GetStepPrice(UpgradeType::GEARBOX), -1);
}

}  // namespace
