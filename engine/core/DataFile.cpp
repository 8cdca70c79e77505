/*
 * Parses a JSON document and hands out views of its values that check type and range before they
 * return plain C++ data. DataFile owns the parsed document; root() gives the first DataValue, and
 * each step down through Find, Members or Items makes another that points into the same document,
 * shares the file name and carries a longer path. Readers by key look the member up with Find and
 * leave the checking to the matching As method. A refused value ends in a DataError, which
 * CollectDataErrors turns into a line of text.
 */
#include "engine/core/DataFile.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

using nlohmann::json;

namespace {

// An empty path is left out, so a fault of the whole file reads "cars.json: not a JSON object"
// without a blank part in the middle.
std::string Line(const std::string& file, const std::string& path, const std::string& problem) {
    return path.empty() ? file + ": " + problem : file + ": " + path + ": " + problem;
}

// Stream output drops trailing zeros, so a bound of 10 shows as "10" and 0.05 as "0.05";
// std::to_string would give "10.000000".
std::string Figure(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Range(float lo, float hi) {
    return Figure(lo) + " .. " + Figure(hi);
}

// A short picture of a value for a message.
std::string Shown(const json& j) {
    std::string s = j.dump();
    // 37 characters and three dots make 40, so a cut value is no longer than the longest one shown
    // whole.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, and the last gets " or ": a, b, c
        // becomes "a, b or c". An empty list gives an empty text.
        if (i) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

// The base class is initialised before the members, so Line still reads the three strings whole;
// the moves empty them afterwards.
DataError::DataError(std::string file, std::string path, std::string problem)
    : std::runtime_error(Line(file, path, problem)),
      file_(std::move(file)),
      path_(std::move(path)),
      problem_(std::move(problem)) {}

// Keeps the address of value, not a copy, so a temporary json passed here would leave j_ dangling.
DataValue::DataValue(const json& value, std::shared_ptr<const std::string> file, std::string path)
    : j_(&value), file_(std::move(file)), path_(std::move(path)) {}

bool DataValue::IsObject() const {
    return j_->is_object();
}
bool DataValue::IsList() const {
    return j_->is_array();
}
bool DataValue::IsText() const {
    return j_->is_string();
}
bool DataValue::IsNumber() const {
    return j_->is_number();
}

void DataValue::Fail(const std::string& problem) const {
    throw DataError(*file_, path_, problem);
}

void DataValue::Expected(const std::string& what) const {
    Fail("expected " + what + ", found " + Shown(*j_));
}

// Answers false on a value that is not an object, where Find throws.
bool DataValue::Has(std::string_view key) const {
    return j_->is_object() && j_->contains(key);
}

// A key that is present with null is found, not absent: the fallback readers then reject it
// instead of taking their fallback.
std::optional<DataValue> DataValue::Find(std::string_view key) const {
    if (!j_->is_object()) Expected("an object");
    auto it = j_->find(key);
    if (it == j_->end()) return std::nullopt;
    return DataValue(*it, file_, PathOf(key));
}

std::string DataValue::PathOf(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void DataValue::Missing(std::string_view key, const std::string& what) const {
    // Reports the path the absent member would have had, such as engine.maxPower, rather than that
    // of the object searched.
    throw DataError(*file_, PathOf(key), what.empty() ? "missing" : "missing, expected " + what);
}

DataValue DataValue::Get(std::string_view key) const {
    auto v = Find(key);
    if (!v) Missing(key, "");
    return *v;
}

DataValue DataValue::Object(std::string_view key) const {
    auto v = Find(key);
    if (!v) Missing(key, "an object");
    // Called on the member, so the message carries the member's path and shows its value, not the
    // whole parent.
    if (!v->IsObject()) v->Expected("an object");
    return *v;
}

std::vector<std::pair<std::string, DataValue>> DataValue::Members() const {
    if (!j_->is_object()) Expected("an object");
    std::vector<std::pair<std::string, DataValue>> out;
    // nlohmann::json keeps the keys of an object sorted, so the order does not follow the file.
    for (auto it = j_->begin(); it != j_->end(); ++it)
        out.emplace_back(it.key(), DataValue(*it, file_, path_.empty() ? it.key() : path_ + "." + it.key()));
    return out;
}

std::vector<DataValue> DataValue::Items(std::size_t minCount, std::size_t maxCount) const {
    // size_t(-1) stands for no upper limit. The wording follows the bounds: (2) asks for "a list
    // of at least 2", (3, 3) for "a list of 3" and (1, 4) for "a list of 1 to 4". Expected does
    // not return, so one message is thrown.
    if (!j_->is_array() || j_->size() < minCount || j_->size() > maxCount) {
        if (maxCount == std::size_t(-1))
            Expected(minCount ? "a list of at least " + std::to_string(minCount) : "a list");
        if (minCount == maxCount) Expected("a list of " + std::to_string(minCount));
        Expected("a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount));
    }
    std::vector<DataValue> out;
    for (std::size_t i = 0; i < j_->size(); ++i)
        out.emplace_back((*j_)[i], file_, path_ + "[" + std::to_string(i) + "]");
    return out;
}

float DataValue::AsNumber(float lo, float hi) const {
    if (!j_->is_number()) Expected("a number " + Range(lo, hi));
    // Compared as the float it becomes, so that a figure written as a bound (0.05) is within it.
    const float v = j_->get<float>();
    // NaN compares false with both bounds and would pass them, hence the separate test for finite
    // values.
    if (!std::isfinite(v) || v < lo || v > hi) Expected("a number " + Range(lo, hi));
    return v;
}

int DataValue::AsInteger(int lo, int hi) const {
    const std::string what = "a whole number " + Range(float(lo), float(hi));
    if (!j_->is_number()) Expected(what);
    // Read as double so that 3.0 passes and 3.5 is refused; get<int> would cut 3.5 to 3. The range
    // test also comes before the cast, where a figure too large for int would be undefined.
    double v = j_->get<double>();
    if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > hi) Expected(what);
    return int(v);
}

std::string DataValue::AsText(bool allowEmpty) const {
    // get_ref throws on another type, so the string test has to come first.
    if (!j_->is_string() || (!allowEmpty && j_->get_ref<const std::string&>().empty()))
        Expected(allowEmpty ? "a text" : "a text that is not empty");
    return j_->get<std::string>();
}

bool DataValue::AsFlag() const {
    if (!j_->is_boolean()) Expected("true or false");
    return j_->get<bool>();
}

std::vector<float> DataValue::AsNumbers(std::size_t count, float lo, float hi) const {
    if (!j_->is_array() || j_->size() != count)
        Expected("a list of " + std::to_string(count) + " numbers " + Range(lo, hi));
    std::vector<float> out;
    // Each item is read through its own DataValue, so a fault names the index, as in size[1].
    for (const DataValue& v : Items()) out.push_back(v.AsNumber(lo, hi));
    return out;
}

Color DataValue::AsRgb() const {
    // AsNumbers checks the length too; testing it here first gives a message that shows the
    // expected layout.
    if (!j_->is_array() || j_->size() != 3) Expected("[r, g, b] of numbers 0 .. 1");
    auto c = AsNumbers(3, 0, 1);
    return Color(c[0], c[1], c[2], 1);
}

Color DataValue::AsRgba() const {
    if (!j_->is_array() || j_->size() != 4) Expected("[r, g, b, a] of numbers 0 .. 1");
    auto c = AsNumbers(4, 0, 1);
    return Color(c[0], c[1], c[2], c[3]);
}

Color32 DataValue::AsColor32() const {
    if (!j_->is_array() || j_->size() != 4) Expected("[r, g, b, a] of whole numbers 0 .. 255");
    std::uint8_t c[4];
    auto items = Items();
    // The range check comes before the narrowing, so the cast cannot wrap a value such as 256 to
    // 0.
    for (std::size_t i = 0; i < 4; ++i) c[i] = std::uint8_t(items[i].AsInteger(0, 255));
    return Color32(c[0], c[1], c[2], c[3]);
}

// Names match exactly, case included, and with duplicates the first index is returned. Expected
// throws, so no return follows it.
std::size_t DataValue::AsChoice(const std::vector<std::string>& names) const {
    if (j_->is_string())
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == j_->get_ref<const std::string&>()) return i;
    Expected(Join(names));
}

float DataValue::Number(std::string_view key, float lo, float hi) const {
    auto v = Find(key);
    if (!v) Missing(key, "a number " + Range(lo, hi));
    return v->AsNumber(lo, hi);
}

float DataValue::Number(std::string_view key, float lo, float hi, float fallback) const {
    auto v = Find(key);
    // The fallback is not held to lo .. hi, so a caller may pass a value outside the range to tell
    // that the key was absent.
    return v ? v->AsNumber(lo, hi) : fallback;
}

int DataValue::Integer(std::string_view key, int lo, int hi) const {
    auto v = Find(key);
    if (!v) Missing(key, "a whole number " + Range(float(lo), float(hi)));
    return v->AsInteger(lo, hi);
}

int DataValue::Integer(std::string_view key, int lo, int hi, int fallback) const {
    auto v = Find(key);
    return v ? v->AsInteger(lo, hi) : fallback;
}

std::string DataValue::Text(std::string_view key) const {
    auto v = Find(key);
    if (!v) Missing(key, "a text");
    return v->AsText();
}

std::string DataValue::Text(std::string_view key, const std::string& fallback) const {
    auto v = Find(key);
    // Unlike the required form, this one accepts an empty text that is present and returns it
    // rather than the fallback.
    return v ? v->AsText(true) : fallback;
}

bool DataValue::Flag(std::string_view key, bool fallback) const {
    auto v = Find(key);
    return v ? v->AsFlag() : fallback;
}

std::size_t DataValue::Choice(std::string_view key, const std::vector<std::string>& names) const {
    auto v = Find(key);
    if (!v) Missing(key, Join(names));
    return v->AsChoice(names);
}

std::vector<std::string> DataValue::Texts(std::string_view key) const {
    std::vector<std::string> out;
    auto v = Find(key);
    // Absence gives an empty list, but a present value must be a list, and an empty name in it is
    // refused.
    if (!v) return out;
    if (!v->IsList()) v->Expected("a list of names");
    for (const DataValue& item : v->Items()) out.push_back(item.AsText());
    return out;
}

DataFile::DataFile(std::shared_ptr<const json> doc, std::shared_ptr<const std::string> file)
    : doc_(std::move(doc)), file_(std::move(file)) {}

DataFile DataFile::Parse(const std::string& text, const std::string& file) {
    // With exceptions off, bad text yields a discarded value instead of a json exception, so both
    // kinds of fault below leave as the same DataError.
    auto doc = std::make_shared<json>(json::parse(text, nullptr, false));
    if (doc->is_discarded() || !doc->is_object()) throw DataError(file, "", "not a JSON object");
    return DataFile(std::move(doc), std::make_shared<const std::string>(file));
}

DataFile DataFile::Read(const std::string& path) {
    auto text = ReadTextFile(path);
    if (!text) throw DataError(path, "", "cannot be read");
    return Parse(*text, path);
}

// Starts with an empty path, so first-level keys get no leading dot. Copies of a DataFile share
// one document, which lives until the last of them goes.
DataValue DataFile::root() const {
    return DataValue(*doc_, file_, "");
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    // Binary mode keeps line ends as they are on disk on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Other exceptions pass through to the caller, and whatever read stored before it threw stays
// stored.
bool CollectDataErrors(std::vector<std::string>& errors, const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const DataError& e) {
        errors.push_back(e.what());
        return false;
    }
}

std::uint64_t Fingerprint(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    // Taken as unsigned char, because a signed one would spread its sign bit over the upper bits
    // of h for bytes above 127. The product wraps modulo 2^64, as unsigned arithmetic defines.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The qualifier is needed because the member hides the free function of the same name. dump()
// writes compact text with sorted keys, so spacing and key order in the file do not change the
// result.
std::uint64_t DataValue::Fingerprint() const { return engine::Fingerprint(j_->dump()); }

}  // namespace engine
