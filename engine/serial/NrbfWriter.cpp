// The writer follows the platform formatter step by step, because the ids it hands out are part of the
// bytes: one counter numbers the root, libraries, objects and strings as they are met; an inline value
// (enum, structure) takes the next number negated; looking up an object already numbered still uses up
// a number unless it is the very object looked up last; referenced objects are written breadth-first
// after the object that refers to them.
#include "engine/serial/Nrbf.h"

namespace engine::nrbf {
namespace {

using namespace record;

// Copies valid sequences and puts one U+FFFD in place of each broken one, so the result is valid
// UTF-8. The bytes 61 e2 82 62 become a, U+FFFD, b: e2 asks for three bytes, 62 does not continue
// it, and the replacement covers e2 82. The output is cleared first, so s must not point into it.
void Utf8Sanitised(std::string_view s, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i + 1;
        // Grow the candidate sequence until it is valid or cannot become valid.
        auto c = static_cast<unsigned char>(s[i]);
        // Only the length the lead byte asks for. A stray continuation byte falls into the
        // two-byte case, fails the validity test and is replaced.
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

struct MetadataCacheEntry {
    std::shared_ptr<const ClassInfo> cls;  // held, so that its address is not reused by another class
    // Ids of the libraries the bytes mention. They differ from stream to stream, so they belong to
    // the key along with the class.
    std::vector<int32_t> libIds;
    std::vector<uint8_t> bytes;
};
constexpr size_t kMetadataCacheSize = 32;
// Larger metadata is written but not stored, which bounds the stored bytes at 32 times 4096 per
// thread.
constexpr size_t kMaxCachedMetadata = 4096;
thread_local std::vector<MetadataCacheEntry> tMetadataCache;

// The definition that later objects of the same class name can refer to, with the id of the object
// that carried it.
struct Seen {
    const ClassInfo* cls;
    int32_t id;
};
struct LibraryEntry {
    // Points at a name inside a ClassInfo of the graph being written, so an entry must not outlive
    // the Writer.
    const std::string* name;
    int32_t id;
};

// The writer's working tables, kept per thread so that writing a record allocates only its bytes.
struct Scratch {
    std::vector<int32_t> ids;
    std::vector<ObjectIndex> queue;
    std::vector<LibraryEntry> libraries;
    std::vector<Seen> seen;
    std::vector<int32_t> libIds;
};
thread_local Scratch tScratch;

// Borrows the thread's Scratch by reference, so only one Writer may be alive on a thread at a
// time; a second would reset the first one's tables.
class Writer {
  public:
    // Zero marks an object that has no number yet.
    Writer(const Graph& g, std::vector<uint8_t>& out) : g_(g), out_(out) { ids_.assign(g.objects.size(), 0); }
    // Also runs when Run throws, so no pointer into the graph stays behind in the thread's tables.
    // After a large graph the two tables that grow with it are asked to give their memory back.
    ~Writer() {
        for (auto* v : {&ids_, &libIds_}) v->clear();
        queue_.clear();
        libraries_.clear();
        seen_.clear();
        if (ids_.capacity() > 4096) ids_.shrink_to_fit();
        if (queue_.capacity() > 4096) queue_.shrink_to_fit();
    }

    void Run() {
        if (g_.root >= g_.objects.size()) throw NrbfError("graph has no root object");
        bool isNew;
        // The header contains the root's id, so the root is numbered before anything else and gets
        // 1.
        int32_t rootId = GetId(g_.root, isNew);
        Byte(kHeader);
        Int32(rootId);
        Int32(-1);
        Int32(1);
        Int32(0);
        queue_.push_back(g_.root);
        // Goes by index because WriteObject appends to the queue while the loop runs, which would
        // invalidate iterators.
        for (size_t next = 0; next < queue_.size(); ++next)
            WriteObject(queue_[next], ids_[queue_[next]], next == 0);
        Byte(kMessageEnd);
    }

  private:
    // A stream names a handful of libraries and classes: a scan beats hashing their long names.
    int32_t LibraryId(const std::string& name) const {
        for (auto& l : libraries_)
            if (*l.name == name) return l.id;
        return 0;
    }
    const Seen* SeenClass(const std::string& name) const {
        for (auto& c : seen_)
            if (c.cls->name == name) return &c;
        return nullptr;
    }

    void Byte(uint8_t b) { out_.push_back(b); }
    void Int32(int32_t v) { detail::AppendInt32(v, out_); }
    // Emits the low byte first whatever the byte order of the host.
    void Raw(uint64_t bits, size_t size) {
        for (size_t i = 0; i < size; ++i) out_.push_back(uint8_t(bits >> (8 * i)));
    }
    void Lps(std::string_view s) { AppendLps(s, out_); }

    // Looking up A, B, A, C gives 1, 2, 1, 4: the second A returns its old id but uses up 3. A
    // directly repeated A would use up nothing. Skipping this would shift every id that follows.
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
        // An empty name means a system class, which needs no library record.
        if (name.empty() || LibraryId(name)) return;
        int32_t id = counter_++;
        previous_ = kNone;  // the formatter numbers a fresh string for the library
        libraries_.push_back({&name, id});
        Byte(kLibrary);
        Int32(id);
        Lps(name);
    }

    void WriteObject(ObjectIndex o, int32_t id, bool isRoot) {
        const Object& obj = g_.objects[o];
        switch (obj.kind) {
            // Reached only when the root itself is a string; other strings are written in place by
            // String and never queued.
            case ObjectKind::String:
                Byte(kObjectString);
                Int32(id);
                Lps(obj.text);
                break;
            case ObjectKind::PrimitiveArray: {
                size_t size = PrimitiveSize(obj.elementType);
                // A zero size means a type without a fixed width; testing it first also keeps the
                // remainder from dividing by zero.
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
                // Nulls are counted and written as one record before the next string or at the
                // end. A list of five strings has eight slots, so its array ends with a single
                // record for three nulls.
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
                // Nothing refers to the root before it is written, so it announces its own
                // library; for other classes WriteClass does that while handling the referring
                // member.
                if (isRoot) Library(obj.cls->library);
                WriteClass(obj, id);
                break;
        }
    }

    // One null has its own record, 2 to 255 fit a one-byte count and 256 or more need four bytes.
    // The caller's counter is reset through the reference, and zero writes nothing.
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

    // The first mention carries the text in place and later ones only the id, so strings do not
    // wait in the queue.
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

    // Name, members, their types and the library: the same bytes every time a class is written with
    // the same library ids, so they are kept per class.
    void WriteMetadata(const std::shared_ptr<const ClassInfo>& info) {
        const ClassInfo& cls = *info;
        libIds_.clear();
        for (auto& t : cls.memberTypes)
            if (t.kind == BinaryType::Class) libIds_.push_back(LibraryId(t.library));
        if (!cls.library.empty()) libIds_.push_back(LibraryId(cls.library));
        for (const auto& c : tMetadataCache) {
            // Compared by address, not content, so a ClassInfo must not change once it has been
            // written.
            if (c.cls.get() == &cls && c.libIds == libIds_) {
                out_.insert(out_.end(), c.bytes.begin(), c.bytes.end());
                return;
            }
        }
        size_t start = out_.size();
        AppendClassMetadata(cls, [this](const std::string& name) { return LibraryId(name); }, out_);
        if (out_.size() - start <= kMaxCachedMetadata) {
            // The oldest entry goes first; a hit does not move an entry back.
            if (tMetadataCache.size() >= kMetadataCacheSize) tMetadataCache.erase(tMetadataCache.begin());
            tMetadataCache.push_back(
                {info, libIds_, std::vector<uint8_t>(out_.begin() + long(start), out_.end())});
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
                // The library of an object behind a reference is announced here too, although the
                // object itself is written later.
                if (m.kind == ObjectKind::Class) Library(m.cls->library);
            } else if (t.kind == BinaryType::Class) {
                // A null member has no object to ask, yet the metadata still names the library of
                // its declared type.
                Library(t.library);
            }
        }

        const Seen* seen = SeenClass(cls.name);
        // The same name is not enough: another ClassInfo counts only if its member names and types
        // are equal. Otherwise the full definition is written again.
        if (seen && (seen->cls == &cls || (seen->cls->memberNames == cls.memberNames &&
                                           seen->cls->memberTypes == cls.memberTypes))) {
            Byte(kClassWithId);
            Int32(id);
            // The id may be negative: if the first enum of a type was written inline as -3, the
            // next one refers to -3 for its layout.
            Int32(seen->id);
        } else {
            Byte(cls.library.empty() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            Int32(id);
            WriteMetadata(obj.cls);
            if (seen)
                *const_cast<Seen*>(seen) = {&cls, id};
            else
                seen_.push_back({&cls, id});
        }

        for (size_t i = 0; i < n; ++i) {
            const Value& v = obj.values[i];
            const MemberType& t = cls.memberTypes[i];
            if (t.kind == BinaryType::Primitive) {
                // Primitive values go out without a type tag, so a value of another type would be
                // read wrongly and could shift everything after it.
                if (v.kind != Value::Kind::Primitive || v.type != t.primitive)
                    throw NrbfError("class " + cls.name + ": member " + cls.memberNames[i] + " needs a " +
                                    PrimitiveTypeName(t.primitive));
                Raw(v.bits, PrimitiveSize(t.primitive));
                continue;
            }
            if (v.IsNull()) {
                // Null members get one record each; runs are combined only in string arrays.
                Byte(kObjectNull);
                continue;
            }
            if (v.kind != Value::Kind::Object || v.object >= g_.objects.size())
                throw NrbfError("class " + cls.name + ": member " + cls.memberNames[i] + " holds no object");
            const Object& m = g_.objects[v.object];
            if (m.kind == ObjectKind::String) {
                String(v.object);
            } else if (m.kind == ObjectKind::Class && m.cls->valueType) {
                // Inline values nest; a graph that nests them in a loop (only a decoded one can) stops here.
                if (++inlineDepth_ > kMaxInlineDepth) throw NrbfError("inline values nested too deep");
                WriteClass(m, ValueTypeId());
                --inlineDepth_;
            } else {
                bool isNew;
                int32_t ref = GetId(v.object, isNew);
                // Only the first mention queues the object. Later ones, including a cycle back to
                // the root, just repeat its id, so each object is written once.
                if (isNew) queue_.push_back(v.object);
                Byte(kMemberReference);
                Int32(ref);
            }
        }
    }

    // Equal to no valid index, so the next GetId takes a number even for the object looked up
    // before.
    static constexpr ObjectIndex kNone = ObjectIndex(-1);
    const Graph& g_;
    std::vector<uint8_t>& out_;
    std::vector<int32_t>& ids_ = tScratch.ids;
    int32_t counter_ = 1;
    ObjectIndex previous_ = kNone;
    std::vector<ObjectIndex>& queue_ = tScratch.queue;
    std::vector<LibraryEntry>& libraries_ = tScratch.libraries;
    std::vector<Seen>& seen_ = tScratch.seen;
    std::vector<int32_t>& libIds_ = tScratch.libIds;
    // The counter is raised before the comparison, so 64 nested levels pass and the 65th throws.
    static constexpr int kMaxInlineDepth = 64;
    int inlineDepth_ = 0;
};

}  // namespace

// Writes the length in groups of seven bits, lowest first, with the high bit set while more
// follow: 300 becomes ac 02, and an empty string a single zero byte.
void AppendLps(std::string_view s, std::vector<uint8_t>& out) {
    thread_local std::string sanitised;
    if (!IsValidUtf8(s)) {
        Utf8Sanitised(s, sanitised);
        s = sanitised;
    }
    // Counted after the repair, because the prefix must give the bytes that follow and a
    // replacement character can change their number.
    auto n = uint32_t(s.size());
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
}

// Appends to out and keeps what is there. If it throws, the bytes written up to that point remain.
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
