// The reader treats its input as hostile: every length is checked against the bytes that are left
// before anything is allocated from it, nesting is kept on an explicit stack of bounded depth, and
// object counts, array slots and the stream size are capped (Limits).
#include <unordered_set>

#include "engine/serial/Nrbf.h"

namespace engine::nrbf {
namespace {

using namespace record;

// Id lookups: a linear scan while there are few entries (every real save), a hash index beyond.
template <class T>
class IdMap {
  public:
    // The pointer leads into items_, so it is good only until the next Add or Clear. An empty
    // index_ means the map is still small enough to scan.
    T* Find(int32_t id) {
        if (index_.empty()) {
            for (auto& [k, v] : items_)
                if (k == id) return &v;
            return nullptr;
        }
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    // False when the id is there already.
    bool Add(int32_t id, T value) {
        if (Find(id)) return false;
        items_.emplace_back(id, std::move(value));
        // The 17th entry builds the index from all the items; from then on each new entry is
        // indexed as it is added. Find relies on the index being either empty or complete.
        if (items_.size() > kLinear) {
            if (index_.empty())
                for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
            else
                index_.emplace(id, items_.size() - 1);
        }
        return true;
    }
    // Unlike Add, this replaces the value of an id that is already present.
    void Set(int32_t id, T value) {
        if (T* v = Find(id))
            *v = std::move(value);
        else
            Add(id, std::move(value));
    }

    // Ordinary capacity is kept for the next stream, while a table grown past kKeep entries gives
    // its memory back, so one large stream does not hold it for the life of the thread.
    void Clear() {
        items_.clear();
        index_.clear();
        if (items_.capacity() > kKeep) {
            items_.shrink_to_fit();
            index_.rehash(0);
        }
    }

  private:
    static constexpr size_t kLinear = 16;
    static constexpr size_t kKeep = 1024;
    std::vector<std::pair<int32_t, T>> items_;
    std::unordered_map<int32_t, size_t> index_;
};

// One parsed class description with everything that must match before it can be reused: the record
// type, the inline flag, the raw bytes and the meaning of the library ids in them.
struct ClassCacheEntry {
    std::vector<uint8_t> bytes;  // the metadata after the object id
    uint8_t record;
    bool valueType;
    std::vector<std::pair<int32_t, std::string>> libraries;  // library ids the bytes name, with their names
    std::shared_ptr<const ClassInfo> info;
};
constexpr size_t kClassCacheSize = 32;
constexpr size_t kMaxCachedMetadata = 4096;
// Outlives the individual reads of a thread and needs no lock. The ClassInfo objects are shared
// with the returned graphs, so evicting an entry leaves those graphs intact.
thread_local std::vector<ClassCacheEntry> tClassCache;

// An object whose slots are still being read: next is the slot to fill and end the slot count. It
// holds an index because the object table may move as it grows.
struct Frame {
    ObjectIndex object;
    uint32_t next;
    uint32_t end;
};
// A reference met in the stream, to be resolved once all objects are known, because its id may be
// defined later.
struct Fixup {
    ObjectIndex object;
    uint32_t slot;
    int32_t id;
};

// The reader's working tables, kept per thread so that reading a record allocates only its result.
struct Scratch {
    std::vector<Frame> stack;
    std::vector<Fixup> fixups;
    IdMap<ObjectIndex> byId;
    IdMap<std::string_view> libraries;
    IdMap<std::shared_ptr<const ClassInfo>> metadata;
};
// Shared by every Reader on the thread, so two must not be alive at once on the same thread.
thread_local Scratch tScratch;

// Empties a working vector, and drops its memory only when it has grown past 1024 entries.
template <class V>
void Reset(V& v) {
    v.clear();
    if (v.capacity() > 1024) v.shrink_to_fit();
}

class Reader {
  public:
    // Both the bytes and the limits are held without copying and must outlive the reader.
    Reader(std::span<const uint8_t> bytes, const Limits& limits) : in_(bytes), limits_(limits) {
        g_.objects.reserve(8);
    }
    // Runs on a thrown NrbfError too, so the next read starts with empty tables. It also drops the
    // library names, which are views into this reader's input.
    ~Reader() {
        Reset(stack_);
        Reset(fixups_);
        byId_.Clear();
        libraries_.Clear();
        metadata_.Clear();
    }

    // Reads the header, then records until the end marker, then resolves references and checks
    // kinds. The graph is moved out at the end, so a reader can run once.
    Graph Run() {
        if (in_.size() > limits_.maxBytes)
            Fail("stream of " + std::to_string(in_.size()) + " bytes is larger than the limit");
        if (Byte() != kHeader) Fail("stream does not start with a serialization header");
        int32_t rootId = Int32();
        Int32();  // header id
        int32_t major = Int32(), minor = Int32();
        if (major != 1 || minor != 0) Fail("unsupported format version");

        for (;;) {
            // An end marker counts only when no object is open; inside one, Step rejects it.
            // Objects with slots left therefore cannot be cut short by it.
            if (stack_.empty()) {
                uint8_t r = Byte();
                if (r == kMessageEnd) break;
                TopLevel(r);
            } else {
                Step();
            }
        }
        if (pos_ != in_.size()) Fail("bytes after the end of the stream");

        // Every slot recorded here already exists as a null placeholder, so this only overwrites;
        // backward, forward and cyclic references are all handled alike.
        for (const Fixup& f : fixups_) {
            ObjectIndex* target = byId_.Find(f.id);
            if (!target) Fail("reference to object " + std::to_string(f.id) + ", which is never defined");
            g_.objects[f.object].values[f.slot] = Value::Ref(*target);
        }
        ObjectIndex* root = byId_.Find(rootId);
        if (!root) Fail("root object " + std::to_string(rootId) + " is never defined");
        g_.root = *root;
        // Has to follow the fixups: before them a reference still looks like a null, which the
        // check lets through.
        CheckKinds();
        return std::move(g_);
    }

  private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw NrbfError("bad object stream at byte " + std::to_string(pos_) + ": " + why);
    }

    // Relies on pos_ never passing the end of the input, as the subtraction would otherwise wrap.
    // Comparing with what is left also avoids overflow in pos_ + n.
    void Need(size_t n) {
        if (in_.size() - pos_ < n) Fail("stream ends early");
    }
    uint8_t Byte() {
        Need(1);
        return in_[pos_++];
    }
    // Assembles n bytes, low byte first, whatever the byte order of the machine: 2C 01 00 00 gives
    // 300. n must be at most 8.
    uint64_t Raw(size_t n) {
        Need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    int32_t Int32() { return int32_t(uint32_t(Raw(4))); }
    size_t Left() const { return in_.size() - pos_; }

    std::string Lps() { return std::string(LpsView()); }

    // The length comes in groups of 7 bits, lowest first, with the top bit marking that more
    // follow: AC 02 is 44 + (2 << 7) = 300. The view points into the input, so it must be copied
    // to outlast it.
    std::string_view LpsView() {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t b = Byte();
            // The fifth byte starts at bit 28, so only its low 3 bits fit a non-negative 32-bit
            // length. The mask also covers the continuation bit, which ends the loop at five
            // bytes.
            if (i == 4 && (b & 0xf8)) Fail("string length prefix out of range");
            len |= uint32_t(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (len > Left()) Fail("string of " + std::to_string(len) + " bytes runs past the end");
        std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), len);
        if (!IsValidUtf8(s)) Fail("string is not valid UTF-8");
        pos_ += len;
        return s;
    }

    // Types that pass have a non-zero size, which the array and member reads depend on.
    PrimitiveType Primitive() {
        auto t = PrimitiveType(Byte());
        if (PrimitiveSize(t) == 0) Fail("unsupported primitive type " + std::to_string(int(t)));
        return t;
    }

    // All objects get their index and id here, so the object limit and the uniqueness of ids hold
    // for every kind. The append may move the table, which invalidates any Object reference a
    // caller holds.
    ObjectIndex NewObject(int32_t id, Object o) {
        if (id == 0) Fail("object id 0");
        if (g_.objects.size() >= limits_.maxObjects) Fail("more objects than the limit");
        o.id = id;
        auto index = ObjectIndex(g_.objects.size());
        if (!byId_.Add(id, index)) Fail("object id " + std::to_string(id) + " defined twice");
        g_.objects.push_back(std::move(o));
        return index;
    }

    // The stored name is a view into the input, which stays in place for the whole read.
    void ReadLibrary() {
        int32_t id = Int32();
        std::string_view name = LpsView();
        if (!libraries_.Add(id, name)) Fail("library id " + std::to_string(id) + " defined twice");
    }

    std::string_view LibraryName(int32_t id) {
        std::string_view* name = libraries_.Find(id);
        if (!name) Fail("library " + std::to_string(id) + " is never defined");
        return *name;
    }

    // Streams of one record repeat the same class metadata byte for byte: a hit skips parsing it.
    const ClassCacheEntry* CachedClass(uint8_t record, bool inlineValue) {
        for (const auto& c : tClassCache) {
            if (c.record != record || c.valueType != inlineValue || c.bytes.size() > Left() ||
                std::memcmp(in_.data() + pos_, c.bytes.data(), c.bytes.size()) != 0)
                continue;
            bool same = true;
            // Ids are local to a stream: equal bytes naming library 2 describe another class if
            // library 2 has a different name here, so each id must resolve to the name it had when
            // cached.
            for (const auto& [id, name] : c.libraries) {
                std::string_view* now = libraries_.Find(id);
                same = same && now && *now == name;
            }
            if (same) return &c;
        }
        return nullptr;
    }

    // A class record of any of the three typed forms; returns the new object and pushes its members.
    ObjectIndex ReadClass(uint8_t record, bool inlineValue) {
        int32_t id = Int32();
        std::shared_ptr<const ClassInfo> cls;
        if (record == kClassWithId) {
            // The metadata must have been read earlier in the stream; unlike object references,
            // this one cannot point forward.
            int32_t metadataId = Int32();
            auto* known = metadata_.Find(metadataId);
            if (!known)
                Fail("class record " + std::to_string(id) + " names metadata " + std::to_string(metadataId) +
                     ", which does not exist");
            cls = *known;
        } else if (const ClassCacheEntry* hit = CachedClass(record, inlineValue)) {
            // Skips exactly the bytes that a parse would have consumed, leaving the position at
            // the first member value.
            pos_ += hit->bytes.size();
            cls = hit->info;
        } else {
            // Starts after the object id, which differs from record to record and would defeat the
            // cache.
            size_t start = pos_;
            std::vector<std::pair<int32_t, std::string>> usedLibraries;
            // Resolves a library id and notes the pair, so that a later cache hit can verify it.
            auto library = [&](int32_t libraryId) {
                std::string name(LibraryName(libraryId));
                usedLibraries.emplace_back(libraryId, name);
                return name;
            };
            auto info = std::make_shared<ClassInfo>();
            info->name = Lps();
            info->valueType = inlineValue;
            int32_t count = Int32();
            // Each member takes at least a name byte and a type byte.
            if (count < 0 || size_t(count) > Left() / 2)
                Fail("member count " + std::to_string(count) + " out of range");
            info->memberNames.reserve(size_t(count));
            for (int32_t i = 0; i < count; ++i) info->memberNames.push_back(Lps());
            CheckUniqueNames(*info);
            info->memberTypes.resize(size_t(count));
            for (auto& t : info->memberTypes) {
                uint8_t k = Byte();
                if (k > uint8_t(BinaryType::PrimitiveArray)) Fail("unknown member type " + std::to_string(k));
                t.kind = BinaryType(k);
                if (t.kind == BinaryType::Object || t.kind == BinaryType::ObjectArray)
                    Fail("members of type object are not supported");
            }
            // The stream lists all the type bytes first and the details afterwards, hence two
            // passes. For Primitive, String, Class the bytes are 0, 1, 4, then a primitive code,
            // then a class name and library id; String adds nothing.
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
                        t.library = library(Int32());
                        break;
                    default:
                        break;
                }
            }
            // System class records carry no library id, and their library stays empty.
            if (record == kClassWithMembersAndTypes) info->library = library(Int32());
            cls = info;
            // Reached only when the whole description parsed without error, so the cache never
            // holds a partial one. When it is full, the entry added first goes, however recently
            // it was used.
            if (pos_ - start <= kMaxCachedMetadata) {
                if (tClassCache.size() >= kClassCacheSize) tClassCache.erase(tClassCache.begin());
                tClassCache.push_back({std::vector<uint8_t>(in_.begin() + start, in_.begin() + pos_), record,
                                       inlineValue, std::move(usedLibraries), cls});
            }
        }
        Object o;
        o.kind = ObjectKind::Class;
        o.cls = cls;
        ObjectIndex index = NewObject(id, std::move(o));
        // Filed under the object's own id, which later kClassWithId records name. Such a record
        // does not register its own id, so it cannot serve as a source of metadata itself.
        if (record != kClassWithId) metadata_.Set(id, cls);
        Push(index, uint32_t(cls->memberNames.size()));
        return index;
    }

    // Up to 16 names are compared pairwise, at most 120 comparisons; beyond that a set keeps a
    // huge member list from costing quadratic time.
    void CheckUniqueNames(const ClassInfo& info) {
        const auto& names = info.memberNames;
        if (names.size() <= 16) {
            for (size_t i = 0; i < names.size(); ++i)
                for (size_t k = 0; k < i; ++k)
                    if (names[i] == names[k])
                        Fail("class " + info.name + " names member " + names[i] + " twice");
            return;
        }
        std::unordered_set<std::string_view> seen;
        for (auto& n : names)
            if (!seen.insert(n).second) Fail("class " + info.name + " names member " + n + " twice");
    }

    // An object without slots needs no frame. A finished frame is popped only by the next Step, so
    // a parent still counts towards the depth while its last member is being read.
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
        // With 1000 elements of Int32 this is 4000 bytes, which must be present before the data is
        // allocated.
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
        // elements_ never exceeds the limit, so the subtraction cannot wrap. The total runs over
        // all string arrays of the stream, because a short null run can fill many slots and the
        // input size alone does not bound them.
        if (size_t(length) > limits_.maxElements - elements_) Fail("more array elements than the limit");
        elements_ += size_t(length);
        Object o;
        o.kind = ObjectKind::StringArray;
        // The declared length may be far more than the bytes left could spell out one by one, so
        // the early reservation is capped by them.
        o.values.reserve(std::min(size_t(length), Left()));
        ObjectIndex index = NewObject(id, std::move(o));
        Push(index, uint32_t(length));
        return index;
    }

    // The returned indexes are dropped: a top-level object is found by its id, through a reference
    // or as the root.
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

    // Only picks a message for the error; each case ends in Fail, which throws, so none falls
    // through.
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
        // This reference and obj below can be invalidated by reading a nested record, which may
        // grow the stack or the object table. That is why owner and slot are copied out and used
        // afterwards.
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
            // Primitive members are stored bare, with no record byte in front, so this comes
            // before Byte().
            if (t.kind == BinaryType::Primitive) {
                obj.values.push_back(
                    Value{Raw(PrimitiveSize(t.primitive)), 0, Value::Kind::Primitive, t.primitive});
                ++f.next;
                return;
            }
            uint8_t r = Byte();
            // A library definition may stand before the member's record. The slot is not advanced,
            // so the next Step reads the same member again.
            if (r == kLibrary) {
                ReadLibrary();
                return;
            }
            // The placeholder keeps the number of values equal to the slots passed, and gives Set
            // and the fixups an element to overwrite.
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
                    // The nested object pushes its own frame, so its members are read by the
                    // following steps before the owner's next slot.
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
                // A negative count turns into a huge unsigned one and fails here as well. With 10
                // slots and next at 4, a run may cover 1 to 6.
                if (n == 0 || n > f.end - f.next)
                    Fail("run of " + std::to_string(int32_t(n)) + " nulls does not fit");
                // The new elements are default Values, which are nulls. The run advances the frame
                // itself and returns, skipping the single step at the end.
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
                // Looks the owner up again, because ReadString has just appended to the object
                // table.
                g_.objects[owner].values.push_back(Value::Ref(s));
                break;
            }
            default:
                Fail("string array element of record type " + std::to_string(int(r)));
        }
        // The top frame is still this array's, since strings push none.
        ++stack_.back().next;
    }

    // The child has been read in full or opened by the time this runs, so the owner is looked up
    // in the table as it stands after any growth.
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
                // Primitives were typed as they were read and refer to no object; a null is
                // allowed for every other kind.
                if (t.kind == BinaryType::Primitive || v.IsNull()) continue;
                const Object& m = g_.objects[v.object];
                bool ok = false;
                switch (t.kind) {
                    case BinaryType::String:
                        ok = m.kind == ObjectKind::String;
                        break;
                    case BinaryType::Class:
                    case BinaryType::SystemClass:
                        // Only the kind is compared: the object's class name may differ from the
                        // declared one, so code that depends on the exact class has to compare
                        // names itself.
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
    // Never larger than in_.size(); Need and Left depend on that.
    size_t pos_ = 0;
    const Limits& limits_;
    Graph g_;
    std::vector<Frame>& stack_ = tScratch.stack;
    std::vector<Fixup>& fixups_ = tScratch.fixups;
    IdMap<ObjectIndex>& byId_ = tScratch.byId;
    IdMap<std::string_view>& libraries_ = tScratch.libraries;
    IdMap<std::shared_ptr<const ClassInfo>>& metadata_ = tScratch.metadata;
    // String-array slots declared so far in this stream.
    size_t elements_ = 0;
};

}  // namespace

Graph Read(std::span<const uint8_t> bytes, const Limits& limits) {
    // The temporary reader is destroyed before the caller gets the graph or the exception, which
    // leaves the thread's tables empty for the next read.
    return Reader(bytes, limits).Run();
}

}  // namespace engine::nrbf
