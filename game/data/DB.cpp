/*
 * Keeps the game's state in PlayerPrefs in two forms: records turned into Base64 text by
 * RecordCodec, and plain ints, floats and strings. Record writes go through Store and record reads
 * through ReadStored, often by way of ReadOr, which puts a default in place of an absent or
 * undecodable record. Per-car records share a key prefix followed by the car key. Updates such as
 * adding coins or fuel read the record, change it in memory and write it back whole, so two of
 * them on one record must not overlap.
 */
#include "game/data/DB.h"

#include "engine/core/Guid.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using engine::PlayerPrefs;

namespace {

std::string& Library() {
    static std::string name = RecordCodec::kDefaultLibrary;
    return name;
}

// The platform's ints wrap on overflow; so do ours, without undefined behaviour.
int32_t WrapAdd(int32_t a, int32_t b) {
    // Unsigned sums wrap modulo 2^32: 2147483647 + 1 becomes 2147483648 and converts back to
    // -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Callers test for Read; only IsPurchaseCar also tells Absent from Unreadable, to decide whether
// it may write.
enum class Stored { Absent, Unreadable, Read };

// The record under key. A text that does not decode to an R is reported once on the console and
// treated by the callers as if nothing were stored; the text itself stays.
template <class R>
Stored ReadStored(const std::string& key, R& out) {
    std::string text = PlayerPrefs::GetString(key, "");
    // Empty text counts as absent, so nothing is logged for it.
    if (text.empty()) return Stored::Absent;
    std::string why;
    try {
        auto any = RecordCodec::DecodeText(text);
        if (any) {
            // out is written only on an exact type match. MoneyCase and MoneyCaseV2 have the same
            // field but are different alternatives, so neither is accepted in place of the other.
            if (auto* r = std::get_if<R>(&*any)) {
                out = std::move(*r);
                return Stored::Read;
            }
            why = "it holds a " + std::string(RecordCodec::NameOf(*any));
        } else {
            why = "it holds no save record";
        }
    } catch (const RecordCodec::RecordError& e) {
        why = e.what();
    }
    engine::Debug::Log("save data under \"" + key + "\" cannot be read (" + why +
                       "); using the default and keeping the stored text");
    return Stored::Unreadable;
}

// The fallback is returned but not stored, so a changed default also reaches players who have
// never saved this record.
template <class R>
R ReadOr(const std::string& key, R fallback) {
    R r;
    return ReadStored(key, r) == Stored::Read ? r : fallback;
}

void Store(const std::string& key, const RecordCodec::AnyRecord& record) {
    // A plain record converts to its AnyRecord alternative at the call. The text carries the
    // library name current at this moment.
    PlayerPrefs::SetString(key, RecordCodec::EncodeText(record, Library()));
}

template <class R>
R ReadCoin(const std::string& key) {
    R r;
    // R{} holds 50000 for both coin records, so that is the balance of a fresh store and of an
    // unreadable one.
    if (ReadStored(key, r) != Stored::Read) return R{};
    if (r.Coin < 0) {
        // A stored -50 becomes 0 both here and in the store, so later additions start from 0.
        r.Coin = 0;
        Store(key, r);
    }
    return r;
}

}  // namespace

const std::string& DB::LibraryName() {
    return Library();
}
void DB::SetLibraryName(std::string name) {
    // Affects records stored from now on; texts already stored keep the name they were written
    // with until they are saved again.
    Library() = std::move(name);
}

std::vector<uint8_t> DB::BinarySerialize(const RecordCodec::AnyRecord& graph) {
    return RecordCodec::Encode(graph, Library());
}
std::optional<RecordCodec::AnyRecord> DB::BinaryDeserialize(std::span<const uint8_t> buffer) {
    return RecordCodec::Decode(buffer);
}
std::string DB::ToString(std::span<const uint8_t> bytes) {
    return RecordCodec::ToBase64(bytes);
}
std::vector<uint8_t> DB::ToByte(const std::string& str) {
    return RecordCodec::FromBase64(str);
}

void DB::Save_Setting(const Data::GameSetting& gameSetting) {
    Store(Data::SETTING_KEY, gameSetting);
}
Data::GameSetting DB::Read_Setting() {
    return ReadOr(Data::SETTING_KEY, Data::GameSetting{});
}

void DB::Save_CarColor(const std::string& CarKey, const Data::CarColor& carColor) {
    // The key is prefix and car key with nothing between them: for a car key "A" it is
    // BODYCOLORKYA.
    Store(Data::BODYCOLOR_KEY + CarKey, carColor);
}
Data::CarColor DB::Read_CarColor(const std::string& CarKey, const engine::Material& bodyMat) {
    Data::CarColor c;
    // ReadOr would need its fallback built beforehand; this way the material is read only when no
    // stored colour can be used.
    if (ReadStored(Data::BODYCOLOR_KEY + CarKey, c) == Stored::Read) return c;
    return CarColorFrom(bodyMat.GetColor("_1DecalColor"), bodyMat.GetFloat("_Metallic"),
                        bodyMat.GetFloat("_Glossiness"));
}
Data::CarColor DB::CarColorFrom(const engine::Color& decalColor, float metallic, float glossiness) {
    Data::CarColor c;
    // Alpha is dropped, since the record has no field for it. White gives saturation 0 and value
    // 1; CarColor::color turns the three values back into RGB.
    engine::Color::RGBToHSV(decalColor, c.HValue, c.SValue, c.VValue);
    c.MetallicValue = metallic;
    c.SmoothnessValue = glossiness;
    return c;
}

void DB::Save_CarLightSetting(const std::string& CarKey, const Data::CarLightData& carLightData) {
    Store(Data::CARLIGHT_KEY + CarKey, carLightData);
}
Data::CarLightData DB::Read_CarLightSetting(const std::string& CarKey) {
    return ReadOr(Data::CARLIGHT_KEY + CarKey, CarLightSetting_Defaults());
}
Data::CarLightData DB::CarLightSetting_Defaults() {
    Data::CarLightData d;
    d.SetFrontColor({60, 60, 60, 255});
    d.frontIndex = 0;
    d.SetBackColor({89, 4, 0, 255});
    d.backIndex = 0;
    return d;
}

void DB::Save_TuningData(const std::string& CarKey, const Data::TuningData& tuningData) {
    Store(Data::TUNING_KEY + CarKey, tuningData);
}
Data::TuningData DB::Read_TuningData(const std::string& CarKey) {
    return ReadOr(Data::TUNING_KEY + CarKey, Tuning_Defaults());
}
// These differ from a bare TuningData, whose fields are all 0, so a car without saved tuning must
// get its values from here.
Data::TuningData DB::Tuning_Defaults() {
    Data::TuningData t;
    t.WheelSize = 0;
    t.WheelOffset = 1;
    t.SuspansionLength = 0.2f;
    t.SuspansionForce = 0.2f;
    t.WheelFrontPressure = 0.5f;
    t.WHeelRearPressure = 0.5f;
    return t;
}

void DB::SaveWheelSelect(const std::string& CarKey, const Data::WheelSetData& wheelSetData) {
    Store(Data::WHEELSET + CarKey, wheelSetData);
}
Data::WheelSetData DB::Read_WheelData(const std::string& CarKey, int defaultWheelIndex, int defaultRimIndex) {
    // The caller's indexes are used but not stored, so until SaveWheelSelect runs, another default
    // gives another answer.
    Data::WheelSetData fallback;
    fallback.WheelIndex = defaultWheelIndex;
    fallback.RimIndex = defaultRimIndex;
    return ReadOr(Data::WHEELSET + CarKey, fallback);
}

void DB::SaveKitPartData(const std::string& CarKey, const Data::KitPartData& kitPartData) {
    Store(Data::PARTKITDATA + CarKey, kitPartData);
}
Data::KitPartData DB::Read_KitPartData(const std::string& CarKey) {
    return ReadOr(Data::PARTKITDATA + CarKey, Data::KitPartData{});
}

void DB::Save_PurchasePartList(const std::string& carKey, const Data::PartsData& partsData) {
    Store(Data::PARTS + carKey, partsData);
}
Data::PartsData DB::Read_PurchasePartList(const std::string& carKey) {
    return ReadOr(Data::PARTS + carKey, Data::PartsData{});
}

void DB::SaveUpgrade(const Data::UpgradeStep& upgradeStep, const std::string& KEY) {
    Store(Data::UPGRADEKEY + KEY, upgradeStep);
}
Data::UpgradeStep DB::ReadUpgrade(const std::string& KEY) {
    return ReadOr(Data::UPGRADEKEY + KEY, Data::UpgradeStep{});
}

Data::MoneyCase DB::Get_Coin() {
    return ReadCoin<Data::MoneyCase>(Data::MONEYCASE);
}
Data::MoneyCase DB::Set_Coin(const Data::MoneyCase& moneyCase) {
    Store(Data::MONEYCASE, moneyCase);
    return moneyCase;
}
Data::MoneyCase DB::Add_Coin(const Data::MoneyCase& moneyCase) {
    // Reading through Get_Coin first lifts a negative balance to 0. On a fresh store, adding
    // -20000 gives 50000 - 20000 = 30000. The sum itself is not clamped: 100 and -150 store and
    // return -50.
    Data::MoneyCase balance = Get_Coin();
    balance.Coin = WrapAdd(balance.Coin, moneyCase.Coin);
    Store(Data::MONEYCASE, balance);
    return balance;
}
// A second balance under its own key, with the same rules as the first; no coins move between the
// two here.
Data::MoneyCaseV2 DB::Get_CoinV2() {
    return ReadCoin<Data::MoneyCaseV2>(Data::MONEYCASE2);
}
Data::MoneyCaseV2 DB::Set_CoinV2(const Data::MoneyCaseV2& moneyCase) {
    Store(Data::MONEYCASE2, moneyCase);
    return moneyCase;
}
Data::MoneyCaseV2 DB::Add_CoinV2(const Data::MoneyCaseV2& moneyCase) {
    Data::MoneyCaseV2 balance = Get_CoinV2();
    balance.Coin = WrapAdd(balance.Coin, moneyCase.Coin);
    Store(Data::MONEYCASE2, balance);
    return balance;
}

Data::MyLevel DB::GetLevel() {
    return ReadOr(Data::CURRENTLEVEL, Data::MyLevel{});
}
void DB::SetLevel(const Data::MyLevel& myLevel) {
    Store(Data::CURRENTLEVEL, myLevel);
}

Data::FuelStorage DB::GetFuel() {
    // A fresh store starts with 100 Fuel, not with the record's own 0.
    Data::FuelStorage fallback;
    fallback.Fuel = 100;
    fallback.currentFuel = 0;
    return ReadOr(Data::FUELSTORAGE, fallback);
}
int DB::AddFuel(int fuel) {
    Data::FuelStorage f = GetFuel();
    // Only Fuel changes; currentFuel is written back as read. On a fresh store, adding 50 stores
    // and returns 150.
    f.Fuel = WrapAdd(f.Fuel, fuel);
    Store(Data::FUELSTORAGE, f);
    return f.Fuel;
}
void DB::ConsumeFuel(int fuel) {
    Data::FuelStorage f = GetFuel();
    // Subtracting as unsigned avoids negating fuel, which would overflow for the smallest int. 100
    // less 130 gives -30.
    f.Fuel = int32_t(uint32_t(f.Fuel) - uint32_t(fuel));
    Store(Data::FUELSTORAGE, f);
}

Data::DailyGif DB::GetDailyGif() {
    Data::DailyGif fallback;
    fallback.GifIndex = 0;
    // No calendar day has this text, so the fallback cannot equal a real date.
    fallback.DateStr = "00.00.0000";
    return ReadOr(Data::DAILYGIF_KEY, fallback);
}
void DB::SetDailyGif(const Data::DailyGif& dailyGif) {
    Store(Data::DAILYGIF_KEY, dailyGif);
}

const std::vector<std::string>& DB::DefaultCars() {
    static const std::vector<std::string> cars = {"UAZ_315195_Hunter_2012", "International_Scout_II_1976",
                                                  "Mahindra_Thar_2010",     "Lada_Niva_1990",
                                                  "Zil_Truck_2015",         "Land-Rover_Discovery_2003"};
    return cars;
}

bool DB::IsPurchaseCar(const std::string& Key) {
    Data::CarPurchaseList list;
    Stored state = ReadStored(Data::PURCHASECARLIST, list);
    if (state != Stored::Read) {
        list.purchaseKeyList = DefaultCars();
        // Seeded once; an unreadable stored list is kept for whoever can read it.
        if (state == Stored::Absent) Store(Data::PURCHASECARLIST, list);
    }
    // A record can decode with a null list; then no car counts as owned, the starter cars
    // included.
    if (!list.purchaseKeyList) return false;
    for (const auto& car : *list.purchaseKeyList)
        if (car == Key) return true;
    return false;
}

void DB::AddPurchaseCarList(const std::string& Key) {
    Data::CarPurchaseList list;
    if (ReadStored(Data::PURCHASECARLIST, list) != Stored::Read || !list.purchaseKeyList) {
        list.purchaseKeyList = std::vector<std::string>{Key};
    } else {
        // Names stay unique: a car already listed leaves the list as it was, and the same list is
        // stored again.
        bool owned = false;
        for (const auto& car : *list.purchaseKeyList) owned = owned || car == Key;
        if (!owned) list.purchaseKeyList->push_back(Key);
    }
    Store(Data::PURCHASECARLIST, list);
}

void DB::SetSelectedCar(const std::string& carName) {
    PlayerPrefs::SetString(Data::CARDBNAME_KEY, carName);
}
std::string DB::GetSelectedCar() {
    return PlayerPrefs::GetString(Data::CARDBNAME_KEY, "");
}
std::string DB::GetSelectedCar(const std::string& defaultCar) {
    return PlayerPrefs::GetString(Data::CARDBNAME_KEY, defaultCar);
}

// The nine floats of a position are one write, so a position is never stored half old and half new.
// It goes to disk in the background: the car saves its respawn point every few seconds while it
// drives, and the frame must not wait for the disk; a process killed in that moment keeps the point
// saved before.
void DB::SetPosition(const Vardo::Position& carposition, const std::string& key) {
    engine::PrefsStore::Batch b;
    // The suffixes must match those in GetPosition: p, r or s for position, rotation or scale,
    // then the axis.
    b.SetFloat(key + "px", carposition.pos.x);
    b.SetFloat(key + "py", carposition.pos.y);
    b.SetFloat(key + "pz", carposition.pos.z);
    b.SetFloat(key + "rx", carposition.rot.x);
    b.SetFloat(key + "ry", carposition.rot.y);
    b.SetFloat(key + "rz", carposition.rot.z);
    b.SetFloat(key + "sx", carposition.scale.x);
    b.SetFloat(key + "sy", carposition.scale.y);
    b.SetFloat(key + "sz", carposition.scale.z);
    PlayerPrefs::CommitInBackground(std::move(b));
}

Vardo::Position DB::GetPosition(const std::string& key) {
    Vardo::Position p;
    p.pos = {PlayerPrefs::GetFloat(key + "px", 0), PlayerPrefs::GetFloat(key + "py", 0),
             PlayerPrefs::GetFloat(key + "pz", 0)};
    p.rot = {PlayerPrefs::GetFloat(key + "rx", 0), PlayerPrefs::GetFloat(key + "ry", 0),
             PlayerPrefs::GetFloat(key + "rz", 0)};
    // Scale falls back to 1 where position and rotation fall back to 0, so an absent position is
    // the origin at normal size.
    p.scale = {PlayerPrefs::GetFloat(key + "sx", 1), PlayerPrefs::GetFloat(key + "sy", 1),
               PlayerPrefs::GetFloat(key + "sz", 1)};
    return p;
}

// Asking uses up the answer: the flag is stored before returning, so a second caller in the same
// run gets false.
bool DB::IsFirstOpen() {
    if (PlayerPrefs::GetInt(Data::FIRSTOPEN, 0) != 0) return false;
    PlayerPrefs::SetInt(Data::FIRSTOPEN, 1);
    return true;
}

int DB::GetSessionCounter() {
    return WrapAdd(PlayerPrefs::GetInt(Data::SESSIONCOUNTER, 0), 1);
}
void DB::AddSessionCounter() {
    // With 4 stored, GetSessionCounter gives 5 before this call and 6 after it, so one call per
    // session keeps the count right.
    PlayerPrefs::SetInt(Data::SESSIONCOUNTER, GetSessionCounter());
}

int DB::GetStep() {
    // The first call returns 1. Each call uses up a number, even when the caller drops the result.
    int step = WrapAdd(PlayerPrefs::GetInt("GSTP", 0), 1);
    PlayerPrefs::SetInt("GSTP", step);
    return step;
}

std::string DB::GetID() {
    if (PlayerPrefs::GetString("UID", "").empty()) PlayerPrefs::SetString("UID", engine::NewGuid());
    return PlayerPrefs::GetString("UID", "");
}

std::string DB::LCode() {
    return PlayerPrefs::GetString("LCDv2", "ERR");
}
void DB::SetLocation(const std::string& LocationCode) {
    PlayerPrefs::SetString("LCDv2", LocationCode);
}
int DB::DBVersion() {
    return PlayerPrefs::GetInt("vrsn", 1);
}
void DB::SetDBVersion(int vrsn) {
    PlayerPrefs::SetInt("vrsn", vrsn);
}
float DB::GetGraphicResolution() {
    return PlayerPrefs::GetFloat(Data::RESOLUTION, 0.8f);
}
void DB::SetGraphicResolution(float val) {
    PlayerPrefs::SetFloat(Data::RESOLUTION, val);
}

// The key is used as given and shares one space with the fixed keys, so passing "GSTP" or "vrsn"
// would overwrite their values.
void DB::SaveInt(int Index, const std::string& key) {
    PlayerPrefs::SetInt(key, Index);
}
int DB::LoadInt(const std::string& key) {
    return PlayerPrefs::GetInt(key, 0);
}
void DB::SaveData(const std::string& KEY, const std::string& StrData) {
    PlayerPrefs::SetString(KEY, StrData);
}
std::string DB::ReadData(const std::string& KEY) {
    return PlayerPrefs::GetString(KEY, "");
}
