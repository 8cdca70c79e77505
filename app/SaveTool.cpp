// rutmark save encode RECORD JSON | decode BASE64 | show KEY [--data-dir DIR] | set KEY RECORD JSON
// [--data-dir DIR] | bench [--iterations N]
// encode prints the Base64 text of the record given as a JSON object of its fields; set stores that
// text under KEY (a test can start a player with a chosen balance); decode and show print the record
// as one JSON object (RecordCodec::ToJson); bench times the round trip (encode, Base64, decode) of
// every record type and prints {"record":…,"us_per_roundtrip":…} per record.
// A stream or record that cannot be read: one line on stderr, exit 2 (set then stores nothing).
// show of a key that holds nothing: exit 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/StoreArgs.h"
#include "app/Tools.h"
#include "engine/prefs/PrefsStore.h"
#include "game/data/DB.h"
#include "game/data/RecordCodec.h"

namespace app {
namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "rutmark save: %s\n", why.c_str());
    return 2;
}

const char* kUsage =
    "usage: rutmark save encode RECORD JSON | decode BASE64 | show KEY [--data-dir DIR] | set KEY RECORD JSON "
    "[--data-dir DIR] | bench [--iterations N]";

// The stored text of a record given by name and a JSON object of its fields.
std::string EncodeFromJson(const std::string& record, const std::string& json) {
    nlohmann::json fields;
    try {
        fields = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw RecordCodec::RecordError(std::string("the fields are not JSON: ") + e.what());
    }
    return DB::ToString(DB::BinarySerialize(RecordCodec::FromJson(record, fields)));
}

int Decode(const std::string& text) {
    auto record = RecordCodec::Decode(RecordCodec::FromBase64(text));
    if (!record) return Fail("the stream holds an object that is not a save record");
    std::printf("%s\n", RecordCodec::ToJson(*record).c_str());
    return 0;
}

// The records the benchmark runs: every type as constructed, the owned-car list as seeded.
std::vector<RecordCodec::AnyRecord> BenchRecords() {
    std::vector<RecordCodec::AnyRecord> out;
    for (const auto& name : RecordCodec::Names()) out.push_back(*RecordCodec::Make(name));
    for (auto& r : out)
        if (auto* list = std::get_if<Data::CarPurchaseList>(&r)) list->purchaseKeyList = DB::DefaultCars();
    return out;
}

int Bench(long iterations) {
    const std::string library = DB::LibraryName();
    for (const auto& record : BenchRecords()) {
        size_t sink = 0;
        auto roundTrip = [&] {
            std::string text = RecordCodec::EncodeText(record, library);
            auto back = RecordCodec::DecodeText(text);
            sink += text.size() + (back ? back->index() : 0);
        };
        for (long i = 0; i < std::min(iterations, 1000L); ++i) roundTrip();  // warm-up
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < iterations; ++i) roundTrip();
        double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (sink == 0) return Fail("benchmark produced nothing");
        std::printf("{\"record\":\"%s\",\"us_per_roundtrip\":%.4f}\n",
                    std::string(RecordCodec::NameOf(record)).c_str(), us / double(iterations));
    }
    return 0;
}

int SaveTool(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    if (args.empty()) return Fail(kUsage);
    const std::string cmd = args[0];
    try {
        if (cmd == "encode") {
            if (args.size() != 3) return Fail(kUsage);
            std::printf("%s\n", EncodeFromJson(args[1], args[2]).c_str());
            return 0;
        }
        if (cmd == "set") {
            std::string dataDir, why;
            if (!TakeDataDir(args, dataDir, why)) return Fail(why);
            if (args.size() != 4 || args[1].empty()) return Fail(kUsage);
            std::string text = EncodeFromJson(args[2], args[3]);
            std::error_code ec;
            std::filesystem::create_directories(dataDir, ec);
            engine::PrefsStore(PrefsPath(dataDir)).SetString(args[1], text);
            return 0;
        }
        if (cmd == "decode") {
            if (args.size() != 2) return Fail(kUsage);
            return Decode(args[1]);
        }
        if (cmd == "show") {
            std::string dataDir, why;
            if (!TakeDataDir(args, dataDir, why)) return Fail(why);
            if (args.size() != 2) return Fail(kUsage);
            std::string path = PrefsPath(dataDir);
            std::optional<std::string> text;
            if (std::filesystem::exists(path)) text = engine::PrefsStore(path).GetString(args[1]);
            if (!text || text->empty()) {
                std::fprintf(stderr, "rutmark save: no record stored under \"%s\"\n", args[1].c_str());
                return 1;
            }
            return Decode(*text);
        }
        if (cmd == "bench") {
            long iterations = 20000;
            if (args.size() == 3 && args[1] == "--iterations") {
                char* end = nullptr;
                iterations = std::strtol(args[2].c_str(), &end, 10);
                if (*end || iterations <= 0) return Fail("--iterations needs a positive count");
            } else if (args.size() != 1) {
                return Fail(kUsage);
            }
            return Bench(iterations);
        }
        return Fail(kUsage);
    } catch (const RecordCodec::RecordError& e) {
        return Fail(e.what());
    } catch (const engine::PrefsError& e) {
        return Fail(e.what());
    }
}

ToolRegistrar reg("save", &SaveTool);

}  // namespace
}  // namespace app
