// Our record streams against the platform's own BinaryFormatter (Mono): the C# declarations of the
// records are compiled into a library named like our library setting, and every record type, with
// edge values, goes both ways: our bytes equal Mono's, Mono reads ours, we read Mono's.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include "game/data/DB.h"
#include "game/data/RecordCodec.h"
#include "game/data/RecordSchemas.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace nrbf = engine::nrbf;
using RecordCodec::AnyRecord;

namespace {

// Writes two lowercase digits per byte, so "é" in UTF-8 becomes "c3a9". The loop variable is
// unsigned because a plain char may be negative from 0x80 up, and shifting it would then index
// outside the digits. Hex contains no space, comma or colon, so any text fits inside a token.
std::string Hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The harness's field tokens for a record, in declared order.
std::string Tokens(const AnyRecord& any) {
    // Each token begins with a space, so the result is appended straight to a record name:
    // FuelStorage{100, 0} gives " i:100 i:0".
    std::string out;
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            nrbf::ForEachField(RecordSchemas::SchemaOf<R>::value, [&](const auto& f) {
                using F = std::decay_t<decltype(f)>;
                out += ' ';
                // Enumerations go out as their number, so a value without an enumerator, such as
                // ControlType(INT32_MAX), still has a token: "e:2147483647".
                if constexpr (nrbf::IsEnumField<F>::value) {
                    out += "e:" + std::to_string(int32_t(r.*f.member));
                } else if constexpr (nrbf::IsListField<F>::value) {
                    const auto& l = r.*f.member;
                    // A null list and an empty one must stay distinct: "null" against "l:0:". The
                    // return leaves only the lambda for this field, and the next field still
                    // follows.
                    if (!l) {
                        out += "null";
                        return;
                    }
                    // The count comes first because commas alone cannot tell an empty list from a
                    // list holding one empty string: "l:0:" and "l:1:". Two items "a" and "b" give
                    // "l:2:61,62".
                    out += "l:" + std::to_string(l->size()) + ":";
                    for (size_t i = 0; i < l->size(); ++i) out += (i ? "," : "") + Hex((*l)[i]);
                } else {
                    using T = typename F::Type;
                    const T& v = r.*f.member;
                    if constexpr (std::is_same_v<T, bool>) {
                        out += v ? "b:1" : "b:0";
                    } else if constexpr (std::is_same_v<T, uint8_t>) {
                        // to_string promotes the byte to int, so 255 prints as "u8:255" and not as
                        // a character.
                        out += "u8:" + std::to_string(v);
                    } else if constexpr (std::is_same_v<T, int32_t>) {
                        out += "i:" + std::to_string(v);
                    } else if constexpr (std::is_same_v<T, float>) {
                        char buf[16];
                        // The bit pattern is printed, not a decimal, so -0.0 ("f:80000000")
                        // differs from 0.0 and NaN bits can be compared. The text is 10 characters
                        // plus the terminator, which fits the 16 bytes.
                        std::snprintf(buf, sizeof buf, "f:%08x", std::bit_cast<uint32_t>(v));
                        out += buf;
                    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                        // An absent string is "null" and an empty one is "s:", two different
                        // values in a record.
                        out += v ? "s:" + Hex(*v) : "null";
                    } else {
                        out += "ba:";
                        // One digit per element, so {true, false, true} gives "ba:101" and an
                        // empty array just "ba:".
                        for (bool b : v) out += b ? '1' : '0';
                    }
                }
            });
        },
        any);
    return out;
}

// Both the compiler and the runtime are needed, and either may be installed without the other. The
// shell's "command -v" exits with 0 only when it finds the program.
bool HaveMono() {
    return testsupport::RunCommand("command -v mcs").status == 0 && testsupport::RunCommand("command -v mono").status == 0;
}

// The C# records compiled into a library of the given full name, and the harness beside it.
class MonoHarness {
  public:
    // Builds everything up front and does not throw on failure: the reason is left in error_, so
    // check Error() before calling Run().
    explicit MonoHarness(const std::string& library) {
        std::smatch m;
        static const std::regex re(R"(^([^,]+), Version=([0-9.]+), Culture=neutral, PublicKeyToken=null$)");
        if (!std::regex_match(library, m, re)) {
            error_ = "library setting \"" + library + "\" is not a plain unsigned name this test can build";
            return;
        }
        std::string name = m[1], version = m[2];
        std::string src = std::string(RUTMARK_SOURCE_DIR) + "/tests/game/data/mono/";
        // The version attribute makes the compiled library's full name agree with the setting. The
        // temporary stream is closed at the end of the statement, so the file is complete before
        // mcs reads it.
        std::ofstream(dir_.File("AssemblyInfo.cs"))
            << "[assembly: System.Reflection.AssemblyVersion(\"" << version << "\")]\n";
        // The order matters: the harness is compiled against the library made just before it. The
        // && chain stops at the first failure, so one status covers both compilations. The
        // library's file name also supplies its assembly name.
        testsupport::GameRun built =
            testsupport::RunCommand("cd '" + dir_.Path().string() + "' && mcs -nologo -target:library -out:'" + name +
                                    ".dll' AssemblyInfo.cs '" + src + "Records.cs' && mcs -nologo -r:'" + name +
                                    ".dll' -out:Harness.exe '" + src + "Harness.cs'");
        if (built.status != 0) error_ = "mcs failed: " + built.out;
    }

    const std::string& Error() const { return error_; }

    // Feeds all commands to a single Mono process, one per line, and returns its output lines.
    // Answers carry no key of their own, so callers pair them with commands by position and must
    // compare the counts first.
    std::vector<std::string> Run(const std::vector<std::string>& commands) {
        {
            // The inner scope closes the file, and so flushes it, before the shell redirects it
            // into Mono.
            std::ofstream in(dir_.File("in.txt"));
            for (auto& c : commands) in << c << '\n';
        }
        std::string out = testsupport::RunCommand("cd '" + dir_.Path().string() + "' && mono Harness.exe < in.txt").out;
        std::vector<std::string> lines;
        std::istringstream s(out);
        for (std::string line; std::getline(s, line);) lines.push_back(line);
        return lines;
    }

  private:
    testsupport::TempDir dir_;
    // Empty means that the library and the harness were both built.
    std::string error_;
};

std::vector<AnyRecord> EdgeRecords() {
    constexpr float kNegZero = -0.0f;
    const float kTiny = std::numeric_limits<float>::denorm_min();
    const float kHuge = std::numeric_limits<float>::max();
    const float kInf = std::numeric_limits<float>::infinity();
    // The sign bit is set here, whereas quiet_NaN() usually gives 0x7fc00000. The comparison is by
    // bits, so that difference would show.
    const float kMonoNaN = std::bit_cast<float>(0xffc00000u);  // the platform's float.NaN
    const std::string kNonAscii = "Grüße, ёлка, 車 🚗";
    // A string's length prefix in the stream holds 7 bits per byte, so 128 is the first length
    // that needs two bytes.
    const std::string k128(128, 'x');
    // 100 pairs of a two-byte and a three-byte character make 200 characters but 500 bytes, so a
    // length counted in characters would be caught.
    std::string k300utf8;
    for (int i = 0; i < 100; ++i) k300utf8 += "é€";

    std::vector<AnyRecord> out;
    for (auto name : RecordCodec::Names()) out.push_back(*RecordCodec::Make(name));  // every record, fresh

    Data::PartsData parts;
    // Lengths 3, 3, 0 and 5 show that an array's length comes from the data and is not fixed at
    // the default three.
    parts.pFront = {true, false, true};
    parts.pBack = {true, true, true};
    parts.pLights = {};
    parts.pSnorkels = {false, true, false, true, true};
    out.push_back(parts);

    for (int32_t v : {int32_t(-1), INT32_MIN, INT32_MAX}) {
        out.push_back(Data::UpgradeStep{v});
        out.push_back(Data::FuelStorage{v, -v - 1});
        out.push_back(Data::MoneyCase{v});
        out.push_back(Data::MoneyCaseV2{v});
        out.push_back(Data::WheelSetData{v, 7});
        out.push_back(Data::KitPartData{v, INT32_MAX, 0, -1});
    }

    out.push_back(Data::MyLevel{INT32_MIN, kNegZero, std::nullopt});
    out.push_back(Data::MyLevel{77, kTiny, kNonAscii});
    out.push_back(Data::MyLevel{2, -kHuge, k128});
    out.push_back(Data::MyLevelV2{3, kInf, k300utf8});
    // 20000 is above 16383, the largest length that fits two 7-bit groups, so this prefix takes
    // three bytes.
    out.push_back(Data::MyLevelV2{4, -kInf, std::string(20000, 'z')});

    out.push_back(Data::CarColor{kNegZero, kTiny, kHuge, -kTiny, 1e-38f});
    out.push_back(Data::CarColor{0.1f, 1.0f / 3, kMonoNaN, -123.456f, 3.4e37f});

    Data::GameSetting s;
    s.ControlStyle = Vardo::ControlStyle::RIGHT;
    s.ControlType = Vardo::ControlType::BUTTONS;
    s.EnSlideAccelerator = true;
    s.sfxSound = kNegZero;
    s.carSound = kTiny;
    s.atmosphericSound = kHuge;
    s.showFps = true;
    s.softBody = true;
    out.push_back(s);
    // Numbers cast into the enumerations must travel unchanged as int32. The other fields keep the
    // values set above.
    s.ControlStyle = Vardo::ControlStyle(-1);
    s.ControlType = Vardo::ControlType(INT32_MAX);
    out.push_back(s);

    Data::CarLightData light;
    light.frontIndex = INT32_MIN;
    light.backIndex = INT32_MAX;
    // The fourth component has no field in the record, so the 0 and the 7 are dropped and only
    // red, green and blue travel.
    light.SetFrontColor({0, 128, 255, 0});
    light.SetBackColor({255, 1, 254, 7});
    out.push_back(light);

    out.push_back(Data::TuningData{kNegZero, 1, 0.2f, 0.2f, kTiny, -kHuge});

    out.push_back(Data::DailyGif{INT32_MIN, std::nullopt});
    out.push_back(Data::DailyGif{3, ""});
    out.push_back(Data::DailyGif{4, "01.02.2024"});
    out.push_back(Data::DailyGif{5, k300utf8 + kNonAscii});

    // Lists: null, empty, within the first capacity, just past it, past several doublings; empty and
    // repeated items, long and non-ASCII names.
    out.push_back(Data::CarPurchaseList{std::nullopt});
    out.push_back(Data::CarPurchaseList{std::vector<std::string>{}});
    // A .NET list grown by adding starts at capacity 4 and doubles, so 5 items occupy 8 slots, 9
    // occupy 16, 17 occupy 32 and 300 occupy 512.
    for (size_t n : {1, 4, 5, 8, 9, 17, 300}) {
        std::vector<std::string> cars;
        for (size_t i = 0; i < n; ++i) cars.push_back("Car_" + std::to_string(i));
        out.push_back(Data::CarPurchaseList{cars});
    }
    out.push_back(Data::CarPurchaseList{std::vector<std::string>{"", "Lada_Niva_1990", "", kNonAscii, k128,
                                                                 k300utf8, "Lada_Niva_1990", "x"}});
    out.push_back(Data::CarPurchaseList{DB::DefaultCars()});
    return out;
}

// Uses two Mono runs, one encoding all the records and one decoding our streams. Index i means the
// same record in each vector, which is why the sizes are asserted before any indexing.
void CheckBothDirections(const std::string& library) {
    MonoHarness mono(library);
    ASSERT_EQ(mono.Error(), "");
    auto records = EdgeRecords();
    std::vector<std::string> encode;
    for (const auto& r : records) encode.push_back("E " + std::string(RecordCodec::NameOf(r)) + Tokens(r));
    auto monoEncoded = mono.Run(encode);
    ASSERT_EQ(monoEncoded.size(), records.size());

    std::vector<std::string> decodeOurs;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        std::string what = std::string(RecordCodec::NameOf(r)) + Tokens(r);
        // The prefix is asserted before it is cut off: substr(3) on an answer shorter than that
        // would throw instead of reporting the record.
        ASSERT_EQ(monoEncoded[i].substr(0, 3), "OK ") << what << ": " << monoEncoded[i];
        std::string monoText = monoEncoded[i].substr(3);
        std::string ours = RecordCodec::ToBase64(RecordCodec::Encode(r, library));
        // A mismatch here is not fatal, so one run lists each record that differs. The decode
        // below is asserted because its result is dereferenced.
        EXPECT_EQ(ours, monoText) << what;
        // We read what Mono wrote.
        auto back = RecordCodec::Decode(RecordCodec::FromBase64(monoText));
        ASSERT_TRUE(back) << what;
        EXPECT_EQ(std::string(RecordCodec::NameOf(*back)) + Tokens(*back), what);
        decodeOurs.push_back("D " + ours);
    }
    // Mono reads what we wrote.
    auto monoDecoded = mono.Run(decodeOurs);
    ASSERT_EQ(monoDecoded.size(), records.size());
    // The expected answer is the text we would send for the same record, such as "OK FuelStorage
    // i:100 i:0", so floats are again compared bit by bit.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(monoDecoded[i], "OK " + std::string(RecordCodec::NameOf(records[i])) + Tokens(records[i]));
}

TEST(MonoConformance, EveryRecordBothWaysWithTheDefaultLibrary) {
    // The skip returns from the test at once, so without Mono the run shows as skipped and not as
    // passed.
    if (!HaveMono())
        GTEST_SKIP() << "Mono is not installed (Debian mono-mcs, mono-runtime): the record streams "
                        "are not checked against the platform's BinaryFormatter";
    EXPECT_EQ(DB::LibraryName(), "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    CheckBothDirections(DB::LibraryName());
}

TEST(MonoConformance, TheLibrarySettingNamesTheStreams) {
    if (!HaveMono())
        GTEST_SKIP() << "Mono is not installed (Debian mono-mcs, mono-runtime): the record streams "
                        "are not checked against the platform's BinaryFormatter";
    // Another name and a non-zero version show that the streams take both from the argument and
    // not from a built-in default.
    CheckBothDirections("Rutmark.Records, Version=2.1.0.7, Culture=neutral, PublicKeyToken=null");
}

}  // namespace
