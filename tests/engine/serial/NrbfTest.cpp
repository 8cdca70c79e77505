/*
 * Holds the codec for .NET binary formatter streams to a captured stream, byte for byte, along two
 * routes. On the first, Encode and Decode convert between a struct and a Graph, and Write and Read
 * turn the Graph into bytes and back; on the second, WriteRecord and ReadRecord go straight
 * between struct and bytes. One schema drives both, and the Graph route is the reference: the
 * direct reader may refuse a stream, but what it accepts it must read the same. Hand-assembled bad
 * streams are fed to both readers. The Base64 tests at the end stand apart and compare with known
 * texts and a plain encoder.
 */
#include "engine/serial/Nrbf.h"

#include <gtest/gtest.h>

#include "engine/serial/Base64.h"
#include "engine/serial/NrbfRecord.h"
#include "engine/serial/NrbfSchema.h"

namespace nrbf = engine::nrbf;
using nrbf::NrbfError;

namespace {

// The fixed underlying type makes every int32_t a valid value, so the tests may use 7 and -5,
// which have no name here.
enum class E : int32_t { A, B };

// An unset optional is a null in the stream and differs from an empty string, array or list. The
// tests reach members by position, so l has to stay the seventh and b the eighth.
struct Two {
    E x = E::A;
    E y = E::A;
    std::optional<std::string> s1, s2, s3;
    std::optional<std::vector<bool>> arr;
    std::optional<std::vector<std::string>> l;
    uint8_t b = 0;
};

// The order given here is the order in the stream, and both enum members name one type so that the
// second can reuse the first one's metadata.
constexpr auto kTwo = nrbf::MakeSchema<Two>(
    "Two", nrbf::Enum("x", &Two::x, "Vardo.E"), nrbf::Enum("y", &Two::y, "Vardo.E"),
    nrbf::Member("s1", &Two::s1), nrbf::Member("s2", &Two::s2), nrbf::Member("s3", &Two::s3),
    nrbf::Member("arr", &Two::arr), nrbf::List("l", &Two::l), nrbf::Member("b", &Two::b));

// The text is written into the stream, so the comparison with kMonoTwo holds for exactly this
// name.
const std::string kLibrary = "t2, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> out;
    // Comparing i + 1 with the size drops an odd last digit and copes with empty input, where
    // size() - 1 would wrap.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Mono's BinaryFormatter on the C# twin of Two { x = B, y = (E)7, s1 = null, s2 = "q", s3 = "", arr = { true,
// false }, l = { "ab", "", "", "ab", "q" } }, all strings interned: the second enum of a type reuses the
// first one's metadata, repeated strings become references, the list's items array has capacity 8.
const char* kMonoTwo =
    "0001000000FFFFFFFF01000000000000000C020000003974322C2056657273696F6E3D302E302E302E302C2043756C747572"
    "653D6E65757472616C2C205075626C69634B6579546F6B656E3D6E756C6C05010000000354776F0800000001780179027331"
    "02733202733303617272016C0162040401010107030007566172646F2E450200000007566172646F2E4502000000017F5379"
    "7374656D2E436F6C6C656374696F6E732E47656E657269632E4C69737460315B5B53797374656D2E537472696E672C206D73"
    "636F726C69622C2056657273696F6E3D342E302E302E302C2043756C747572653D6E65757472616C2C205075626C69634B65"
    "79546F6B656E3D623737613563353631393334653038395D5D020200000005FDFFFFFF07566172646F2E4501000000077661"
    "6C75655F5F0008020000000100000001FCFFFFFFFDFFFFFF070000000A060500000001710606000000000907000000090800"
    "0000000F070000000200000001010004080000007F53797374656D2E436F6C6C656374696F6E732E47656E657269632E4C69"
    "737460315B5B53797374656D2E537472696E672C206D73636F726C69622C2056657273696F6E3D342E302E302E302C204375"
    "6C747572653D6E65757472616C2C205075626C69634B6579546F6B656E3D623737613563353631393334653038395D5D0300"
    "0000065F6974656D73055F73697A65085F76657273696F6E0600000808090900000005000000050000001109000000080000"
    "00060A00000002616209060000000906000000090A00000009050000000D030B";

Two Sample() {
    Two t;
    t.x = E::B;
    t.y = E(7);
    t.s2 = "q";
    t.s3 = "";
    t.arr = std::vector<bool>{true, false};
    // The repeats are deliberate: "ab" and "" recur within the list, while "q" and "" already
    // stand in s2 and s3, so references reach both within the list and back to the members.
    t.l = std::vector<std::string>{"ab", "", "", "ab", "q"};
    return t;
}

// Encode adds the objects to the graph and returns the root's id, which must be stored before
// Write starts from it.
std::vector<uint8_t> EncodeTwo(const Two& t) {
    nrbf::Graph g;
    g.root = nrbf::Encode(g, kTwo, t, kLibrary);
    return nrbf::Write(g);
}

// Either step may throw NrbfError: Read for a malformed stream, Decode for a sound one that is not
// a Two.
Two DecodeTwo(std::span<const uint8_t> bytes, const nrbf::Limits& limits = {}) {
    nrbf::Graph g = nrbf::Read(bytes, limits);
    Two t;
    nrbf::Decode(g, g.root, kTwo, t);
    return t;
}

// Both directions are checked against the captured bytes, so matching mistakes in the writer and
// the reader cannot cancel out.
TEST(Nrbf, WritesTheFormattersBytesAndReadsThemBack) {
    auto mono = FromHex(kMonoTwo);
    EXPECT_EQ(EncodeTwo(Sample()), mono);
    Two t = DecodeTwo(mono);
    EXPECT_EQ(t.x, E::B);
    EXPECT_EQ(t.y, E(7));
    EXPECT_EQ(t.s1, std::nullopt);
    EXPECT_EQ(t.s2, "q");
    EXPECT_EQ(t.s3, "");
    EXPECT_EQ(t.arr, (std::vector<bool>{true, false}));
    EXPECT_EQ(t.l, Sample().l);
}

TEST(Nrbf, ListCapacityFollowsGrowthByAdd) {
    for (size_t n : {0, 1, 4, 5, 8, 9, 300}) {
        Two t;
        t.l = std::vector<std::string>();
        for (size_t i = 0; i < n; ++i) t.l->push_back("k" + std::to_string(i));
        nrbf::Graph g = nrbf::Read(EncodeTwo(t));
        // Position 6 is the member l, and its value is the id of the list object. That object
        // holds the items array, the size and the version, in this order.
        const auto& list = g.At(g.At(g.root).values[6].object);
        const auto& items = g.At(list.values[0].object);
        // The capacity starts at 4 and doubles: 5 gives 8, 9 gives 16 and 300 gives 512, while an
        // empty list keeps a capacity of 0.
        size_t expected = n == 0 ? 0 : n <= 4 ? 4 : std::bit_ceil(n);
        EXPECT_EQ(items.ArrayLength(), expected) << n;
        EXPECT_EQ(list.values[1].As<int32_t>(), int32_t(n));
        // The version equals the count because each Add raises it by one.
        EXPECT_EQ(list.values[2].As<int32_t>(), int32_t(n));
        // The unused slots up to the capacity must not come back as elements.
        EXPECT_EQ(DecodeTwo(EncodeTwo(t)).l, t.l);
    }
}

TEST(Nrbf, InvalidUtf8IsWrittenWithReplacementCharacters) {
    Two t;
    // 0xff can never occur in UTF-8, and 0xc3 needs a continuation byte where a space follows.
    // Each becomes one U+FFFD, three bytes long.
    t.s1 = std::string("ok \xff\xc3 end");
    EXPECT_EQ(DecodeTwo(EncodeTwo(t)).s1, "ok \xef\xbf\xbd\xef\xbf\xbd end");
}

// A little assembler for hand-made streams.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t b) {
        v.push_back(b);
        return *this;
    }
    Bytes& i32(int32_t x) {
        // Lowest byte first. Going through uint32_t keeps the shifts of negative numbers such as
        // -1 well defined.
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(uint32_t(x) >> (8 * i)));
        return *this;
    }
    Bytes& raw(std::string_view s) {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& lps(std::string_view s) {
        // The format packs lengths seven bits to a byte, so one byte serves for text shorter than
        // 128 bytes. Larger prefixes are spelled out with u8.
        u8(uint8_t(s.size()));
        return raw(s);
    }
    // Record type 0, then the root's id, the header id -1 and the version 1.0.
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& library(int32_t id = 2) { return u8(12).i32(id).lps("L"); }
    // ClassWithMembersAndTypes with members given as (name, binary type, extra bytes).
    Bytes& cls(int32_t id, std::string_view name,
               std::vector<std::tuple<std::string, uint8_t, std::vector<uint8_t>>> m, int32_t lib = 2) {
        // The names, the types and the extra type bytes go out in three passes because the format
        // groups them that way. The members' values are not written: the caller appends them next.
        u8(5).i32(id).lps(name).i32(int32_t(m.size()));
        for (auto& [n, t, x] : m) lps(n);
        for (auto& [n, t, x] : m) u8(t);
        for (auto& [n, t, x] : m) v.insert(v.end(), x.begin(), x.end());
        return i32(lib);
    }
    Bytes& end() { return u8(11); }
};

// The extra bytes for a member of binary type 4, a class: its name and the id of its library.
std::vector<uint8_t> ClassInfoBytes(std::string_view name, int32_t lib) {
    Bytes b;
    b.lps(name).i32(lib);
    return b.v;
}

struct HostileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // part of the error text
};

std::vector<HostileCase> HostileCases() {
    using M = std::tuple<std::string, uint8_t, std::vector<uint8_t>>;
    // Binary type 0 is a primitive, and its extra byte 8 says Int32. A string, type 1, needs no
    // extra bytes.
    const M intMember{"n", 0, {8}};
    const M strMember{"s", 1, {}};
    std::vector<HostileCase> cases;
    // The stream is taken by value because a chain of calls yields a reference to a temporary.
    auto add = [&](const char* name, Bytes b, const char* message) { cases.push_back({name, b.v, message}); };

    add("empty", Bytes(), "ends early");
    add("no header", Bytes().u8(5), "serialization header");
    add("unknown record type", Bytes().header().u8(0x2a), "unexpected record type 42");
    add("second header", Bytes().header().header(), "second serialization header");
    // Four bytes of 0x80 contribute nothing and the fifth gives 8 << 28, which is 2^31 and one
    // more than a signed 32-bit length can hold.
    add("string length 2^31, nothing behind",
        Bytes()
            .header()
            .library()
            .cls(1, "C", {strMember})
            .u8(6)
            .i32(3)
            .u8(0x80)
            .u8(0x80)
            .u8(0x80)
            .u8(0x80)
            .u8(0x08),
        "length prefix out of range");
    // This prefix is the largest legal one, so it passes the range check and has to be refused for
    // want of bytes.
    add("string length 2^31-1, nothing behind",
        Bytes()
            .header()
            .library()
            .cls(1, "C", {strMember})
            .u8(6)
            .i32(3)
            .u8(0xff)
            .u8(0xff)
            .u8(0xff)
            .u8(0xff)
            .u8(0x07),
        "runs past the end");
    // The fifth byte's bits lie beyond bit 31. A reader that dropped them would see a length of 1
    // and carry on.
    add("5-byte length prefix with top bits set",
        Bytes()
            .header()
            .library()
            .cls(1, "C", {strMember})
            .u8(6)
            .i32(3)
            .u8(0x81)
            .u8(0x80)
            .u8(0x80)
            .u8(0x80)
            .u8(0xf0),
        "length prefix out of range");
    add("invalid UTF-8",
        Bytes().header().library().cls(1, "C", {strMember}).u8(6).i32(3).u8(2).raw("\xc3\x28").end(),
        "not valid UTF-8");
    // 0xc0 0xaf is a two-byte spelling of the slash, which UTF-8 permits only as one byte.
    add("overlong UTF-8 in a class name", Bytes().header().library().cls(1, "\xc0\xaf", {}).end(),
        "not valid UTF-8");
    // Four bytes for each of 0x7fffffff elements does not fit in 32 bits, so the product has to be
    // compared with the bytes left in a wider type.
    add("primitive array longer than the bytes left",
        Bytes().header().u8(15).i32(1).i32(0x7fffffff).u8(8).i32(1).end(), "runs past the end");
    // The bytes left are no bound here, since one short record can stand for a great many null
    // slots. This needs a limit of its own.
    add("string array longer than the slot limit", Bytes().header().u8(17).i32(1).i32(0x7fffffff).end(),
        "more array elements than the limit");
    add("negative array length", Bytes().header().u8(15).i32(1).i32(-1).u8(8).end(), "negative array length");
    add("null run of 0", Bytes().header().u8(17).i32(1).i32(4).u8(13).u8(0).end(), "nulls does not fit");
    // One null takes the first of four slots, so a run of 5 meets only 3.
    add("null run past the slots left", Bytes().header().u8(17).i32(1).i32(4).u8(10).u8(13).u8(5).end(),
        "nulls does not fit");
    // Record 14 has a four-byte count. Adding one this large to the current position must not
    // overflow and slip under the array's length.
    add("long null run past the slots left",
        Bytes().header().u8(17).i32(1).i32(4).u8(14).i32(0x7fffffff).end(), "nulls does not fit");
    // The count of 1 would fit the single member, but runs are allowed only among array elements.
    add("null run in a class member", Bytes().header().library().cls(1, "C", {strMember}).u8(13).u8(1).end(),
        "outside an array");
    add("duplicate member names",
        Bytes().header().library().cls(1, "C", {intMember, intMember}).i32(1).i32(2).end(),
        "names member n twice");
    add("class with id naming missing metadata", Bytes().header().library().u8(1).i32(1).i32(77).end(),
        "metadata 77, which does not exist");
    // Object 5 exists but is a string, so it has no class layout for record type 1 to borrow.
    add("class with id naming a string", Bytes().header().u8(6).i32(5).lps("x").u8(1).i32(1).i32(5).end(),
        "metadata 5, which does not exist");
    add("undefined library", Bytes().header().cls(1, "C", {}, 9).end(), "library 9 is never defined");
    add("duplicate object id", Bytes().header().u8(6).i32(1).lps("a").u8(6).i32(1).lps("b").end(),
        "object id 1 defined twice");
    add("dangling reference", Bytes().header().library().cls(1, "C", {strMember}).u8(9).i32(40).end(),
        "reference to object 40");
    add("missing root", Bytes().header(3).u8(6).i32(1).lps("a").end(), "root object 3");
    // The reference resolves, to the object itself, but the member was declared a string.
    add("string member holding a class",
        Bytes().header().library().cls(1, "C", {strMember}).u8(9).i32(1).end(), "wrong kind");
    add("bool array member holding an int array",
        Bytes()
            .header()
            .library()
            .cls(1, "C", {{"a", 7, {1}}})
            .u8(9)
            .i32(3)
            .u8(15)
            .i32(3)
            .i32(1)
            .u8(8)
            .i32(5)
            .end(),
        "wrong kind");
    // The array is of the declared kind and only its element is wrong, so elements need their own
    // check once references are resolved.
    add("string array element referencing a class",
        Bytes()
            .header()
            .library()
            .cls(1, "C", {{"a", 6, {}}})
            .u8(9)
            .i32(3)
            .u8(17)
            .i32(3)
            .i32(1)
            .u8(9)
            .i32(1)
            .end(),
        "not a string");
    add("member of type object", Bytes().header().library().cls(1, "C", {{"o", 2, {}}}).end(), "type object");
    add("untyped class record", Bytes().header().u8(3).i32(1).lps("C").i32(0).i32(2).end(),
        "without member types");
    add("unsupported primitive", Bytes().header().library().cls(1, "C", {{"d", 0, {5}}}).end(),
        "unsupported primitive type 5");
    Bytes many;
    many.header();
    // Each empty string costs six bytes, so a small stream can ask for many objects. The default
    // limit has to lie below 70000.
    for (int i = 1; i <= 70000; ++i) many.u8(6).i32(i).lps("");
    add("more objects than the limit", many.end(), "more objects than the limit");
    add("bytes after the end", Bytes().header().u8(6).i32(1).lps("a").end().u8(0), "bytes after the end");
    return cases;
}

TEST(Nrbf, HostileStreamsGiveTypedErrors) {
    for (const auto& c : HostileCases()) {
        try {
            nrbf::Read(c.bytes);
            // ADD_FAILURE lets the loop go on to the remaining cases. An exception of another type
            // is not caught here and fails the test.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const NrbfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Nrbf, EveryTruncationOfAValidStreamIsAnError) {
    // The loop stops one byte short of the full stream, so even a stream lacking just its end
    // record must be refused.
    auto full = FromHex(kMonoTwo);
    for (size_t n = 0; n < full.size(); ++n)
        EXPECT_THROW(nrbf::Read(std::span(full.data(), n)), NrbfError) << n;
}

// Ten thousand class records, each nested inline in the one before.
std::vector<uint8_t> DeepNesting(int depth) {
    Bytes b;
    b.header().library();
    b.cls(1, "Node", {{"next", 4, ClassInfoBytes("Node", 2)}});
    // Record type 1 reuses the layout of object 1, so each further level costs nine bytes. The
    // innermost member is then closed with a null.
    for (int i = 2; i <= depth; ++i) b.u8(1).i32(i).i32(1);
    b.u8(10);
    return b.end().v;
}

TEST(Nrbf, DeepNestingIsRefusedWithoutRecursion) {
    auto deep = DeepNesting(10000);
    // The default limits must stop this stream, whose nesting is its only peculiarity.
    EXPECT_THROW(nrbf::Read(deep), NrbfError);
    // With the depth limit lifted it still parses: nothing recurses on the machine stack.
    nrbf::Limits lifted;
    lifted.maxDepth = 20000;
    nrbf::Graph g = nrbf::Read(deep, lifted);
    EXPECT_EQ(g.objects.size(), 10000u);
}

TEST(Nrbf, SelfReferencesAreReadAsGraphsAndRejectedByRecords) {
    using M = std::tuple<std::string, uint8_t, std::vector<uint8_t>>;
    // An object whose member refers to itself: a cycle in the graph, no loop in the reader.
    Bytes self;
    self.header().library().cls(1, "Node", {M{"next", 4, ClassInfoBytes("Node", 2)}}).u8(9).i32(1).end();
    nrbf::Graph g = nrbf::Read(self.v);
    // The member holds the object's id and not a nested copy, which is how a cycle can be
    // represented.
    EXPECT_EQ(g.At(g.root).values[0].object, g.root);

    // A record whose enum member points back at the record itself.
    Bytes rec;
    rec.header().library();
    auto enumInfo = ClassInfoBytes("Vardo.E", 2);
    rec.u8(5).i32(1).lps("Two").i32(1).lps("x").u8(4).raw(std::string(enumInfo.begin(), enumInfo.end()));
    rec.i32(2).u8(9).i32(1).end();
    // Read has to succeed here, because the stream is well formed as a graph. Refusing it is left
    // to Decode.
    nrbf::Graph r = nrbf::Read(rec.v);
    Two t;
    EXPECT_THROW(nrbf::Decode(r, r.root, kTwo, t), NrbfError);

    // An inline value that contains itself: writing the decoded graph back stops instead of recursing.
    Bytes loop;
    auto valueInfo = ClassInfoBytes("V", 2);
    loop.header().library().cls(1, "C", {M{"v", 4, valueInfo}});
    // A negative id marks a value written inline at its place. One that refers to itself would
    // have to be written inside itself without end.
    loop.cls(-2, "V", {M{"next", 4, valueInfo}}).u8(9).i32(-2).end();
    nrbf::Graph l = nrbf::Read(loop.v);
    EXPECT_THROW(nrbf::Write(l), NrbfError);
}

TEST(Nrbf, RecordsCheckEveryMember) {
    Two t = Sample();
    nrbf::Graph g;
    g.root = nrbf::Encode(g, kTwo, t, kLibrary);
    // Rename the class: not this record.
    auto renamed = std::make_shared<nrbf::ClassInfo>(*g.At(g.root).cls);
    renamed->name = "Other";
    g.objects[g.root].cls = renamed;
    EXPECT_FALSE(nrbf::IsA(g, g.root, kTwo));
    EXPECT_THROW(nrbf::Decode(g, g.root, kTwo, t), NrbfError);

    // A missing member, or one of another declared type.
    auto missing = std::make_shared<nrbf::ClassInfo>(*renamed);
    // The copy is taken from the renamed class, so its name must be put back or the name check
    // would fail before the member check is reached.
    missing->name = "Two";
    missing->memberNames[7] = "c";
    g.objects[g.root].cls = missing;
    EXPECT_THROW(nrbf::Decode(g, g.root, kTwo, t), NrbfError);
    auto retyped = std::make_shared<nrbf::ClassInfo>(*renamed);
    retyped->name = "Two";
    // SByte is as wide as the declared byte, so the declared type itself has to be compared, not
    // the size.
    retyped->memberTypes[7] = nrbf::MemberType::Primitive(nrbf::PrimitiveType::SByte);
    g.objects[g.root].cls = retyped;
    EXPECT_THROW(nrbf::Decode(g, g.root, kTwo, t), NrbfError);
}

bool operator==(const Two& a, const Two& b) {
    // Every member takes part. One added to Two has to be added here too, or the comparisons below
    // would not notice it being lost.
    return a.x == b.x && a.y == b.y && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3 && a.arr == b.arr &&
           a.l == b.l && a.b == b.b;
}

std::vector<uint8_t> WriteTwo(const Two& t, const std::string& library = kLibrary) {
    std::vector<uint8_t> out;
    nrbf::WriteRecord(kTwo, t, library, out);
    return out;
}

// The peek supplies the library name that ReadRecord asks for. An empty result from either step
// means the stream is left to the Graph reader.
std::optional<Two> ReadTwo(std::span<const uint8_t> bytes) {
    auto head = nrbf::PeekRecord(bytes);
    if (!head) return std::nullopt;
    Two t;
    if (!nrbf::ReadRecord(kTwo, bytes, head->library, t)) return std::nullopt;
    return t;
}

// Records that exercise every way the layout can vary: nulls, shared and repeated strings, empty
// arrays, lists at and around their capacities, with the shortest and longest runs of empty slots.
std::vector<Two> Variants() {
    std::vector<Two> out{Two{}, Sample()};
    // The changes to t build up, so the second copy pushed still has s1, s2 and s3 all equal to
    // "q".
    Two t = Sample();
    t.s1 = "q";  // the same text as s2 right after it: a reference without a new number
    t.s3 = "q";
    out.push_back(t);
    t.arr = std::vector<bool>{};
    t.l = std::nullopt;
    t.x = E(-5);
    t.b = 255;
    out.push_back(t);
    // The spare slots differ on purpose: 3 items leave one, 4 leave none, 65 leave 63 of 128 and
    // 300 leave 212 of 512.
    for (size_t n : {0, 1, 3, 4, 5, 8, 9, 17, 64, 65, 300}) {
        Two list;
        list.s2 = "k1";
        list.l = std::vector<std::string>();
        // Seven texts take turns, so longer lists consist mostly of references, and "k1" has
        // already been written for s2.
        for (size_t i = 0; i < n; ++i) list.l->push_back("k" + std::to_string(i % 7));
        out.push_back(list);
    }
    Two bad;
    bad.s1 = std::string("ok \xff\xc3 end");
    out.push_back(bad);
    return out;
}

TEST(NrbfRecord, WritesTheGraphWritersBytesAndReadsThemWithoutAGraph) {
    EXPECT_EQ(WriteTwo(Sample()), FromHex(kMonoTwo));
    EXPECT_EQ(ReadTwo(FromHex(kMonoTwo)), Sample());
    // A second library name of another length shifts everything behind it, so no offset can be
    // fixed to the first.
    for (const std::string& library : {kLibrary, std::string("Other, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null")}) {
        for (const Two& t : Variants()) {
            nrbf::Graph g;
            g.root = nrbf::Encode(g, kTwo, t, library);
            auto graphBytes = nrbf::Write(g);
            std::string what = "list " + std::to_string(t.l ? t.l->size() : 0) + " in " + library;
            ASSERT_EQ(WriteTwo(t, library), graphBytes) << what;
            auto read = ReadTwo(graphBytes);
            bool longList = t.l && t.l->size() > nrbf::record::kMaxDirectItems;
            // What the direct reader accepts it reads as the Graph reader does; long lists are left to that one.
            EXPECT_EQ(read.has_value(), !longList) << what;
            if (read) {
                // The comparison is with the Graph reader's result and not with t, because the
                // invalid text in the last variant comes back with replacement characters.
                EXPECT_EQ(*read, DecodeTwo(graphBytes)) << what;
            }
        }
    }
}

TEST(NrbfRecord, AnyOtherStreamIsLeftToTheGeneralReader) {
    auto good = WriteTwo(Sample());
    // A true stored as 2 is still true to the general reader, but not the bytes the writer makes.
    Two flag;
    flag.arr = std::vector<bool>{true};
    auto two = WriteTwo(flag);
    auto boolAt = two.size() - 2;  // the array's one element, just before the message end
    // Guards the offset: if the layout changed, the next line would spoil some other byte.
    ASSERT_EQ(two[boolAt], 1);
    two[boolAt] = 2;
    EXPECT_FALSE(ReadTwo(two));
    EXPECT_EQ(DecodeTwo(two).arr, std::vector<bool>{true});

    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ReadTwo(std::span(good.data(), n))) << n;
    for (size_t i = 0; i < good.size(); ++i) {
        auto flipped = good;
        flipped[i] ^= 0x40;
        // A flip inside a text or a number can leave a valid record. Then both readers must agree;
        // a refusal needs no further check.
        auto read = ReadTwo(flipped);
        if (read) {
            EXPECT_EQ(*read, DecodeTwo(flipped)) << "byte " << i;
        }
    }
    for (const auto& c : HostileCases()) EXPECT_FALSE(ReadTwo(c.bytes)) << c.name;
}

TEST(Base64, RoundTripsAndRejectsNonCanonicalText) {
    // Lengths 0 to 6 go through each padding, none, two and one, twice over.
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        std::vector<uint8_t> bytes(s.begin(), s.end());
        auto text = engine::Base64Encode(bytes);
        EXPECT_EQ(engine::Base64Decode(text), bytes) << s;
    }
    EXPECT_EQ(engine::Base64Encode(std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}), "Zm9vYmFy");
    // The bits split into 62, 63 and 60, which brings in the last two letters of the alphabet
    // together with padding.
    EXPECT_EQ(engine::Base64Encode(std::vector<uint8_t>{0xfb, 0xff}), "+/8=");
    // Missing, misplaced and lone padding, text after padding, white space and the URL alphabet's
    // dash must each be refused.
    for (const char* bad : {"Zm9", "Zm9v YmFy", "Zm=v", "Zg==Zg==", "Zm9v\n", "Zm9-", "====", "Z==="})
        EXPECT_FALSE(engine::Base64Decode(bad)) << bad;
}

// Long inputs go through the vector path where the processor has one: every length, every byte value,
// and every character outside the alphabet at every position, against a plain reference.
TEST(Base64, LongTextsMatchTheReferenceAndRejectEveryStrayCharacter) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto reference = [&](const std::vector<uint8_t>& b) {
        std::string out;
        for (size_t i = 0; i < b.size(); i += 3) {
            uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
            // With one byte left in the group only k = 0 and 1 give letters, with two also k = 2.
            // The remaining places are filled with padding.
            for (size_t k = 0; k < 4; ++k) out += k <= b.size() - i ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
        }
        return out;
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (size_t n = 0; n < 200; ++n) {
        std::vector<uint8_t> bytes(n);
        // The top byte is used because the low bits of such a generator repeat after short
        // periods. The fixed seed gives the same bytes in every run.
        for (auto& b : bytes) b = uint8_t(next() >> 24);
        if (n == 199)
            for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i);  // three 64-letter cycles: every character
        std::string text = engine::Base64Encode(bytes);
        ASSERT_EQ(text, reference(bytes)) << n;
        ASSERT_EQ(engine::Base64Decode(text), bytes) << n;
    }
    // 96 bytes make 128 characters with no padding, so an equals sign is foreign everywhere except
    // perhaps at the very end.
    std::vector<uint8_t> bytes(96);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37);
    const std::string text = engine::Base64Encode(bytes);
    for (size_t at = 0; at < text.size(); ++at) {
        for (int c = 0; c < 256; ++c) {
            if (alphabet.find(char(c)) != std::string::npos) continue;
            // At the last position it could be ordinary padding, so no answer is asserted there.
            // One place earlier a letter still follows it, which makes it an error.
            if (c == '=' && at == text.size() - 1) continue;  // padding
            std::string bad = text;
            bad[at] = char(c);
            ASSERT_FALSE(engine::Base64Decode(bad)) << "character " << c << " at " << at;
        }
    }
}

}  // namespace
