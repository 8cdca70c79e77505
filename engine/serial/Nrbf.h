#pragma once
// The .NET binary object stream ([MS-NRBF]), as the platform's BinaryFormatter writes it: class records
// with primitive, string, class and array members, strings, single-dimension arrays of primitives and of
// strings. Write produces the formatter's exact bytes, id numbering included; Read accepts any stream of
// those records and turns anything else into NrbfError, within the limits below.
//
// A Graph is a flat table of objects; values point at objects by index, so a decoded graph with
// cycles or shared objects costs nothing to hold, and nothing walks it recursively.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::nrbf {

class NrbfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// The record types of a stream, by their first byte.
namespace record {
enum Code : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};
}  // namespace record

// Bytes of one value; 0 for the types this codec does not carry (Char, Decimal, TimeSpan, DateTime, ...).
size_t PrimitiveSize(PrimitiveType type);
// "System.Int32" and the like.
const char* PrimitiveTypeName(PrimitiveType type);

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// The declared type of a class member.
struct MemberType {
    BinaryType kind = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                           // Class and SystemClass
    std::string library;                             // Class

    static MemberType Primitive(PrimitiveType t) { return {BinaryType::Primitive, t, {}, {}}; }
    static MemberType PrimitiveArray(PrimitiveType t) { return {BinaryType::PrimitiveArray, t, {}, {}}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::Null, {}, {}}; }
    static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Null, {}, {}}; }
    static MemberType Class(std::string name, std::string library) {
        return {BinaryType::Class, PrimitiveType::Null, std::move(name), std::move(library)};
    }
    static MemberType SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), {}};
    }
    // Compares what the kind carries: the primitive of primitives, the name (and library) of classes.
    bool operator==(const MemberType& o) const;
};

struct ClassInfo {
    std::string name;
    std::string library;     // empty: a class of the core library (mscorlib), written without a library
    bool valueType = false;  // enums and structures: written inline where they are used
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;

    // -1 when there is no member of that name.
    int MemberIndex(std::string_view member) const;
};

using ObjectIndex = uint32_t;

struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    uint64_t bits = 0;  // a primitive's little-endian bit pattern, zero-extended
    ObjectIndex object = 0;
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Null;

    static Value Null() { return {}; }
    static Value Ref(ObjectIndex o) { return {0, o, Kind::Object, PrimitiveType::Null}; }
    template <class T>
    static Value Of(PrimitiveType type, T v) {
        Value out{0, 0, Kind::Primitive, type};
        std::memcpy(&out.bits, &v, sizeof v);
        return out;
    }
    template <class T>
    T As() const {
        T v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool IsNull() const { return kind == Kind::Null; }
};

enum class ObjectKind : uint8_t { Class, String, PrimitiveArray, StringArray };

struct Object {
    ObjectKind kind = ObjectKind::Class;
    int32_t id = 0;                        // the stream's id (decoded graphs only)
    std::shared_ptr<const ClassInfo> cls;  // Class
    std::vector<Value> values;             // Class: members in declared order; StringArray: elements
    std::string text;                      // String
    PrimitiveType elementType = PrimitiveType::Null;  // PrimitiveArray
    std::vector<uint8_t> data;                        // PrimitiveArray: elements, little-endian

    size_t ArrayLength() const;
};

class Graph {
  public:
    std::vector<Object> objects;
    ObjectIndex root = 0;

    const Object& At(ObjectIndex i) const { return objects.at(i); }
    ObjectIndex AddClass(std::shared_ptr<const ClassInfo> cls, std::vector<Value> members);
    ObjectIndex AddString(std::string text);
    // The same text gives the same object, the way interned literals share one string instance.
    ObjectIndex InternString(std::string_view text);
    ObjectIndex AddPrimitiveArray(PrimitiveType elementType, std::vector<uint8_t> data);
    ObjectIndex AddStringArray(std::vector<Value> elements);

  private:
    std::vector<ObjectIndex> internedList_;
    std::unordered_map<std::string, ObjectIndex> interned_;
};

struct Limits {
    size_t maxBytes = 16u << 20;    // whole stream
    size_t maxObjects = 1u << 16;   // objects of every kind
    size_t maxDepth = 64;           // class records nested inline in one another
    size_t maxElements = 1u << 18;  // string-array slots, null runs included
};

// Bytes of the graph rooted at graph.root. Strings that are not valid UTF-8 are written with U+FFFD in
// place of each bad sequence, as the platform does when it encodes a string. NrbfError when a member
// value does not fit its declared type.
std::vector<uint8_t> Write(const Graph& graph);
void Write(const Graph& graph, std::vector<uint8_t>& out);

// One graph read from the bytes, every reference resolved and every member checked against its
// declared kind. NrbfError for anything else.
Graph Read(std::span<const uint8_t> bytes, const Limits& limits = {});

bool IsValidUtf8(std::string_view s);

// Pieces of the writer's bytes, for encoders that lay out a known record without a Graph:
// a length-prefixed string (invalid UTF-8 written with U+FFFD, as Write does) and the metadata of a
// class record after its object id (name, members, their types, the library), libraryId giving the id
// the stream has given each library the class names.
void AppendLps(std::string_view s, std::vector<uint8_t>& out);
template <class LibraryId>
void AppendClassMetadata(const ClassInfo& cls, LibraryId&& libraryId, std::vector<uint8_t>& out);

namespace detail {
inline void AppendInt32(int32_t v, std::vector<uint8_t>& out) {
    auto u = uint32_t(v);
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    out.insert(out.end(), b, b + 4);
}
}  // namespace detail

template <class LibraryId>
void AppendClassMetadata(const ClassInfo& cls, LibraryId&& libraryId, std::vector<uint8_t>& out) {
    AppendLps(cls.name, out);
    detail::AppendInt32(int32_t(cls.memberNames.size()), out);
    for (auto& name : cls.memberNames) AppendLps(name, out);
    for (auto& t : cls.memberTypes) out.push_back(uint8_t(t.kind));
    for (auto& t : cls.memberTypes) {
        switch (t.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                out.push_back(uint8_t(t.primitive));
                break;
            case BinaryType::SystemClass:
                AppendLps(t.className, out);
                break;
            case BinaryType::Class:
                AppendLps(t.className, out);
                detail::AppendInt32(libraryId(t.library), out);
                break;
            default:
                break;
        }
    }
    if (!cls.library.empty()) detail::AppendInt32(libraryId(cls.library), out);
}

}  // namespace engine::nrbf
