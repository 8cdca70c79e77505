/*
 * Binds members of plain structures to typed record members at compile time and moves values
 * between the two. Encode takes the class description from ClassFor, turns each field into a Value
 * with EncodeField, which adds the strings, arrays, lists and enum records it needs to the graph,
 * and then adds the record itself. Decode goes the other way: DecodeField finds a member by name,
 * checks its declared type against the field and assigns it. Both walk the schema through
 * ForEachField, so one declaration fixes names, types and order. Class descriptions are kept in
 * thread-local caches and shared between records.
 */
#pragma once
// Plain C++ structures as NRBF class records. A schema names the class and lists its members in
// declared order, each bound to a field of the structure:
//
//   constexpr auto kLevel = nrbf::MakeSchema<Level>("Data+Level",
//       nrbf::Member("CurrentLevel", &Level::CurrentLevel),         // int32_t -> Int32
//       nrbf::Member("Name", &Level::Name),                         // std::optional<std::string> -> string
//       nrbf::Member("Flags", &Level::Flags),                       // std::vector<bool> -> Boolean[]
//       nrbf::Enum("Style", &Level::Style, "Game.Style"),           // enum -> inline record with value__
//       nrbf::List("Keys", &Level::Keys));                          // optional<vector<string>> ->
//       List<string>
//
// Encode adds the record to a graph the way the platform formatter lays it out (a List<T> with the
// capacity and version it has after its items were added one by one); Decode checks every member's
// name, declared type and value and throws NrbfError on the first that does not fit.
#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/serial/Nrbf.h"

namespace engine::nrbf {

// Left undefined for types without an entry below, which is what makes the Primitive concept false
// for them instead of giving them a wrong tag.
template <class T>
struct PrimitiveOf;
#define RUTMARK_NRBF_PRIMITIVE(T, P)                             \
    template <>                                                  \
    struct PrimitiveOf<T> {                                      \
        static constexpr PrimitiveType value = PrimitiveType::P; \
    };
RUTMARK_NRBF_PRIMITIVE(bool, Boolean)
RUTMARK_NRBF_PRIMITIVE(uint8_t, Byte)
RUTMARK_NRBF_PRIMITIVE(int8_t, SByte)
RUTMARK_NRBF_PRIMITIVE(int16_t, Int16)
RUTMARK_NRBF_PRIMITIVE(uint16_t, UInt16)
RUTMARK_NRBF_PRIMITIVE(int32_t, Int32)
RUTMARK_NRBF_PRIMITIVE(uint32_t, UInt32)
RUTMARK_NRBF_PRIMITIVE(int64_t, Int64)
RUTMARK_NRBF_PRIMITIVE(uint64_t, UInt64)
RUTMARK_NRBF_PRIMITIVE(float, Single)
RUTMARK_NRBF_PRIMITIVE(double, Double)
#undef RUTMARK_NRBF_PRIMITIVE

template <class T>
concept Primitive = requires {
    PrimitiveOf<T>::value;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};
// Strips one optional layer and leaves other types alone, so TypeOf declares the same member type
// for a nullable field and a plain one; only the value tells them apart.
template <class T>
struct Unwrap {
    using type = T;
};
template <class T>
struct Unwrap<std::optional<T>> {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// A primitive, a string (std::string, or std::optional<std::string> when it may be null) or an array
// of primitives (std::vector<T>, or std::optional<std::vector<T>> when it may be null).
template <class R, class T>
struct Field {
    using Record = R;
    using Type = T;
    // Kept as a bare pointer and not copied, so the text must outlive the schema; string literals
    // do.
    const char* name;
    T R::*member;
};
// An enumeration, written as an inline record of the named type with one member value__.
template <class R, class E>
struct EnumField {
    using Record = R;
    using Type = E;
    const char* name;
    E R::*member;
    // Both the class name of the inline record and the declared type of the member. DecodeField
    // compares it with each of the two.
    const char* typeName;
};
// System.Collections.Generic.List<T> of a primitive or string element; nullopt is a null list.
template <class R, class T>
struct ListField {
    using Record = R;
    using Element = T;
    const char* name;
    // The optional is part of the type because a null list and an empty list are different values
    // in the stream.
    std::optional<std::vector<T>> R::*member;
};

// Accepts a member of whatever type; an unsupported one fails to compile only when TypeOf,
// EncodeField or DecodeField is instantiated for it.
template <class R, class T>
constexpr Field<R, T> Member(const char* name, T R::*member) {
    return {name, member};
}
template <class R, class E>
constexpr EnumField<R, E> Enum(const char* name, E R::*member, const char* typeName) {
    static_assert(std::is_enum_v<E>);
    return {name, member, typeName};
}
// Matches optional vectors alone. The same member passed to Member instead would be written as a
// bare array, without the list object around it.
template <class R, class T>
constexpr ListField<R, T> List(const char* name, std::optional<std::vector<T>> R::*member) {
    return {name, member};
}

template <class R, class... F>
struct Schema {
    using Record = R;
    const char* className;
    std::tuple<F...> fields;
};
template <class R, class... F>
constexpr Schema<R, F...> MakeSchema(const char* className, F... fields) {
    return {className, {fields...}};
}

// The comma fold visits the fields strictly left to right. ClassFor and Encode both depend on
// that: the value at position i must belong to the member name at position i.
template <class S, class Fn>
void ForEachField(const S& schema, Fn&& fn) {
    std::apply([&](const auto&... f) { (fn(f), ...); }, schema.fields);
}

template <class F>
struct IsEnumField : std::false_type {};
template <class R, class E>
struct IsEnumField<EnumField<R, E>> : std::true_type {};
template <class F>
struct IsListField : std::false_type {};
template <class R, class T>
struct IsListField<ListField<R, T>> : std::true_type {};

namespace detail {

// Part of the list's class name, not a library of its own: it qualifies the element type inside
// the double brackets that kListPrefix opens and ListClassName closes.
inline constexpr const char* kCoreLibrarySuffix =
    ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";

template <class T>
const char* ElementTypeName() {
    if constexpr (std::is_same_v<T, std::string>)
        return "System.String";
    else
        return PrimitiveTypeName(PrimitiveOf<T>::value);
}

// Declared type of the list's _items member, used to describe the class when writing and to check
// it when reading.
template <class T>
MemberType ItemsType() {
    if constexpr (std::is_same_v<T, std::string>)
        return MemberType::StringArray();
    else
        return MemberType::PrimitiveArray(PrimitiveOf<T>::value);
}

// For std::string this gives the list prefix, then System.String, then the mscorlib suffix, then
// the two closing brackets.
template <class T>
std::string ListClassName() {
    return std::string(kListPrefix) + ElementTypeName<T>() + kCoreLibrarySuffix + "]]";
}

// The library matters only for enums, which belong to the caller's library; lists are system
// classes, and primitives, strings and primitive arrays carry none.
template <class F>
MemberType TypeOf(const F& f, const std::string& library) {
    if constexpr (IsEnumField<F>::value) {
        return MemberType::Class(f.typeName, library);
    } else if constexpr (IsListField<F>::value) {
        return MemberType::SystemClass(ListClassName<typename F::Element>());
    } else {
        using T = typename F::Type;
        using U = typename Unwrap<T>::type;
        if constexpr (Primitive<U>)
            return MemberType::Primitive(PrimitiveOf<U>::value);
        else if constexpr (std::is_same_v<U, std::string>)
            return MemberType::String();
        else
            return MemberType::PrimitiveArray(PrimitiveOf<typename IsVector<U>::Element>::value);
    }
}

// Class metadata is built once per thread and library, not once per record written.
template <class Key, class Build>
std::shared_ptr<const ClassInfo> Cached(const std::string& library, Build&& build) {
    // Static locals of a template, so each Key has its own slot on each thread. A slot remembers
    // one library: alternating between two rebuilds the description at every switch.
    thread_local std::string cachedLibrary;
    thread_local std::shared_ptr<const ClassInfo> cached;
    if (!cached || cachedLibrary != library) {
        // The library name is updated only after build has returned, so a build that throws leaves
        // the old pair matching.
        cached = build();
        cachedLibrary = library;
    }
    // Handing out the same ClassInfo again also lets the writer reuse its stored metadata bytes,
    // which it finds by the object's address. A replaced description stays alive as long as a
    // graph holds it.
    return cached;
}

template <class S>
std::shared_ptr<const ClassInfo> ClassFor(const S& schema, const std::string& library) {
    return Cached<S>(library, [&] {
        auto info = std::make_shared<ClassInfo>();
        info->name = schema.className;
        info->library = library;
        ForEachField(schema, [&](const auto& f) {
            // Names and types are pushed in pairs, which keeps the two vectors parallel; the
            // writer rejects a class where their sizes differ.
            info->memberNames.push_back(f.name);
            info->memberTypes.push_back(TypeOf(f, library));
        });
        return info;
    });
}

template <class E>
std::shared_ptr<const ClassInfo> EnumClass(const char* typeName, const std::string& library) {
    return Cached<E>(library, [&] {
        auto info = std::make_shared<ClassInfo>();
        info->name = typeName;
        info->library = library;
        // Makes the writer place the record directly in the member's position, under a negative
        // id, instead of queueing it and writing a reference.
        info->valueType = true;
        info->memberNames = {"value__"};
        // Follows the underlying type of the enum: one declared over uint8_t gets a Byte member,
        // one over int32_t an Int32. Changing the underlying type therefore changes the format.
        info->memberTypes = {MemberType::Primitive(PrimitiveOf<std::underlying_type_t<E>>::value)};
        return info;
    });
}

template <class T>
std::shared_ptr<const ClassInfo> ListClass() {
    return Cached<std::vector<T>>("", [] {
        auto info = std::make_shared<ClassInfo>();
        // The library is left unset, so the writer uses the system class record and announces no
        // library for it.
        info->name = ListClassName<T>();
        info->memberNames = {"_items", "_size", "_version"};
        info->memberTypes = {ItemsType<T>(), MemberType::Primitive(PrimitiveType::Int32),
                             MemberType::Primitive(PrimitiveType::Int32)};
        return info;
    });
}

// Needs slots to be at least v.size(). The slots past the last element stay zero: five int32_t in
// eight slots give 32 bytes, the last 12 of them zero.
template <class T>
std::vector<uint8_t> RawElements(const std::vector<T>& v, size_t slots) {
    std::vector<uint8_t> raw(slots * sizeof(T), 0);
    for (size_t i = 0; i < v.size(); ++i) {
        // The copy gives memcpy a real T to read from; an element of std::vector<bool> is a proxy
        // without an address of its own.
        T x = v[i];
        std::memcpy(raw.data() + i * sizeof(T), &x, sizeof(T));
    }
    return raw;
}

// A list that grew by Add from empty: 0, then 4, then doubling.
inline size_t GrownCapacity(size_t n) {
    // So 1 to 4 items give 4 slots, 5 give 8, 8 still give 8 and 9 give 16. The max is needed
    // because bit_ceil alone would answer 1 for one item.
    return n == 0 ? 0 : std::max<size_t>(4, std::bit_ceil(n));
}

// Adds the items array first and then the list object that refers to it. The order of adding does
// not show in the bytes, since the writer numbers objects as it meets them.
template <class T>
Value EncodeList(Graph& g, const std::vector<T>& items) {
    size_t capacity = GrownCapacity(items.size());
    ObjectIndex array;
    if constexpr (std::is_same_v<T, std::string>) {
        std::vector<Value> slots(capacity);
        // Slots past the items keep their default Value, the counterpart of the zero bytes
        // RawElements leaves in a primitive array.
        for (size_t i = 0; i < items.size(); ++i) slots[i] = Value::Ref(g.InternString(items[i]));
        array = g.AddStringArray(std::move(slots));
    } else {
        array = g.AddPrimitiveArray(PrimitiveOf<T>::value, RawElements(items, capacity));
    }
    auto n = int32_t(items.size());
    // The count fills both _size and _version, because each Add raises the version by one. Five
    // items give an array of eight slots with _size 5 and _version 5.
    return Value::Ref(g.AddClass(ListClass<T>(), {Value::Ref(array), Value::Of(PrimitiveType::Int32, n),
                                                  Value::Of(PrimitiveType::Int32, n)}));
}

template <class F, class R>
Value EncodeField(Graph& g, const F& f, const R& r, const std::string& library) {
    if constexpr (IsEnumField<F>::value) {
        using E = typename F::Type;
        using U = std::underlying_type_t<E>;
        // Every enum member gets an object of its own in the graph, even when two hold the same
        // value; only their class description is shared.
        return Value::Ref(g.AddClass(EnumClass<E>(f.typeName, library),
                                     {Value::Of(PrimitiveOf<U>::value, U(r.*f.member))}));
    } else if constexpr (IsListField<F>::value) {
        const auto& list = r.*f.member;
        // An empty vector still becomes a list object with a zero-length array; only nullopt
        // becomes null.
        return list ? EncodeList(g, *list) : Value::Null();
    } else {
        using T = typename F::Type;
        const T& v = r.*f.member;
        if constexpr (Primitive<T>) {
            return Value::Of(PrimitiveOf<T>::value, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return Value::Ref(g.InternString(v));
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            return v ? Value::Ref(g.InternString(*v)) : Value::Null();
        } else if constexpr (IsVector<T>::value) {
            using E = typename IsVector<T>::Element;
            // A bare array has no spare capacity, so its slot count is exactly the vector's size,
            // unlike the items of a list.
            return Value::Ref(g.AddPrimitiveArray(PrimitiveOf<E>::value, RawElements(v, v.size())));
        } else {
            using E = typename IsVector<typename IsOptional<T>::Inner>::Element;
            if (!v) return Value::Null();
            return Value::Ref(g.AddPrimitiveArray(PrimitiveOf<E>::value, RawElements(*v, v->size())));
        }
    }
}

// Builds texts such as "record Data+Level: member Name is null". Being noreturn, it lets the
// checks below go on without a return after it.
[[noreturn]] inline void Mismatch(const ClassInfo& cls, const char* member, const std::string& why) {
    throw NrbfError("record " + cls.name + ": member " + member + " " + why);
}

// Reads the first count elements and ignores the rest; the caller must keep count within the
// array's length.
template <class T>
std::vector<T> DecodeArray(const Object& a, size_t count) {
    std::vector<T> out(count);
    for (size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, bool>) {
            // Any non-zero byte counts as true. Copying the byte straight into a bool would be
            // undefined for values other than 0 and 1.
            out[i] = a.data[i] != 0;
        } else {
            T x;
            // Copied through memcpy because the byte buffer promises no alignment for T.
            std::memcpy(&x, a.data.data() + i * sizeof(T), sizeof(T));
            out[i] = x;
        }
    }
    return out;
}

// The owner and name arguments serve only the error text; the layout is checked against the list's
// own class.
template <class T>
std::vector<T> DecodeList(const Graph& g, const Object& list, const ClassInfo& owner, const char* name) {
    const ClassInfo& cls = *list.cls;
    // Found by name, so their order does not matter. The _version member is not read at all.
    int items = cls.MemberIndex("_items"), size = cls.MemberIndex("_size");
    if (items < 0 || size < 0) Mismatch(owner, name, "is not a list");
    if (cls.memberTypes[items] != ItemsType<T>() ||
        cls.memberTypes[size] != MemberType::Primitive(PrimitiveType::Int32))
        Mismatch(owner, name, "is a list of another type");
    const Value& itemsValue = list.values[items];
    if (itemsValue.IsNull()) Mismatch(owner, name, "is a list without items");
    const Object& array = g.At(itemsValue.object);
    auto n = list.values[size].As<int32_t>();
    // The array may be longer than the list: _size 5 over eight slots is fine and the last three
    // are ignored, while _size 9 is rejected. This check comes before the reserve and the element
    // reads, which rely on it.
    if (n < 0 || size_t(n) > array.ArrayLength()) Mismatch(owner, name, "has a size outside its items");
    if constexpr (std::is_same_v<T, std::string>) {
        std::vector<std::string> out;
        out.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            const Value& e = array.values[size_t(i)];
            // A std::string cannot stand for null, so a null among the first n slots is an error;
            // nulls in the spare slots are never looked at.
            if (e.IsNull()) Mismatch(owner, name, "holds a null item");
            out.push_back(g.At(e.object).text);
        }
        return out;
    } else {
        return DecodeArray<T>(array, size_t(n));
    }
}

template <class F, class R>
void DecodeField(const Graph& g, const Object& obj, const F& f, R& r) {
    const ClassInfo& cls = *obj.cls;
    // Lookup by name makes the order of members in the record irrelevant, and members the schema
    // does not name are passed over.
    int index = cls.MemberIndex(f.name);
    if (index < 0) Mismatch(cls, f.name, "is missing");
    const MemberType& type = cls.memberTypes[size_t(index)];
    const Value& v = obj.values[size_t(index)];
    if constexpr (IsEnumField<F>::value) {
        using E = typename F::Type;
        using U = std::underlying_type_t<E>;
        // The member's declared type and the class of the object it holds are stored separately,
        // so both are checked: the declaration here, the object below. The library is not
        // compared.
        if (type.kind != BinaryType::Class || type.className != f.typeName)
            Mismatch(cls, f.name, "is not of type " + std::string(f.typeName));
        if (v.IsNull()) Mismatch(cls, f.name, "is null");
        const Object& e = g.At(v.object);
        if (e.cls->name != f.typeName || e.cls->memberNames.size() != 1 ||
            e.cls->memberNames[0] != "value__" ||
            e.cls->memberTypes[0] != MemberType::Primitive(PrimitiveOf<U>::value))
            Mismatch(cls, f.name, "holds a value of another type");
        // The number is taken as it is: a value without a named enumerator is kept rather than
        // rejected.
        r.*f.member = E(e.values[0].As<U>());
    } else if constexpr (IsListField<F>::value) {
        using T = typename F::Element;
        if (type.kind != BinaryType::SystemClass ||
            type.className.rfind(std::string(kListPrefix) + ElementTypeName<T>() + ", ", 0) != 0)
            Mismatch(cls, f.name, "is not a list of " + std::string(ElementTypeName<T>()));
        if (v.IsNull()) {
            r.*f.member = std::nullopt;
            return;
        }
        const Object& list = g.At(v.object);
        // The assembly details left open above must at least agree between the declaration and the
        // list object.
        if (list.cls->name != type.className) Mismatch(cls, f.name, "holds a value of another type");
        r.*f.member = DecodeList<T>(g, list, cls, f.name);
    } else {
        using T = typename F::Type;
        // Enums and lists do not get here, so the library passed to TypeOf has no effect on the
        // result.
        if (type != TypeOf(f, type.library)) Mismatch(cls, f.name, "has another type");
        if constexpr (Primitive<T>) {
            if constexpr (std::is_same_v<T, bool>)
                r.*f.member = v.bits != 0;
            else
                r.*f.member = v.As<T>();
        } else if constexpr (std::is_same_v<T, std::string> ||
                             std::is_same_v<T, std::optional<std::string>>) {
            if (v.IsNull()) {
                // Null is a valid value only for the optional form; a plain std::string has no way
                // to hold it.
                if constexpr (std::is_same_v<T, std::string>)
                    Mismatch(cls, f.name, "is null");
                else
                    r.*f.member = std::nullopt;
            } else {
                r.*f.member = g.At(v.object).text;
            }
        } else if constexpr (IsVector<T>::value) {
            if (v.IsNull()) Mismatch(cls, f.name, "is null");
            const Object& a = g.At(v.object);
            r.*f.member = DecodeArray<typename IsVector<T>::Element>(a, a.ArrayLength());
        } else {
            if (v.IsNull()) {
                r.*f.member = std::nullopt;
            } else {
                const Object& a = g.At(v.object);
                r.*f.member = DecodeArray<typename IsVector<typename IsOptional<T>::Inner>::Element>(
                    a, a.ArrayLength());
            }
        }
    }
}

}  // namespace detail

// Adds the record as a class object of the given library and returns its index.
template <class S>
ObjectIndex Encode(Graph& g, const S& schema, const typename S::Record& r, const std::string& library) {
    auto cls = detail::ClassFor(schema, library);
    std::vector<Value> values;
    values.reserve(cls->memberNames.size());
    // Runs in the same order as ClassFor, so values line up with memberNames. Objects the members
    // need enter the graph before the record that refers to them.
    ForEachField(schema, [&](const auto& f) { values.push_back(detail::EncodeField(g, f, r, library)); });
    return g.AddClass(std::move(cls), std::move(values));
}

// Whether the object is a record of the schema's class (by class name; the library is not checked).
template <class S>
bool IsA(const Graph& g, ObjectIndex o, const S& schema) {
    const Object& obj = g.At(o);
    // The kind is tested first because the class description is meaningful only for class objects.
    return obj.kind == ObjectKind::Class && obj.cls->name == schema.className;
}

// Reads the object into r; NrbfError when it is not a record of that class or a member does not fit.
template <class S>
void Decode(const Graph& g, ObjectIndex o, const S& schema, typename S::Record& r) {
    if (!IsA(g, o, schema)) throw NrbfError(std::string("object is not a ") + schema.className);
    const Object& obj = g.At(o);
    // Fields are assigned one by one, so when a later member throws, r already holds the earlier
    // ones. Decode into a temporary if the old contents must survive a failure.
    ForEachField(schema, [&](const auto& f) { detail::DecodeField(g, obj, f, r); });
}

}  // namespace engine::nrbf
