#pragma once
// The one reader of the game's data files (JSON): cars, maps, surfaces, wheels, UI layouts. A read
// that finds a value missing or not what it must be throws DataError, whose line names the file, the
// JSON path of the value and what was expected:
//     cars.json: cars.Lada_Niva_1990.engine.maxPower: expected a number 10 .. 2000, found "fast"
// Callers catch it around the unit that a fault leaves out (a car, a map, a whole layout) and keep the
// lines. Members read with a fallback may be absent; present, they must still be right.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string path, std::string problem);
    const std::string& file() const { return file_; }
    // Dotted keys and [index]es from the top of the file; empty for the file as a whole.
    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_, path_, problem_;
};

// One value of a parsed file and where it sits. Cheap to copy; it must not outlive its DataFile.
class DataValue {
public:
    DataValue(const nlohmann::json& value, std::shared_ptr<const std::string> file, std::string path);

    const std::string& file() const { return *file_; }
    const std::string& path() const { return path_; }
    const nlohmann::json& raw() const { return *j_; }
    // Of the value as written out again, keys in order: what a replay tells changed content by.
    std::uint64_t Fingerprint() const;

    bool IsObject() const;
    bool IsList() const;
    bool IsText() const;
    bool IsNumber() const;

    // Members of an object (this value must be one).
    bool Has(std::string_view key) const;
    std::optional<DataValue> Find(std::string_view key) const;
    DataValue Get(std::string_view key) const;                       // required
    DataValue Object(std::string_view key) const;                    // a required object
    std::vector<std::pair<std::string, DataValue>> Members() const;  // in key order
    // Items of a list, which must hold minCount .. maxCount of them.
    std::vector<DataValue> Items(std::size_t minCount = 0, std::size_t maxCount = std::size_t(-1)) const;

    // This value as a plain value.
    float AsNumber(float lo, float hi) const;
    int AsInteger(int lo, int hi) const;  // a whole number
    std::string AsText(bool allowEmpty = false) const;
    bool AsFlag() const;
    std::vector<float> AsNumbers(std::size_t count, float lo, float hi) const;
    Color AsRgb() const;        // [r, g, b], each 0 .. 1
    Color AsRgba() const;       // [r, g, b, a], each 0 .. 1
    Color32 AsColor32() const;  // [r, g, b, a], each a whole number 0 .. 255
    // One of the names; its index in names.
    std::size_t AsChoice(const std::vector<std::string>& names) const;

    // Members as plain values: required, or with a fallback when absent.
    float Number(std::string_view key, float lo, float hi) const;
    float Number(std::string_view key, float lo, float hi, float fallback) const;
    int Integer(std::string_view key, int lo, int hi) const;
    int Integer(std::string_view key, int lo, int hi, int fallback) const;
    std::string Text(std::string_view key) const;
    std::string Text(std::string_view key, const std::string& fallback) const;
    bool Flag(std::string_view key, bool fallback) const;
    std::vector<std::string> Texts(std::string_view key) const;  // absent: none
    std::size_t Choice(std::string_view key, const std::vector<std::string>& names) const;

    // Throws this value's DataError.
    [[noreturn]] void Fail(const std::string& problem) const;
    // "expected <what>, found <this value>".
    [[noreturn]] void Expected(const std::string& what) const;

private:
    std::string PathOf(std::string_view key) const;
    [[noreturn]] void Missing(std::string_view key, const std::string& what) const;

    const nlohmann::json* j_;
    std::shared_ptr<const std::string> file_;
    std::string path_;
};

// A parsed data file whose top is an object.
class DataFile {
public:
    // Throws DataError "<file>: not a JSON object" for text that is not JSON or not an object at the top.
    static DataFile Parse(const std::string& text, const std::string& file);
    // Throws DataError "<path>: cannot be read" when the file cannot be opened.
    static DataFile Read(const std::string& path);

    const std::string& name() const { return *file_; }
    DataValue root() const;

private:
    DataFile(std::shared_ptr<const nlohmann::json> doc, std::shared_ptr<const std::string> file);
    std::shared_ptr<const nlohmann::json> doc_;
    std::shared_ptr<const std::string> file_;
};

// The whole text of a file; null when it cannot be opened.
std::optional<std::string> ReadTextFile(const std::string& path);

// Runs read; a DataError it throws becomes a line of errors. True when it threw nothing.
bool CollectDataErrors(std::vector<std::string>& errors, const std::function<void()>& read);

// FNV-1a 64 of some bytes.
std::uint64_t Fingerprint(std::string_view bytes);

}  // namespace engine
