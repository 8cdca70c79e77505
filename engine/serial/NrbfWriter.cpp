// The writer follows the platform formatter step by step, because the ids it hands out are part of the
// bytes: one counter numbers the root, libraries, objects and strings as they are met; an inline value
// (enum, structure) takes the next number negated; looking up an object already numbered still uses up
// a number unless it is the very object looked up last; referenced objects are written breadth-first
// after the object that refers to them.
#include <deque>

#include "engine/serial/Nrbf.h"

namespace engine::nrbf {
namespace {

enum Record : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kObjectString = 6,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleString = 17,
};

void Utf8Sanitised(std::string_view s, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i + 1;
        // Grow the candidate sequence until it is valid or cannot become valid.
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        if (len > 1 && i + len <= s.size() && IsValidUtf8(s.substr(i, len))) {
            out.append(s.substr(i, len));
            i += len;
            continue;
        }
        if (len == 1) {
            out.push_back(char(c));
            i = j;
            continue;
        }
        while (j < s.size() && j < i + len && (static_cast<unsigned char>(s[j]) & 0xc0) == 0x80) ++j;
        out.append("\xef\xbf\xbd");
        i = j;
    }
}

class Writer {
  public:
    Writer(const Graph& g, std::vector<uint8_t>& out) : g_(g), out_(out), ids_(g.objects.size(), 0) {}

    void Run() {
        if (g_.root >= g_.objects.size()) throw NrbfError("graph has no root object");
        bool isNew;
        int32_t rootId = GetId(g_.root, isNew);
        Byte(kHeader);
        Int32(rootId);
        Int32(-1);
        Int32(1);
        Int32(0);
        queue_.push_back(g_.root);
        bool first = true;
        while (!queue_.empty()) {
            ObjectIndex o = queue_.front();
            queue_.pop_front();
            WriteObject(o, ids_[o], first);
            first = false;
        }
        Byte(kMessageEnd);
    }

  private:
    struct Seen {
        int32_t id;
        const ClassInfo* cls;
    };

    void Byte(uint8_t b) { out_.push_back(b); }
    void Int32(int32_t v) {
        auto u = uint32_t(v);
        uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void Raw(uint64_t bits, size_t size) {
        for (size_t i = 0; i < size; ++i) out_.push_back(uint8_t(bits >> (8 * i)));
    }
    void Lps(std::string_view s) {
        if (!IsValidUtf8(s)) {
            Utf8Sanitised(s, scratch_);
            s = scratch_;
        }
        auto n = uint32_t(s.size());
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            Byte(b);
        } while (n);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    int32_t GetId(ObjectIndex o, bool& isNew) {
        if (o == previous_) {
            isNew = false;
            return ids_[o];
        }
        int32_t next = counter_++;
        isNew = ids_[o] == 0;
        if (isNew) ids_[o] = next;
        previous_ = o;
        return ids_[o];
    }
    int32_t ValueTypeId() { return -(counter_++); }

    // A library record is written the first time a class of that library is about to be used.
    void Library(const std::string& name) {
        if (name.empty() || libraries_.count(name)) return;
        int32_t id = counter_++;
        previous_ = kNone;  // the formatter numbers a fresh string for the library
        libraries_[name] = id;
        Byte(kLibrary);
        Int32(id);
        Lps(name);
    }

    void WriteObject(ObjectIndex o, int32_t id, bool isRoot) {
        const Object& obj = g_.objects[o];
        switch (obj.kind) {
            case ObjectKind::String:
                Byte(kObjectString);
                Int32(id);
                Lps(obj.text);
                break;
            case ObjectKind::PrimitiveArray: {
                size_t size = PrimitiveSize(obj.elementType);
                if (!size || obj.data.size() % size)
                    throw NrbfError("primitive array of an unsupported type");
                Byte(kArraySinglePrimitive);
                Int32(id);
                Int32(int32_t(obj.data.size() / size));
                Byte(uint8_t(obj.elementType));
                out_.insert(out_.end(), obj.data.begin(), obj.data.end());
                break;
            }
            case ObjectKind::StringArray: {
                Byte(kArraySingleString);
                Int32(id);
                Int32(int32_t(obj.values.size()));
                int32_t nulls = 0;
                for (const Value& v : obj.values) {
                    if (v.IsNull()) {
                        ++nulls;
                        continue;
                    }
                    FlushNulls(nulls);
                    if (v.kind != Value::Kind::Object || v.object >= g_.objects.size() ||
                        g_.objects[v.object].kind != ObjectKind::String)
                        throw NrbfError("string array element is not a string");
                    String(v.object);
                }
                FlushNulls(nulls);
                break;
            }
            case ObjectKind::Class:
                if (isRoot) Library(obj.cls->library);
                WriteClass(obj, id);
                break;
        }
    }

    void FlushNulls(int32_t& n) {
        if (n == 1) {
            Byte(kObjectNull);
        } else if (n > 1 && n < 256) {
            Byte(kObjectNullMultiple256);
            Byte(uint8_t(n));
        } else if (n >= 256) {
            Byte(kObjectNullMultiple);
            Int32(n);
        }
        n = 0;
    }

    void String(ObjectIndex s) {
        bool isNew;
        int32_t id = GetId(s, isNew);
        if (isNew) {
            Byte(kObjectString);
            Int32(id);
            Lps(g_.objects[s].text);
        } else {
            Byte(kMemberReference);
            Int32(id);
        }
    }

    void WriteClass(const Object& obj, int32_t id) {
        const ClassInfo& cls = *obj.cls;
        size_t n = cls.memberNames.size();
        if (cls.memberTypes.size() != n || obj.values.size() != n)
            throw NrbfError("class " + cls.name + ": members and values do not match");
        // The libraries of the member types come before the record that names them.
        for (size_t i = 0; i < n; ++i) {
            const Value& v = obj.values[i];
            const MemberType& t = cls.memberTypes[i];
            if (t.kind == BinaryType::Primitive || t.kind == BinaryType::String) continue;
            if (v.kind == Value::Kind::Object && v.object < g_.objects.size()) {
                const Object& m = g_.objects[v.object];
                if (m.kind == ObjectKind::Class) Library(m.cls->library);
            } else if (t.kind == BinaryType::Class) {
                Library(t.library);
            }
        }

        auto seen = seen_.find(cls.name);
        if (seen != seen_.end() &&
            (seen->second.cls == &cls || (seen->second.cls->memberNames == cls.memberNames &&
                                          seen->second.cls->memberTypes == cls.memberTypes))) {
            Byte(kClassWithId);
            Int32(id);
            Int32(seen->second.id);
        } else {
            Byte(cls.library.empty() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            Int32(id);
            Lps(cls.name);
            Int32(int32_t(n));
            for (auto& name : cls.memberNames) Lps(name);
            for (auto& t : cls.memberTypes) Byte(uint8_t(t.kind));
            for (auto& t : cls.memberTypes) {
                switch (t.kind) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        Byte(uint8_t(t.primitive));
                        break;
                    case BinaryType::SystemClass:
                        Lps(t.className);
                        break;
                    case BinaryType::Class:
                        Lps(t.className);
                        Int32(libraries_.at(t.library));
                        break;
                    default:
                        break;
                }
            }
            if (!cls.library.empty()) Int32(libraries_.at(cls.library));
            seen_[cls.name] = {id, &cls};
        }

        for (size_t i = 0; i < n; ++i) {
            const Value& v = obj.values[i];
            const MemberType& t = cls.memberTypes[i];
            if (t.kind == BinaryType::Primitive) {
                if (v.kind != Value::Kind::Primitive || v.type != t.primitive)
                    throw NrbfError("class " + cls.name + ": member " + cls.memberNames[i] + " needs a " +
                                    PrimitiveTypeName(t.primitive));
                Raw(v.bits, PrimitiveSize(t.primitive));
                continue;
            }
            if (v.IsNull()) {
                Byte(kObjectNull);
                continue;
            }
            if (v.kind != Value::Kind::Object || v.object >= g_.objects.size())
                throw NrbfError("class " + cls.name + ": member " + cls.memberNames[i] + " holds no object");
            const Object& m = g_.objects[v.object];
            if (m.kind == ObjectKind::String) {
                String(v.object);
            } else if (m.kind == ObjectKind::Class && m.cls->valueType) {
                WriteClass(m, ValueTypeId());
            } else {
                bool isNew;
                int32_t ref = GetId(v.object, isNew);
                if (isNew) queue_.push_back(v.object);
                Byte(kMemberReference);
                Int32(ref);
            }
        }
    }

    static constexpr ObjectIndex kNone = ObjectIndex(-1);
    const Graph& g_;
    std::vector<uint8_t>& out_;
    std::vector<int32_t> ids_;
    int32_t counter_ = 1;
    ObjectIndex previous_ = kNone;
    std::deque<ObjectIndex> queue_;
    std::unordered_map<std::string, int32_t> libraries_;
    std::unordered_map<std::string, Seen> seen_;
    std::string scratch_;
};

}  // namespace

void Write(const Graph& graph, std::vector<uint8_t>& out) {
    Writer(graph, out).Run();
}

std::vector<uint8_t> Write(const Graph& graph) {
    std::vector<uint8_t> out;
    out.reserve(256);
    Write(graph, out);
    return out;
}

}  // namespace engine::nrbf
