#pragma once
// One schema record (NrbfSchema.h) straight to its stream and back, without building a Graph.
//
// WriteRecord lays out the same bytes as Encode + Write, id numbering included: the header, the
// library and the record's class metadata are the same for every record of a schema and library and
// are kept per thread as one prebuilt prefix; the members follow, with strings interned, enums inline
// and arrays and lists after the record, breadth first, as the formatter orders them.
//
// ReadRecord is the reader for streams in exactly that layout, which is what the formatter and
// WriteRecord produce for a lone record. It compares the fixed prefix instead of parsing it, reads the
// members, then writes the record it read and accepts it only if that gives the very same bytes; for
// any other stream it answers false and the caller reads it with Read + Decode, which also says what
// is wrong with a bad one. So it cannot accept a stream that Read + Decode would read differently.
#include <array>
#include <cstring>
#include <string_view>

#include "engine/serial/NrbfSchema.h"

namespace engine::nrbf {

namespace record {

// The formatter numbers the root 1 and its library 2; every later id counts on from 3.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstFreeId = 3;
// Lists longer than this take the Graph path, whose string table is hashed.
constexpr size_t kMaxDirectItems = 64;

template <class S>
constexpr size_t FieldCount() {
    return std::tuple_size_v<decltype(S::fields)>;
}

template <class S, class Fn>
void ForEachIndexed(const S& schema, Fn&& fn) {
    std::apply(
        [&](const auto&... f) {
            size_t i = 0;
            (fn(f, i++), ...);
        },
        schema.fields);
}

// What stays the same for every record of a schema written with one library.
template <class S>
struct Layout {
    const S* schema = nullptr;
    std::string library;
    std::shared_ptr<const ClassInfo> root;
    std::vector<uint8_t> prefix;  // header, library record, the root's class record up to its members
    // The class of each enum or list member and its metadata bytes; empty for other members.
    std::array<std::shared_ptr<const ClassInfo>, FieldCount<S>()> classes;
    std::array<std::vector<uint8_t>, FieldCount<S>()> metadata;
};

// The serialization header: root 1, no header id, version 1.0.
inline constexpr uint8_t kHeaderBytes[] = {kHeader, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};

template <class S>
const Layout<S>& LayoutFor(const S& schema, std::string_view libraryName) {
    thread_local Layout<S> layout;
    if (layout.schema == &schema && layout.library == libraryName) return layout;
    Layout<S> built;
    const std::string library(libraryName);
    built.schema = &schema;
    built.library = library;
    built.root = detail::ClassFor(schema, library);
    auto ids = [&](const std::string& name) { return name == library ? kLibraryId : 0; };
    built.prefix.assign(std::begin(kHeaderBytes), std::end(kHeaderBytes));
    built.prefix.push_back(kLibrary);
    detail::AppendInt32(kLibraryId, built.prefix);
    AppendLps(library, built.prefix);
    built.prefix.push_back(kClassWithMembersAndTypes);
    detail::AppendInt32(kRootId, built.prefix);
    AppendClassMetadata(*built.root, ids, built.prefix);
    ForEachIndexed(schema, [&](const auto& f, size_t i) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (IsEnumField<F>::value)
            built.classes[i] = detail::EnumClass<typename F::Type>(f.typeName, library);
        else if constexpr (IsListField<F>::value)
            built.classes[i] = detail::ListClass<typename F::Element>();
        if (built.classes[i]) AppendClassMetadata(*built.classes[i], ids, built.metadata[i]);
    });
    layout = std::move(built);
    return layout;
}

template <class T>
using UnsignedOfSize =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Appends to a byte vector, making room in chunks so that each byte costs a compare and a store.
class Sink {
  public:
    explicit Sink(std::vector<uint8_t>& v) : v_(v), n_(v.size()) {}
    Sink(const Sink&) = delete;
    ~Sink() { v_.resize(n_); }

    void U8(uint8_t b) { *Room(1) = b; }
    void Bytes(const uint8_t* p, size_t n) {
        if (n) std::memcpy(Room(n), p, n);
    }
    void Bytes(const std::vector<uint8_t>& b) { Bytes(b.data(), b.size()); }
    void Zeros(size_t n) {
        if (n) std::memset(Room(n), 0, n);
    }
    template <class T>
    void Primitive(T v) {
        if constexpr (std::is_same_v<T, bool>) {
            U8(v ? 1 : 0);
        } else {
            auto u = std::bit_cast<UnsignedOfSize<T>>(v);
            uint8_t* p = Room(sizeof(T));
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(p, &u, sizeof(T));
            else
                for (size_t i = 0; i < sizeof(T); ++i) p[i] = uint8_t(u >> (8 * i));
        }
    }
    void Int32(int32_t v) { Primitive(v); }
    void Lps(std::string_view s) {
        if (!IsValidUtf8(s)) {
            std::vector<uint8_t> sanitised;
            AppendLps(s, sanitised);
            Bytes(sanitised);
            return;
        }
        for (auto n = uint32_t(s.size());; n >>= 7) {
            if (n < 0x80) {
                U8(uint8_t(n));
                break;
            }
            U8(uint8_t(n | 0x80));
        }
        Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }

  private:
    [[gnu::always_inline]] uint8_t* Room(size_t n) {
        if (v_.size() - n_ < n) [[unlikely]]
            Grow(n);
        uint8_t* p = v_.data() + n_;
        n_ += n;
        return p;
    }
    [[gnu::noinline]] void Grow(size_t n) { v_.resize(std::max({n_ + n, v_.size() * 2, size_t(256)})); }

    std::vector<uint8_t>& v_;
    size_t n_;
};

template <class S>
class Writer {
  public:
    using R = typename S::Record;
    static constexpr size_t N = FieldCount<S>();

    Writer(const Layout<S>& layout, std::vector<uint8_t>& out) : layout_(layout), out_(out) { strings_.clear(); }

    // withPrefix false: only what follows the prefix.
    void Run(const S& schema, const R& r, bool withPrefix = true) {
        if (withPrefix) out_.Bytes(layout_.prefix);
        seen_[seenCount_++] = {layout_.root.get(), kRootId};
        ForEachIndexed(schema, [&](const auto& f, size_t i) { Member(f, i, r); });
        // Then the objects the members referred to, in the order they were numbered: the arrays and
        // lists of the record, then the items of each list.
        ForEachIndexed(schema, [&](const auto& f, size_t i) { Referenced(f, i, r); });
        ForEachIndexed(schema, [&](const auto& f, size_t i) { ListItems(f, i, r); });
        out_.U8(kMessageEnd);
    }

  private:
    struct Seen {
        const ClassInfo* cls;
        int32_t id;
    };
    struct Interned {
        std::string_view text;
        int32_t id;
    };
    static constexpr int kNone = -1;
    static constexpr int kOther = -2;  // an array or a list: never looked up twice

    void Int32(int32_t v) { out_.Int32(v); }

    // Number an array or list the record refers to.
    int32_t NewReference() {
        previous_ = kOther;
        return counter_++;
    }

    void String(std::string_view text) {
        int slot = kNone;
        for (size_t i = 0; i < strings_.size(); ++i)
            if (strings_[i].text == text) {
                slot = int(i);
                break;
            }
        if (slot != kNone && slot == previous_) {
            out_.U8(kMemberReference);
            Int32(strings_[size_t(slot)].id);
            return;
        }
        int32_t next = counter_++;
        if (slot != kNone) {
            previous_ = slot;
            out_.U8(kMemberReference);
            Int32(strings_[size_t(slot)].id);
            return;
        }
        previous_ = int(strings_.size());
        strings_.push_back({text, next});
        out_.U8(kObjectString);
        Int32(next);
        out_.Lps(text);
    }

    // A class record: its metadata the first time a class of that name and shape comes, a reference
    // to that first record after.
    void ClassRecord(size_t field, uint8_t fullRecord, int32_t id) {
        const ClassInfo& cls = *layout_.classes[field];
        for (size_t i = 0; i < seenCount_; ++i) {
            Seen& s = seen_[i];
            if (s.cls->name != cls.name) continue;
            if (s.cls == &cls || (s.cls->memberNames == cls.memberNames && s.cls->memberTypes == cls.memberTypes)) {
                out_.U8(kClassWithId);
                Int32(id);
                Int32(s.id);
                return;
            }
            out_.U8(fullRecord);
            Int32(id);
            out_.Bytes(layout_.metadata[field]);
            s = {&cls, id};
            return;
        }
        out_.U8(fullRecord);
        Int32(id);
        out_.Bytes(layout_.metadata[field]);
        seen_[seenCount_++] = {&cls, id};
    }

    template <class F>
    void Member(const F& f, size_t i, const R& r) {
        if constexpr (IsEnumField<F>::value) {
            using U = std::underlying_type_t<typename F::Type>;
            ClassRecord(i, kClassWithMembersAndTypes, -(counter_++));
            out_.Primitive(U(r.*f.member));
        } else if constexpr (IsListField<F>::value) {
            Reference(r.*f.member, i);
        } else {
            using T = typename F::Type;
            const T& v = r.*f.member;
            if constexpr (Primitive<T>) {
                out_.Primitive(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                String(v);
            } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                if (v)
                    String(*v);
                else
                    out_.U8(kObjectNull);
            } else if constexpr (IsVector<T>::value) {
                refIds_[i] = NewReference();
                out_.U8(kMemberReference);
                Int32(refIds_[i]);
            } else {
                Reference(v, i);
            }
        }
    }

    template <class T>
    void Reference(const std::optional<T>& v, size_t i) {
        if (!v) {
            out_.U8(kObjectNull);
            return;
        }
        refIds_[i] = NewReference();
        out_.U8(kMemberReference);
        Int32(refIds_[i]);
    }

    template <class T>
    void PrimitiveArray(int32_t id, const std::vector<T>& v, size_t slots) {
        out_.U8(kArraySinglePrimitive);
        Int32(id);
        Int32(int32_t(slots));
        out_.U8(uint8_t(PrimitiveOf<T>::value));
        for (const T& x : v) out_.Primitive(T(x));
        out_.Zeros((slots - v.size()) * sizeof(T));
    }

    template <class F>
    void Referenced(const F& f, size_t i, const R& r) {
        if constexpr (IsListField<F>::value) {
            const auto& list = r.*f.member;
            if (!list) return;
            ClassRecord(i, kSystemClassWithMembersAndTypes, refIds_[i]);
            itemIds_[i] = NewReference();
            out_.U8(kMemberReference);
            Int32(itemIds_[i]);
            Int32(int32_t(list->size()));
            Int32(int32_t(list->size()));
        } else if constexpr (!IsEnumField<F>::value) {
            using T = typename F::Type;
            if constexpr (IsVector<T>::value) {
                PrimitiveArray(refIds_[i], r.*f.member, (r.*f.member).size());
            } else if constexpr (IsOptional<T>::value) {
                if constexpr (IsVector<typename IsOptional<T>::Inner>::value) {
                    const auto& v = r.*f.member;
                    if (v) PrimitiveArray(refIds_[i], *v, v->size());
                }
            }
        }
    }

    template <class F>
    void ListItems(const F& f, size_t i, const R& r) {
        if constexpr (IsListField<F>::value) {
            using T = typename F::Element;
            const auto& list = r.*f.member;
            if (!list) return;
            size_t capacity = detail::GrownCapacity(list->size());
            if constexpr (std::is_same_v<T, std::string>) {
                out_.U8(kArraySingleString);
                Int32(itemIds_[i]);
                Int32(int32_t(capacity));
                for (const auto& s : *list) String(s);
                size_t nulls = capacity - list->size();
                if (nulls == 1) {
                    out_.U8(kObjectNull);
                } else if (nulls > 1 && nulls < 256) {
                    out_.U8(kObjectNullMultiple256);
                    out_.U8(uint8_t(nulls));
                } else if (nulls >= 256) {
                    out_.U8(kObjectNullMultiple);
                    Int32(int32_t(nulls));
                }
            } else {
                PrimitiveArray(itemIds_[i], *list, capacity);
            }
        }
    }

    const Layout<S>& layout_;
    Sink out_;
    int32_t counter_ = kFirstFreeId;
    int previous_ = kNone;
    static inline thread_local std::vector<Interned> strings_;
    std::array<Seen, N + 1> seen_{};
    size_t seenCount_ = 0;
    std::array<int32_t, N> refIds_{};
    std::array<int32_t, N> itemIds_{};
};

// Bounds-checked reading; any failure makes the record fall back to the general reader.
class Cursor {
  public:
    explicit Cursor(std::span<const uint8_t> in, size_t pos = 0) : in_(in), pos_(pos) {}

    bool ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == in_.size(); }
    size_t Left() const { return in_.size() - pos_; }
    void Fail() { ok_ = false; }

    [[gnu::always_inline]] uint8_t U8() {
        if (!ok_ || pos_ >= in_.size()) [[unlikely]]
            return Failed<uint8_t>();
        return in_[pos_++];
    }
    int32_t I32() { return Primitive<int32_t>(); }
    template <class T>
    [[gnu::always_inline]] T Primitive() {
        if constexpr (std::is_same_v<T, bool>) {
            return U8() != 0;
        } else {
            const uint8_t* p = Take(sizeof(T));
            if (!p) return T{};
            using U = UnsignedOfSize<T>;
            U u = 0;
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(&u, p, sizeof(T));
            else
                for (size_t i = 0; i < sizeof(T); ++i) u |= U(U(p[i]) << (8 * i));
            return std::bit_cast<T>(u);
        }
    }
    std::string_view Lps() {
        uint32_t len = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b = U8();
            len |= uint32_t(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
            if (i == 4) Fail();
        }
        const uint8_t* p = Take(len);
        return p ? std::string_view(reinterpret_cast<const char*>(p), len) : std::string_view();
    }
    // The next bytes are exactly these.
    void Expect(const std::vector<uint8_t>& bytes) {
        const uint8_t* p = Take(bytes.size());
        if (p && std::memcmp(p, bytes.data(), bytes.size()) != 0) Fail();
    }
    [[gnu::always_inline]] const uint8_t* Take(size_t n) {
        if (!ok_ || Left() < n) [[unlikely]]
            return Failed<const uint8_t*>();
        const uint8_t* p = in_.data() + pos_;
        pos_ += n;
        return p;
    }

  private:
    template <class T>
    T Failed() {
        ok_ = false;
        return T{};
    }
    std::span<const uint8_t> in_;
    size_t pos_;
    bool ok_ = true;
};

template <class S>
class Reader {
  public:
    using R = typename S::Record;
    static constexpr size_t N = FieldCount<S>();

    Reader(const Layout<S>& layout, std::span<const uint8_t> in) : layout_(layout), in_(in, layout.prefix.size()) {
        strings_.clear();
    }

    bool Run(const S& schema, R& r) {
        ForEachIndexed(schema, [&](const auto& f, size_t i) { Member(f, i, r); });
        ForEachIndexed(schema, [&](const auto& f, size_t i) { Referenced(f, i, r); });
        ForEachIndexed(schema, [&](const auto& f, size_t i) { ListItems(f, i, r); });
        return in_.U8() == kMessageEnd && in_.AtEnd();
    }

  private:
    struct Interned {
        int32_t id;
        std::string_view text;
    };

    bool Known(int32_t id, std::string_view& text) const {
        for (const auto& s : strings_)
            if (s.id == id) {
                text = s.text;
                return true;
            }
        return false;
    }

    // A string slot: false for a null, which the caller may or may not allow.
    bool String(std::string_view& text) {
        switch (in_.U8()) {
            case kObjectString: {
                int32_t id = in_.I32();
                text = in_.Lps();
                strings_.push_back({id, text});
                return true;
            }
            case kMemberReference:
                if (!Known(in_.I32(), text)) in_.Fail();
                return true;
            case kObjectNull:
                return false;
            default:
                in_.Fail();
                return false;
        }
    }

    // A class record of the member's class in either form; its members are for the caller.
    void ClassRecord(size_t field, uint8_t fullRecord) {
        uint8_t code = in_.U8();
        in_.I32();
        if (code == kClassWithId)
            in_.I32();
        else if (code == fullRecord)
            in_.Expect(layout_.metadata[field]);
        else
            in_.Fail();
    }

    // A reference slot: false for a null.
    bool Reference(size_t i) {
        uint8_t code = in_.U8();
        if (code == kObjectNull) return false;
        if (code != kMemberReference) in_.Fail();
        in_.I32();
        present_[i] = true;
        return true;
    }

    // Into out, reusing what it holds; slots is the array's length.
    template <class T>
    void PrimitiveArray(std::vector<T>& out, size_t& slots) {
        out.clear();
        if (in_.U8() != kArraySinglePrimitive) in_.Fail();
        in_.I32();
        int32_t length = in_.I32();
        if (in_.U8() != uint8_t(PrimitiveOf<T>::value) || length < 0 || size_t(length) > in_.Left() / sizeof(T)) {
            in_.Fail();
            return;
        }
        slots = size_t(length);
        out.reserve(slots);
        for (size_t k = 0; k < slots; ++k) out.push_back(in_.Primitive<T>());
    }

    template <class F>
    void Member(const F& f, size_t i, R& r) {
        if constexpr (IsEnumField<F>::value) {
            using E = typename F::Type;
            ClassRecord(i, kClassWithMembersAndTypes);
            r.*f.member = E(in_.Primitive<std::underlying_type_t<E>>());
        } else if constexpr (IsListField<F>::value) {
            if (!Reference(i)) r.*f.member = std::nullopt;
        } else {
            using T = typename F::Type;
            T& v = r.*f.member;
            if constexpr (Primitive<T>) {
                v = in_.Primitive<T>();
            } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>) {
                std::string_view text;
                if (String(text))
                    v = std::string(text);
                else if constexpr (std::is_same_v<T, std::string>)
                    in_.Fail();
                else
                    v = std::nullopt;
            } else if constexpr (IsVector<T>::value) {
                if (!Reference(i)) in_.Fail();
            } else {
                if (!Reference(i)) v = std::nullopt;
            }
        }
    }

    template <class F>
    void Referenced(const F& f, size_t i, R& r) {
        if (!present_[i] || !in_.ok()) return;
        if constexpr (IsListField<F>::value) {
            ClassRecord(i, kSystemClassWithMembersAndTypes);
            if (in_.U8() != kMemberReference) in_.Fail();
            in_.I32();
            int32_t size = in_.I32();
            in_.I32();
            if (size < 0) in_.Fail();
            listSizes_[i] = size_t(size);
        } else if constexpr (!IsEnumField<F>::value) {
            using T = typename F::Type;
            size_t slots = 0;
            if constexpr (IsVector<T>::value) {
                PrimitiveArray(r.*f.member, slots);
            } else if constexpr (IsOptional<T>::value) {
                if constexpr (IsVector<typename IsOptional<T>::Inner>::value) {
                    auto& v = r.*f.member;
                    if (!v) v.emplace();
                    PrimitiveArray(*v, slots);
                }
            }
        }
    }

    template <class F>
    void ListItems(const F& f, size_t i, R& r) {
        if constexpr (IsListField<F>::value) {
            using T = typename F::Element;
            if (!present_[i] || !in_.ok()) return;
            size_t size = listSizes_[i];
            if constexpr (std::is_same_v<T, std::string>) {
                if (in_.U8() != kArraySingleString) in_.Fail();
                in_.I32();
                int32_t length = in_.I32();
                // The items a list holds come before its empty slots.
                if (length < 0 || size > size_t(length) || size > kMaxDirectItems) {
                    in_.Fail();
                    return;
                }
                std::vector<std::string> items;
                items.reserve(size);
                for (size_t k = 0; k < size && in_.ok(); ++k) {
                    std::string_view text;
                    if (!String(text)) in_.Fail();
                    items.emplace_back(text);
                }
                size_t nulls = size_t(length) - size;
                if (nulls == 1) {
                    if (in_.U8() != kObjectNull) in_.Fail();
                } else if (nulls > 1) {
                    uint8_t code = in_.U8();
                    size_t run = code == kObjectNullMultiple256 ? in_.U8()
                                 : code == kObjectNullMultiple  ? size_t(uint32_t(in_.I32()))
                                                                : 0;
                    if (run != nulls) in_.Fail();
                }
                r.*f.member = std::move(items);
            } else {
                size_t slots = 0;
                auto& items = r.*f.member;
                if (!items) items.emplace();
                PrimitiveArray(*items, slots);
                if (size > slots) {
                    in_.Fail();
                    return;
                }
                items->resize(size);
            }
        }
    }

    const Layout<S>& layout_;
    Cursor in_;
    static inline thread_local std::vector<Interned> strings_;
    std::array<bool, N> present_{};
    std::array<size_t, N> listSizes_{};
};

}  // namespace record

// Appends the record's stream to out; the same bytes as Encode into a Graph and Write.
template <class S>
void WriteRecord(const S& schema, const typename S::Record& r, const std::string& library, std::vector<uint8_t>& out) {
    bool longList = false;
    ForEachField(schema, [&](const auto& f) {
        if constexpr (IsListField<std::decay_t<decltype(f)>>::value)
            longList = longList || ((r.*f.member) && (r.*f.member)->size() > record::kMaxDirectItems);
    });
    // A record of the core library has no library record, so another numbering; save records never are.
    if (library.empty() || longList) {
        Graph g;
        g.root = Encode(g, schema, r, library);
        Write(g, out);
        return;
    }
    record::Writer<S>(record::LayoutFor(schema, library), out).Run(schema, r);
}

// The class name and library of a stream that starts the way WriteRecord starts one (header, library
// 2, root class record 1); nothing for any other stream.
struct RecordHead {
    std::string_view className;
    std::string_view library;
};
inline std::optional<RecordHead> PeekRecord(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof record::kHeaderBytes ||
        std::memcmp(bytes.data(), record::kHeaderBytes, sizeof record::kHeaderBytes) != 0)
        return std::nullopt;
    record::Cursor in(bytes, sizeof record::kHeaderBytes);
    if (in.U8() != record::kLibrary || in.I32() != record::kLibraryId) return std::nullopt;
    std::string_view library = in.Lps();
    if (in.U8() != record::kClassWithMembersAndTypes || in.I32() != record::kRootId) return std::nullopt;
    std::string_view name = in.Lps();
    if (!in.ok()) return std::nullopt;
    return RecordHead{name, library};
}

// Reads a stream in WriteRecord's layout into r (which starts as a fresh record). False for any other
// stream, r then holding nothing of use: read that one with Read + Decode.
template <class S>
bool ReadRecord(const S& schema, std::span<const uint8_t> bytes, std::string_view library, typename S::Record& r) {
    if (library.empty()) return false;
    const auto& layout = record::LayoutFor(schema, library);
    if (bytes.size() < layout.prefix.size() ||
        std::memcmp(bytes.data(), layout.prefix.data(), layout.prefix.size()) != 0)
        return false;
    if (!record::Reader<S>(layout, bytes).Run(schema, r)) return false;
    thread_local std::vector<uint8_t> again;
    again.clear();
    record::Writer<S>(layout, again).Run(schema, r, false);
    auto rest = bytes.subspan(layout.prefix.size());
    bool same = again.size() == rest.size() && std::memcmp(again.data(), rest.data(), rest.size()) == 0;
    if (again.capacity() > 4096) again = {};
    return same;
}

}  // namespace engine::nrbf
