/*
 * Ties each save record type to a compile-time description of its stream form, reached as
 * SchemaOf<R>::value. Each RECORD_SCHEMA entry specialises the template with the class name and an
 * ordered list of descriptors, and each descriptor pairs a stored name with a pointer to the C++
 * field. Code that knows only the record's type can thus reach the names, their order and the
 * fields.
 */
#pragma once
// The stored layout of each save record: class name and members in declared order, with their types
// (see engine/serial/NrbfSchema.h). This is the save format; change nothing here that a saved game
// already holds.
#include "engine/serial/NrbfSchema.h"
#include "game/data/Data.h"

namespace RecordSchemas {

using engine::nrbf::Enum;
using engine::nrbf::List;
using engine::nrbf::MakeSchema;
using engine::nrbf::Member;

// Declared but not defined, so asking for the schema of a type without an entry fails to compile.
// The entries follow the order of RecordCodec::AnyRecord.
template <class R>
struct SchemaOf;

// #R joins the text "Data+", so the entry for FuelStorage gets the class name "Data+FuelStorage";
// renaming the C++ struct would change the stored name. The alias T sits inside the specialisation
// because the &T::field arguments are expanded there.
#define RECORD_SCHEMA(R, ...)                                                 \
    template <>                                                               \
    struct SchemaOf<Data::R> {                                                \
        using T = Data::R;                                                    \
        static constexpr auto value = MakeSchema<T>("Data+" #R, __VA_ARGS__); \
    };

// The quoted names are what the stream holds, spelling and case included, as in
// "WHeelRearPressure"; a C++ field can be renamed only if its string stays. MyLevel and MyLevelV2
// list the same names, as do MoneyCase and MoneyCaseV2, so the class name is what tells them
// apart.
RECORD_SCHEMA(PartsData, Member("pFront", &T::pFront), Member("pBack", &T::pBack),
              Member("pLights", &T::pLights), Member("pSnorkels", &T::pSnorkels))
RECORD_SCHEMA(UpgradeStep, Member("CurrentStep", &T::CurrentStep))
RECORD_SCHEMA(MyLevel, Member("CurrentLevel", &T::CurrentLevel), Member("UpValue", &T::UpValue),
              Member("LastUpGuidID", &T::LastUpGuidID))
RECORD_SCHEMA(MyLevelV2, Member("CurrentLevel", &T::CurrentLevel), Member("UpValue", &T::UpValue),
              Member("LastUpGuidID", &T::LastUpGuidID))
RECORD_SCHEMA(FuelStorage, Member("Fuel", &T::Fuel), Member("currentFuel", &T::currentFuel))
RECORD_SCHEMA(CarColor, Member("HValue", &T::HValue), Member("SValue", &T::SValue),
              Member("VValue", &T::VValue), Member("SmoothnessValue", &T::SmoothnessValue),
              Member("MetallicValue", &T::MetallicValue))
RECORD_SCHEMA(GameSetting, Enum("ControlStyle", &T::ControlStyle, "Vardo.ControlStyle"),
              Enum("ControlType", &T::ControlType, "Vardo.ControlType"),
              Member("EnSlideAccelerator", &T::EnSlideAccelerator), Member("sfxSound", &T::sfxSound),
              Member("carSound", &T::carSound), Member("atmosphericSound", &T::atmosphericSound),
              Member("graphicsQuality", &T::graphicsQuality), Member("shadowQuality", &T::shadowQuality),
              Member("showFps", &T::showFps), Member("softBody", &T::softBody))
RECORD_SCHEMA(CarLightData, Member("frontIndex", &T::frontIndex), Member("backIndex", &T::backIndex),
              Member("fR", &T::fR), Member("fG", &T::fG), Member("fB", &T::fB), Member("bR", &T::bR),
              Member("bG", &T::bG), Member("bB", &T::bB))
RECORD_SCHEMA(TuningData, Member("WheelSize", &T::WheelSize), Member("WheelOffset", &T::WheelOffset),
              Member("SuspansionLength", &T::SuspansionLength),
              Member("SuspansionForce", &T::SuspansionForce),
              Member("WheelFrontPressure", &T::WheelFrontPressure),
              Member("WHeelRearPressure", &T::WHeelRearPressure))
RECORD_SCHEMA(MoneyCase, Member("Coin", &T::Coin))
RECORD_SCHEMA(MoneyCaseV2, Member("Coin", &T::Coin))
RECORD_SCHEMA(WheelSetData, Member("WheelIndex", &T::WheelIndex), Member("RimIndex", &T::RimIndex))
RECORD_SCHEMA(DailyGif, Member("GifIndex", &T::GifIndex), Member("DateStr", &T::DateStr))
RECORD_SCHEMA(CarPurchaseList, List("purchaseKeyList", &T::purchaseKeyList))
RECORD_SCHEMA(KitPartData, Member("FrontKit", &T::FrontKit), Member("BackKit", &T::BackKit),
              Member("Snorkel", &T::Snorkel), Member("LightKit", &T::LightKit))
#undef RECORD_SCHEMA

}  // namespace RecordSchemas
