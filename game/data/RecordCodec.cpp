/*
 * Converts save records between the AnyRecord variant, a binary object stream, Base64 text of that
 * stream, and JSON. A stream's class name is "Data+" and the record name; the name's place in
 * Names() is also the variant index, which WithAlternative turns into a C++ type. Decode tries a
 * direct read first and falls back to the general graph reader. The binary and the JSON code both
 * work from the schemas. EncodeText and DecodeText share one byte buffer per thread.
 */
#include "game/data/RecordCodec.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/serial/Base64.h"
#include "engine/serial/NrbfRecord.h"
#include "engine/serial/NrbfSchema.h"
#include "game/data/RecordSchemas.h"

namespace RecordCodec {
namespace {

namespace nrbf = engine::nrbf;

constexpr size_t kCount = std::variant_size_v<AnyRecord>;

template <class R>
const auto& SchemaFor() {
    return RecordSchemas::SchemaOf<R>::value;
}

// Calls fn with a default-constructed record of alternative i.
template <size_t I = 0, class Fn>
bool WithAlternative(size_t i, Fn&& fn) {
    // One comparison is generated per alternative, so fn must accept every record type, hence the
    // generic lambdas at the calls. The constexpr test ends the recursion at the variant's size.
    // An i beyond the end matches nothing and gives false.
    if constexpr (I < kCount) {
        if (i == I) {
            fn(std::variant_alternative_t<I, AnyRecord>{});
            return true;
        }
        return WithAlternative<I + 1>(i, std::forward<Fn>(fn));
    }
    return false;
}

template <size_t... I>
std::vector<std::string> AllNames(std::index_sequence<I...>) {
    // Skips the five characters of "Data+", so "Data+CarColor" becomes "CarColor". The names keep
    // the variant's order, which IndexOf and NameOf rely on.
    return {std::string(SchemaFor<std::variant_alternative_t<I, AnyRecord>>().className + 5)...};
}

int IndexOf(std::string_view name) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

// --- JSON -----------------------------------------------------------------------------------------

void AppendFloat(std::string& out, float f) {
    // JSON has no numbers for these, so they are written as strings that FloatFrom reads back.
    if (std::isnan(f)) {
        out += "\"NaN\"";
    } else if (std::isinf(f)) {
        out += f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char buf[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // float: 0.2f gives 0.2.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
        std::string_view s(buf, size_t(end - buf));
        out += s;
        // 1 becomes 1.0 to show it is a float; 1e+10 already shows it.
        if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
    }
}

void AppendString(std::string& out, const std::string& s) {
    // Bytes that are not valid UTF-8 are replaced; with the default handler dump would throw.
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class F, class R>
void AppendField(std::string& out, const F& f, const R& r) {
    // The leading comma is right because ToJson has already written "record".
    out += ",\"";
    out += f.name;
    out += "\":";
    if constexpr (nrbf::IsEnumField<F>::value) {
        out += std::to_string(int64_t(r.*f.member));
    } else if constexpr (nrbf::IsListField<F>::value) {
        const auto& list = r.*f.member;
        // A missing list is written as null and an empty one as [], so ReadField can restore the
        // difference.
        if (!list) {
            out += "null";
            return;
        }
        out += '[';
        for (size_t i = 0; i < list->size(); ++i) {
            if (i) out += ',';
            AppendString(out, (*list)[i]);
        }
        out += ']';
    } else {
        using T = typename F::Type;
        const T& v = r.*f.member;
        // bool is tested before the integral branch because it is an integral type too and would
        // come out as 1 or 0.
        if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, float>) {
            AppendFloat(out, v);
        } else if constexpr (std::is_integral_v<T>) {
            out += std::to_string(int64_t(v));
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
                AppendString(out, *v);
            else
                out += "null";
        } else {
            // A field type with no branch stops the build here; a new one needs a branch in
            // ReadField as well.
            static_assert(std::is_same_v<T, std::vector<bool>>);
            out += '[';
            for (size_t i = 0; i < v.size(); ++i)
                out += i ? (v[i] ? ",true" : ",false") : (v[i] ? "true" : "false");
            out += ']';
        }
    }
}

// Being noreturn lets a caller end a branch with it and return no value, as FloatFrom does for
// unknown strings.
[[noreturn]] void Bad(const char* field, const std::string& why) {
    throw RecordError(std::string("field ") + field + ": " + why);
}

float FloatFrom(const char* field, const nlohmann::json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
        Bad(field, "a float is a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
    }
    if (!j.is_number()) Bad(field, "expected a number");
    // The value is narrowed from double, so 1e39 turns infinite as a float and is refused;
    // infinity is accepted only as a string.
    double d = j.get<double>();
    auto f = float(d);
    if (std::isinf(f)) Bad(field, "out of the float range");
    return f;
}

template <class T>
T IntFrom(const char* field, const nlohmann::json& j) {
    if (!j.is_number_integer()) Bad(field, "expected an integer");
    // Unsigned values are compared as uint64_t, because one above the int64_t maximum would turn
    // negative in the signed test. For a uint8_t field 255 passes, and 256 and -1 are refused.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<T>::max())) Bad(field, "out of range");
        return T(u);
    }
    auto v = j.get<int64_t>();
    if (v < int64_t(std::numeric_limits<T>::min()) || v > int64_t(std::numeric_limits<T>::max()))
        Bad(field, "out of range");
    return T(v);
}

std::string StringFrom(const char* field, const nlohmann::json& j) {
    if (!j.is_string()) Bad(field, "expected a string");
    return j.get<std::string>();
}

template <class F, class R>
void ReadField(const F& f, const nlohmann::json& j, R& r) {
    if constexpr (nrbf::IsEnumField<F>::value) {
        using E = typename F::Type;
        r.*f.member = E(IntFrom<std::underlying_type_t<E>>(f.name, j));
    } else if constexpr (nrbf::IsListField<F>::value) {
        if (j.is_null()) {
            r.*f.member = std::nullopt;
            return;
        }
        if (!j.is_array()) Bad(f.name, "expected an array of strings or null");
        std::vector<std::string> items;
        for (const auto& e : j) items.push_back(StringFrom(f.name, e));
        r.*f.member = std::move(items);
    } else {
        using T = typename F::Type;
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) Bad(f.name, "expected true or false");
            r.*f.member = j.get<bool>();
        } else if constexpr (std::is_same_v<T, float>) {
            r.*f.member = FloatFrom(f.name, j);
        } else if constexpr (std::is_integral_v<T>) {
            r.*f.member = IntFrom<T>(f.name, j);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (j.is_null())
                r.*f.member = std::nullopt;
            else
                r.*f.member = StringFrom(f.name, j);
        } else {
            static_assert(std::is_same_v<T, std::vector<bool>>);
            if (!j.is_array()) Bad(f.name, "expected an array of true and false");
            std::vector<bool> v;
            for (const auto& e : j) {
                if (!e.is_boolean()) Bad(f.name, "expected an array of true and false");
                v.push_back(e.get<bool>());
            }
            r.*f.member = std::move(v);
        }
    }
}

void EncodeInto(const AnyRecord& record, const std::string& library, std::vector<uint8_t>& out) {
    // out has to be empty on entry: Encode passes a new vector and EncodeText clears the shared
    // one.
    std::visit([&](const auto& r) { nrbf::WriteRecord(SchemaFor<std::decay_t<decltype(r)>>(), r, library, out); },
               record);
}

std::vector<uint8_t>& TextBuffer() {
    // Reused between calls to spare allocations, and thread_local so that threads need no lock.
    // Its content lasts only until the next EncodeText or DecodeText on the same thread.
    thread_local std::vector<uint8_t> bytes;
    return bytes;
}

// Buffers that grew for one large record give the memory back.
void Trim(std::vector<uint8_t>& bytes) {
    if (bytes.capacity() > 16384) bytes = {};
}

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = AllNames(std::make_index_sequence<kCount>());
    return names;
}

std::string_view NameOf(const AnyRecord& record) {
    return Names()[record.index()];
}

std::optional<AnyRecord> Make(std::string_view name) {
    std::optional<AnyRecord> out;
    // IndexOf gives -1 for an unknown name; as size_t that is beyond the last alternative, so the
    // callback does not run and the result stays empty.
    WithAlternative(size_t(IndexOf(name)), [&](auto r) { out = std::move(r); });
    return out;
}

std::vector<uint8_t> Encode(const AnyRecord& record, const std::string& library) {
    std::vector<uint8_t> out;
    out.reserve(256);
    EncodeInto(record, library, out);
    return out;
}

std::string EncodeText(const AnyRecord& record, const std::string& library) {
    auto& bytes = TextBuffer();
    bytes.clear();
    EncodeInto(record, library, bytes);
    std::string text = engine::Base64Encode(bytes);
    Trim(bytes);
    return text;
}

std::optional<AnyRecord> DecodeText(std::string_view text) {
    auto& bytes = TextBuffer();
    if (!engine::Base64Decode(text, bytes)) throw RecordError("the text is not Base64");
    // Decode reads from the buffer, so Trim has to wait until it returns.
    auto record = Decode(bytes);
    Trim(bytes);
    return record;
}

std::optional<AnyRecord> Decode(std::span<const uint8_t> bytes) {
    // A record as the formatter lays it out is read straight from the bytes; anything else, a bad
    // stream included, goes through the general reader.
    if (auto head = nrbf::PeekRecord(bytes); head && head->className.starts_with("Data+")) {
        std::optional<AnyRecord> out;
        // An unknown record name leaves out empty, and so does a failed direct read; r may be
        // partly filled by then and is dropped. The library name is taken from the stream itself.
        WithAlternative(size_t(IndexOf(head->className.substr(5))), [&](auto r) {
            if (nrbf::ReadRecord(SchemaFor<decltype(r)>(), bytes, head->library, r)) out = std::move(r);
        });
        if (out) return out;
    }
    return DecodeGraph(bytes);
}

std::vector<uint8_t> EncodeGraph(const AnyRecord& record, const std::string& library) {
    // Builds an object graph and writes that, where Encode goes straight to bytes. The root must
    // be set before Write, which gets only the graph.
    nrbf::Graph g;
    std::visit(
        [&](const auto& r) { g.root = nrbf::Encode(g, SchemaFor<std::decay_t<decltype(r)>>(), r, library); },
        record);
    return nrbf::Write(g);
}

std::optional<AnyRecord> DecodeGraph(std::span<const uint8_t> bytes) {
    nrbf::Graph g = nrbf::Read(bytes);
    const nrbf::Object& root = g.At(g.root);
    // A readable stream that holds no save record gives an empty result, not an exception: a root
    // that is not a class, a name without "Data+", or a record name not in Names().
    if (root.kind != nrbf::ObjectKind::Class) return std::nullopt;
    const std::string& cls = root.cls->name;
    if (cls.rfind("Data+", 0) != 0) return std::nullopt;
    int index = IndexOf(std::string_view(cls).substr(5));
    if (index < 0) return std::nullopt;
    std::optional<AnyRecord> out;
    WithAlternative(size_t(index), [&](auto r) {
        nrbf::Decode(g, g.root, SchemaFor<decltype(r)>(), r);
        out = std::move(r);
    });
    return out;
}

std::string FloatToJson(float f) {
    std::string out;
    AppendFloat(out, f);
    return out;
}

std::string ToBase64(std::span<const uint8_t> bytes) {
    return engine::Base64Encode(bytes);
}

std::vector<uint8_t> FromBase64(std::string_view text) {
    auto bytes = engine::Base64Decode(text);
    if (!bytes) throw RecordError("the text is not Base64");
    return std::move(*bytes);
}

std::string ToJson(const AnyRecord& record) {
    // The record name goes first. An UpgradeStep with CurrentStep 3 gives
    // {"record":"UpgradeStep","CurrentStep":3}.
    std::string out = "{\"record\":";
    AppendString(out, std::string(NameOf(record)));
    std::visit(
        [&](const auto& r) {
            nrbf::ForEachField(SchemaFor<std::decay_t<decltype(r)>>(),
                               [&](const auto& f) { AppendField(out, f, r); });
        },
        record);
    out += '}';
    return out;
}

AnyRecord FromJson(std::string_view name, const nlohmann::json& fields) {
    // Starts from the record's defaults, so fields missing from the JSON keep them: with only
    // showFps given, a GameSetting keeps sfxSound at 0.5. An error throws the partly filled record
    // away.
    auto made = Make(name);
    if (!made) throw RecordError("no record named " + std::string(name));
    if (!fields.is_object()) throw RecordError("the fields must be a JSON object");
    std::visit(
        [&](auto& r) {
            const auto& schema = SchemaFor<std::decay_t<decltype(r)>>();
            for (const auto& item : fields.items()) {
                // Named, not bound: a structured binding cannot be captured by the lambda below in clang 14.
                const std::string& key = item.key();
                const nlohmann::json& value = item.value();
                if (key == "record") {
                    // ToJson writes this member, so its output can be passed back in; a different
                    // name means the fields belong to another record.
                    if (!value.is_string() || value.template get<std::string>() != name)
                        throw RecordError("\"record\" names another record");
                    continue;
                }
                bool found = false;
                nrbf::ForEachField(schema, [&](const auto& f) {
                    if (key == f.name) {
                        ReadField(f, value, r);
                        found = true;
                    }
                });
                // A misspelt field name is an error, since skipping it would silently leave the
                // default in place.
                if (!found) throw RecordError(std::string(name) + " has no field " + key);
            }
        },
        *made);
    return std::move(*made);
}

}  // namespace RecordCodec
