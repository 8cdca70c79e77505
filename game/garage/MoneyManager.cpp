/*
 * Passes DB a change holding the signed amount and raises the total it returns.
 */
#include "game/garage/MoneyManager.h"

#include "game/data/DB.h"

void MoneyManager::AddMoney(int coins) {
    Data::MoneyCase change;
    change.Coin = coins;
    Data::MoneyCase total = DB::Add_Coin(change);
    OnChangeMoney.Raise(total);
}

int MoneyManager::GetMoney() const {
    return DB::Get_Coin().Coin;
}
