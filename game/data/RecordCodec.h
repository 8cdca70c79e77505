#pragma once
// The stored form of the save records: each record is one class record "Data+<name>" in a .NET binary
// object stream, byte for byte what the platform's BinaryFormatter writes for the same record, so
// saves move between devices of the original game and ours. Also the records as JSON, for tools.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/serial/Nrbf.h"
#include "game/data/Data.h"

namespace RecordCodec {

using AnyRecord = std::variant<Data::PartsData, Data::UpgradeStep, Data::MyLevel, Data::MyLevelV2,
                               Data::FuelStorage, Data::CarColor, Data::GameSetting, Data::CarLightData,
                               Data::TuningData, Data::MoneyCase, Data::MoneyCaseV2, Data::WheelSetData,
                               Data::DailyGif, Data::CarPurchaseList, Data::KitPartData>;

// Raised for anything that is not a readable record: bad Base64, a bad stream, a member that does
// not fit, JSON that does not describe the record.
using RecordError = engine::nrbf::NrbfError;

// The library written into every stream (the name of the game's code module).
inline constexpr const char* kDefaultLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Record names without "Data+", in declared order: "PartsData", "UpgradeStep", ...
const std::vector<std::string>& Names();
std::string_view NameOf(const AnyRecord& record);
// A freshly constructed record of that name; nothing for an unknown name.
std::optional<AnyRecord> Make(std::string_view name);

std::vector<uint8_t> Encode(const AnyRecord& record, const std::string& library);
// The record the stream holds; nothing when it holds an object of a class that is not a save record.
// RecordError when the bytes are not a stream or the record's members do not fit.
std::optional<AnyRecord> Decode(std::span<const uint8_t> bytes);

// The same two through a Graph (engine/serial/Nrbf.h) instead of straight from the record's schema:
// the same bytes and records, slower. Decode falls back on it for streams in any other layout.
std::vector<uint8_t> EncodeGraph(const AnyRecord& record, const std::string& library);
std::optional<AnyRecord> DecodeGraph(std::span<const uint8_t> bytes);

template <class R>
R DecodeAs(std::span<const uint8_t> bytes) {
    auto any = Decode(bytes);
    if (!any) throw RecordError("the stream holds no save record");
    if (auto* r = std::get_if<R>(&*any)) return std::move(*r);
    throw RecordError("the stream holds a " + std::string(NameOf(*any)) + ", not the record asked for");
}

// The stored text of a record, ToBase64(Encode(...)), and back, Decode(FromBase64(...)), with the
// bytes in between kept in a buffer of the thread instead of allocated each time.
std::string EncodeText(const AnyRecord& record, const std::string& library);
std::optional<AnyRecord> DecodeText(std::string_view text);

// A float as the JSON of ToJson writes it.
std::string FloatToJson(float f);

// Base64 text and back; FromBase64 raises RecordError for text that is not Base64.
std::string ToBase64(std::span<const uint8_t> bytes);
std::vector<uint8_t> FromBase64(std::string_view text);

// One line: {"record":"FuelStorage","Fuel":100,"currentFuel":0}. Fields in declared order; enums and
// bytes as integers; floats as the shortest text that reads back to the same float, "NaN",
// "Infinity" and "-Infinity" as strings, negative zero as -0.0; a missing string or list as null.
std::string ToJson(const AnyRecord& record);
// The record named, from a JSON object of its fields (fields left out keep the constructor's values;
// a "record" member, if present, must name the same record). RecordError for anything else.
AnyRecord FromJson(std::string_view name, const nlohmann::json& fields);

}  // namespace RecordCodec
