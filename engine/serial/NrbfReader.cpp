// The reader treats its input as hostile: every length is checked against the bytes that are left
// before anything is allocated from it, nesting is kept on an explicit stack of bounded depth, and
// object counts, array slots and the stream size are capped (Limits).
#include <unordered_set>

#include "engine/serial/Nrbf.h"

namespace engine::nrbf {
namespace {

enum Record : uint8_t {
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

class Reader {
  public:
    Reader(std::span<const uint8_t> bytes, const Limits& limits) : in_(bytes), limits_(limits) {}

    Graph Run() {
        if (in_.size() > limits_.maxBytes)
            Fail("stream of " + std::to_string(in_.size()) + " bytes is larger than the limit");
        if (Byte() != kHeader) Fail("stream does not start with a serialization header");
        int32_t rootId = Int32();
        Int32();  // header id
        int32_t major = Int32(), minor = Int32();
        if (major != 1 || minor != 0) Fail("unsupported format version");

        for (;;) {
            if (stack_.empty()) {
                uint8_t r = Byte();
                if (r == kMessageEnd) break;
                TopLevel(r);
            } else {
                Step();
            }
        }
        if (pos_ != in_.size()) Fail("bytes after the end of the stream");

        for (const Fixup& f : fixups_) {
            auto it = byId_.find(f.id);
            if (it == byId_.end())
                Fail("reference to object " + std::to_string(f.id) + ", which is never defined");
            g_.objects[f.object].values[f.slot] = Value::Ref(it->second);
        }
        auto root = byId_.find(rootId);
        if (root == byId_.end()) Fail("root object " + std::to_string(rootId) + " is never defined");
        g_.root = root->second;
        CheckKinds();
        return std::move(g_);
    }

  private:
    struct Frame {
        ObjectIndex object;
        uint32_t next;
        uint32_t end;
    };
    struct Fixup {
        ObjectIndex object;
        uint32_t slot;
        int32_t id;
    };

    [[noreturn]] void Fail(const std::string& why) const {
        throw NrbfError("bad object stream at byte " + std::to_string(pos_) + ": " + why);
    }

    void Need(size_t n) {
        if (in_.size() - pos_ < n) Fail("stream ends early");
    }
    uint8_t Byte() {
        Need(1);
        return in_[pos_++];
    }
    uint64_t Raw(size_t n) {
        Need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    int32_t Int32() { return int32_t(uint32_t(Raw(4))); }
    size_t Left() const { return in_.size() - pos_; }

    std::string Lps() {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t b = Byte();
            if (i == 4 && (b & 0xf8)) Fail("string length prefix out of range");
            len |= uint32_t(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (len > Left()) Fail("string of " + std::to_string(len) + " bytes runs past the end");
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), len);
        pos_ += len;
        if (!IsValidUtf8(s)) Fail("string is not valid UTF-8");
        return s;
    }

    PrimitiveType Primitive() {
        auto t = PrimitiveType(Byte());
        if (PrimitiveSize(t) == 0) Fail("unsupported primitive type " + std::to_string(int(t)));
        return t;
    }

    ObjectIndex NewObject(int32_t id, Object o) {
        if (id == 0) Fail("object id 0");
        if (g_.objects.size() >= limits_.maxObjects) Fail("more objects than the limit");
        o.id = id;
        auto [it, added] = byId_.emplace(id, ObjectIndex(g_.objects.size()));
        if (!added) Fail("object id " + std::to_string(id) + " defined twice");
        g_.objects.push_back(std::move(o));
        return it->second;
    }

    void ReadLibrary() {
        int32_t id = Int32();
        std::string name = Lps();
        if (!libraries_.emplace(id, std::move(name)).second)
            Fail("library id " + std::to_string(id) + " defined twice");
    }

    const std::string& LibraryName(int32_t id) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) Fail("library " + std::to_string(id) + " is never defined");
        return it->second;
    }

    // A class record of any of the three typed forms; returns the new object and pushes its members.
    ObjectIndex ReadClass(uint8_t record, bool inlineValue) {
        int32_t id = Int32();
        std::shared_ptr<const ClassInfo> cls;
        if (record == kClassWithId) {
            int32_t metadataId = Int32();
            auto it = metadata_.find(metadataId);
            if (it == metadata_.end())
                Fail("class record " + std::to_string(id) + " names metadata " + std::to_string(metadataId) +
                     ", which does not exist");
            cls = it->second;
        } else {
            auto info = std::make_shared<ClassInfo>();
            info->name = Lps();
            info->valueType = inlineValue;
            int32_t count = Int32();
            // Each member takes at least a name byte and a type byte.
            if (count < 0 || size_t(count) > Left() / 2)
                Fail("member count " + std::to_string(count) + " out of range");
            info->memberNames.reserve(size_t(count));
            std::unordered_set<std::string_view> names;
            for (int32_t i = 0; i < count; ++i) info->memberNames.push_back(Lps());
            for (auto& n : info->memberNames)
                if (!names.insert(n).second) Fail("class " + info->name + " names member " + n + " twice");
            info->memberTypes.resize(size_t(count));
            for (auto& t : info->memberTypes) {
                uint8_t k = Byte();
                if (k > uint8_t(BinaryType::PrimitiveArray)) Fail("unknown member type " + std::to_string(k));
                t.kind = BinaryType(k);
                if (t.kind == BinaryType::Object || t.kind == BinaryType::ObjectArray)
                    Fail("members of type object are not supported");
            }
            for (auto& t : info->memberTypes) {
                switch (t.kind) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        t.primitive = Primitive();
                        break;
                    case BinaryType::SystemClass:
                        t.className = Lps();
                        break;
                    case BinaryType::Class:
                        t.className = Lps();
                        t.library = LibraryName(Int32());
                        break;
                    default:
                        break;
                }
            }
            if (record == kClassWithMembersAndTypes) info->library = LibraryName(Int32());
            cls = info;
        }
        Object o;
        o.kind = ObjectKind::Class;
        o.cls = cls;
        ObjectIndex index = NewObject(id, std::move(o));
        if (record != kClassWithId) metadata_[id] = cls;
        Push(index, uint32_t(cls->memberNames.size()));
        return index;
    }

    void Push(ObjectIndex object, uint32_t count) {
        if (count == 0) return;
        if (stack_.size() >= limits_.maxDepth) Fail("records nested deeper than the limit");
        stack_.push_back({object, 0, count});
    }

    ObjectIndex ReadString() {
        int32_t id = Int32();
        Object o;
        o.kind = ObjectKind::String;
        o.text = Lps();
        return NewObject(id, std::move(o));
    }

    ObjectIndex ReadPrimitiveArray() {
        int32_t id = Int32();
        int32_t length = Int32();
        PrimitiveType t = Primitive();
        if (length < 0) Fail("negative array length");
        size_t bytes = size_t(length) * PrimitiveSize(t);
        if (bytes > Left()) Fail("array of " + std::to_string(length) + " elements runs past the end");
        Object o;
        o.kind = ObjectKind::PrimitiveArray;
        o.elementType = t;
        o.data.assign(in_.begin() + pos_, in_.begin() + pos_ + bytes);
        pos_ += bytes;
        return NewObject(id, std::move(o));
    }

    ObjectIndex ReadStringArray() {
        int32_t id = Int32();
        int32_t length = Int32();
        if (length < 0) Fail("negative array length");
        if (size_t(length) > limits_.maxElements - elements_) Fail("more array elements than the limit");
        elements_ += size_t(length);
        Object o;
        o.kind = ObjectKind::StringArray;
        o.values.reserve(std::min(size_t(length), Left()));
        ObjectIndex index = NewObject(id, std::move(o));
        Push(index, uint32_t(length));
        return index;
    }

    void TopLevel(uint8_t r) {
        switch (r) {
            case kLibrary:
                ReadLibrary();
                return;
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
                ReadClass(r, false);
                return;
            case kObjectString:
                ReadString();
                return;
            case kArraySinglePrimitive:
                ReadPrimitiveArray();
                return;
            case kArraySingleString:
                ReadStringArray();
                return;
            default:
                Unexpected(r);
        }
    }

    [[noreturn]] void Unexpected(uint8_t r) {
        switch (r) {
            case kSystemClassWithMembers:
            case kClassWithMembers:
                Fail("class records without member types are not supported");
            case kBinaryArray:
            case kArraySingleObject:
                Fail("this kind of array is not supported");
            case kMemberPrimitiveTyped:
                Fail("boxed primitive values are not supported");
            case kHeader:
                Fail("a second serialization header");
            default:
                Fail("unexpected record type " + std::to_string(int(r)));
        }
    }

    // Fills the next slot of the innermost open object.
    void Step() {
        Frame& f = stack_.back();
        if (f.next == f.end) {
            stack_.pop_back();
            return;
        }
        ObjectIndex owner = f.object;
        uint32_t slot = f.next;
        Object& obj = g_.objects[owner];
        if (obj.kind == ObjectKind::Class) {
            // Values are appended as they are read, so memory follows the bytes consumed.
            const MemberType& t = obj.cls->memberTypes[slot];
            if (t.kind == BinaryType::Primitive) {
                obj.values.push_back(
                    Value{Raw(PrimitiveSize(t.primitive)), 0, Value::Kind::Primitive, t.primitive});
                ++f.next;
                return;
            }
            uint8_t r = Byte();
            if (r == kLibrary) {
                ReadLibrary();
                return;
            }
            obj.values.push_back(Value::Null());
            ++f.next;  // before a nested record pushes its own frame
            switch (r) {
                case kObjectNull:
                    return;
                case kMemberReference:
                    fixups_.push_back({owner, slot, Int32()});
                    return;
                case kObjectString:
                    Set(owner, slot, ReadString());
                    return;
                case kArraySinglePrimitive:
                    Set(owner, slot, ReadPrimitiveArray());
                    return;
                case kArraySingleString:
                    Set(owner, slot, ReadStringArray());
                    return;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                    Set(owner, slot, ReadClass(r, true));
                    return;
                case kObjectNullMultiple256:
                case kObjectNullMultiple:
                    Fail("a run of nulls outside an array");
                default:
                    Unexpected(r);
            }
        }
        // String array element.
        uint8_t r = Byte();
        switch (r) {
            case kLibrary:
                ReadLibrary();
                return;
            case kObjectNull:
                obj.values.push_back(Value::Null());
                break;
            case kObjectNullMultiple256:
            case kObjectNullMultiple: {
                uint32_t n = r == kObjectNullMultiple256 ? Byte() : uint32_t(Int32());
                if (n == 0 || n > f.end - f.next)
                    Fail("run of " + std::to_string(int32_t(n)) + " nulls does not fit");
                g_.objects[owner].values.resize(g_.objects[owner].values.size() + n);
                stack_.back().next += n;
                return;
            }
            case kMemberReference: {
                int32_t id = Int32();
                obj.values.push_back(Value::Null());
                fixups_.push_back({owner, slot, id});
                break;
            }
            case kObjectString: {
                ObjectIndex s = ReadString();
                g_.objects[owner].values.push_back(Value::Ref(s));
                break;
            }
            default:
                Fail("string array element of record type " + std::to_string(int(r)));
        }
        ++stack_.back().next;
    }

    void Set(ObjectIndex owner, uint32_t slot, ObjectIndex child) {
        g_.objects[owner].values[slot] = Value::Ref(child);
    }

    // After the references are in place: every member holds what its declared type allows.
    void CheckKinds() const {
        for (const Object& o : g_.objects) {
            if (o.kind == ObjectKind::StringArray) {
                for (const Value& v : o.values)
                    if (!v.IsNull() && g_.objects[v.object].kind != ObjectKind::String)
                        throw NrbfError("bad object stream: string array element is not a string");
                continue;
            }
            if (o.kind != ObjectKind::Class) continue;
            for (size_t i = 0; i < o.values.size(); ++i) {
                const MemberType& t = o.cls->memberTypes[i];
                const Value& v = o.values[i];
                if (t.kind == BinaryType::Primitive || v.IsNull()) continue;
                const Object& m = g_.objects[v.object];
                bool ok = false;
                switch (t.kind) {
                    case BinaryType::String:
                        ok = m.kind == ObjectKind::String;
                        break;
                    case BinaryType::Class:
                    case BinaryType::SystemClass:
                        ok = m.kind == ObjectKind::Class;
                        break;
                    case BinaryType::StringArray:
                        ok = m.kind == ObjectKind::StringArray;
                        break;
                    case BinaryType::PrimitiveArray:
                        ok = m.kind == ObjectKind::PrimitiveArray && m.elementType == t.primitive;
                        break;
                    default:
                        break;
                }
                if (!ok)
                    throw NrbfError("bad object stream: member " + o.cls->memberNames[i] + " of " +
                                    o.cls->name + " holds an object of the wrong kind");
            }
        }
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    const Limits& limits_;
    Graph g_;
    std::vector<Frame> stack_;
    std::vector<Fixup> fixups_;
    std::unordered_map<int32_t, ObjectIndex> byId_;
    std::unordered_map<int32_t, std::string> libraries_;
    std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    size_t elements_ = 0;
};

}  // namespace

Graph Read(std::span<const uint8_t> bytes, const Limits& limits) {
    return Reader(bytes, limits).Run();
}

}  // namespace engine::nrbf
