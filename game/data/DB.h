#pragma once
// The save store: every record and plain value the game keeps, under fixed keys of the preferences
// store. Records are stored as Base64 text of their binary object stream (RecordCodec.h). Every read
// has a default for an absent key, so a fresh installation needs no setup; only IsPurchaseCar and the
// coin reads (a negative balance) store something while reading.
//
// A stored record that cannot be decoded (or holds another record) never takes the game down: the
// read logs one console line naming the key and returns the same default as when nothing is stored.
// The stored text is left as it is; only a later write replaces it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "game/data/Data.h"
#include "game/data/RecordCodec.h"
#include "game/data/Vardo.h"

class DB {
  public:
    DB() = delete;

    // The library name written into every record stream.
    static const std::string& LibraryName();
    static void SetLibraryName(std::string name);

    static std::vector<uint8_t> BinarySerialize(const RecordCodec::AnyRecord& graph);
    // Nothing when the stream holds an object that is not a save record; RecordCodec::RecordError
    // when the bytes are not a readable stream.
    static std::optional<RecordCodec::AnyRecord> BinaryDeserialize(std::span<const uint8_t> buffer);
    static std::string ToString(std::span<const uint8_t> bytes);
    // RecordCodec::RecordError for text that is not Base64.
    static std::vector<uint8_t> ToByte(const std::string& str);

    static void Save_Setting(const Data::GameSetting& gameSetting);
    static Data::GameSetting Read_Setting();

    static void Save_CarColor(const std::string& CarKey, const Data::CarColor& carColor);
    // With nothing stored: the colour "_1DecalColor" of the body material in HSV, its "_Metallic" and
    // "_Glossiness" (as smoothness); not stored.
    static Data::CarColor Read_CarColor(const std::string& CarKey, const engine::Material& bodyMat);
    static Data::CarColor CarColorFrom(const engine::Color& decalColor, float metallic, float glossiness);

    static void Save_CarLightSetting(const std::string& CarKey, const Data::CarLightData& carLightData);
    static Data::CarLightData Read_CarLightSetting(const std::string& CarKey);
    static Data::CarLightData CarLightSetting_Defaults();

    static void Save_TuningData(const std::string& CarKey, const Data::TuningData& tuningData);
    static Data::TuningData Read_TuningData(const std::string& CarKey);
    static Data::TuningData Tuning_Defaults();

    static void SaveWheelSelect(const std::string& CarKey, const Data::WheelSetData& wheelSetData);
    static Data::WheelSetData Read_WheelData(const std::string& CarKey, int defaultWheelIndex,
                                             int defaultRimIndex);

    static void SaveKitPartData(const std::string& CarKey, const Data::KitPartData& kitPartData);
    static Data::KitPartData Read_KitPartData(const std::string& CarKey);

    static void Save_PurchasePartList(const std::string& carKey, const Data::PartsData& partsData);
    static Data::PartsData Read_PurchasePartList(const std::string& carKey);

    // KEY is the car key followed by the upgrade's name (Vardo::ToString(UpgradeType)).
    static void SaveUpgrade(const Data::UpgradeStep& upgradeStep, const std::string& KEY);
    static Data::UpgradeStep ReadUpgrade(const std::string& KEY);

    // A stored negative balance reads as 0, and the 0 is stored at once.
    static Data::MoneyCase Get_Coin();
    static Data::MoneyCase Set_Coin(const Data::MoneyCase& moneyCase);
    // Adds moneyCase.Coin (negative to spend) to the balance, stores and returns the new balance.
    static Data::MoneyCase Add_Coin(const Data::MoneyCase& moneyCase);
    static Data::MoneyCaseV2 Get_CoinV2();
    static Data::MoneyCaseV2 Set_CoinV2(const Data::MoneyCaseV2& moneyCase);
    static Data::MoneyCaseV2 Add_CoinV2(const Data::MoneyCaseV2& moneyCase);

    static Data::MyLevel GetLevel();
    static void SetLevel(const Data::MyLevel& myLevel);

    static Data::FuelStorage GetFuel();
    // Returns the new Fuel.
    static int AddFuel(int fuel);
    // No lower bound: the depot can go negative.
    static void ConsumeFuel(int fuel);

    static Data::DailyGif GetDailyGif();
    static void SetDailyGif(const Data::DailyGif& dailyGif);

    // Seeds the owned list with the starter cars the first time (exact, case-sensitive names).
    static bool IsPurchaseCar(const std::string& Key);
    static void AddPurchaseCarList(const std::string& Key);

    static void SetSelectedCar(const std::string& carName);
    static std::string GetSelectedCar();
    static std::string GetSelectedCar(const std::string& defaultCar);

    static void SetPosition(const Vardo::Position& carposition, const std::string& key);
    static Vardo::Position GetPosition(const std::string& key);

    // True exactly once per installation.
    static bool IsFirstOpen();
    // The number of the session in progress: the stored count + 1; stores nothing.
    static int GetSessionCounter();
    static void AddSessionCounter();
    // A running step number: stores the stored step + 1 and returns it.
    static int GetStep();
    // The installation's player identifier, made on first use.
    static std::string GetID();
    static std::string LCode();
    static void SetLocation(const std::string& LocationCode);
    static int DBVersion();
    static void SetDBVersion(int vrsn);
    static int GetGameVer() { return 1; }
    static float GetGraphicResolution();
    static void SetGraphicResolution(float val);

    static void SaveInt(int Index, const std::string& key);
    static int LoadInt(const std::string& key);
    static void SaveData(const std::string& KEY, const std::string& StrData);
    static std::string ReadData(const std::string& KEY);

    // The starter cars every installation owns.
    static const std::vector<std::string>& DefaultCars();

  private:
    static std::optional<Data::CarColor> StoredCarColor(const std::string& CarKey);
};
