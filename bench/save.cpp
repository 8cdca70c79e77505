// The save-record codec: encode, Base64 and decode of every record type, and the reader alone on a
// stream of the longest record. bench/save_vs_mono.sh puts the round trip beside Mono's formatter.
// Then the car's respawn-point save as the frame pays for it, on a store in a temporary folder
// (TMPDIR picks the folder, and so the disk).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/prefs/PlayerPrefs.h"

#include "game/data/DB.h"
#include "game/data/RecordCodec.h"

namespace {

RecordCodec::AnyRecord Sample(size_t index) {
    auto r = *RecordCodec::Make(RecordCodec::Names()[index]);
    if (auto* list = std::get_if<Data::CarPurchaseList>(&r)) list->purchaseKeyList = DB::DefaultCars();
    return r;
}

void BM_RoundTrip(benchmark::State& state) {
    auto record = Sample(size_t(state.range(0)));
    state.SetLabel(std::string(RecordCodec::NameOf(record)));
    for (auto _ : state) {
        std::string text = RecordCodec::EncodeText(record, RecordCodec::kDefaultLibrary);
        auto back = RecordCodec::DecodeText(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RoundTrip)->DenseRange(0, int(RecordCodec::Names().size()) - 1);

// The same through a Graph, as every record went before the direct path.
void BM_RoundTripGraph(benchmark::State& state) {
    auto record = Sample(size_t(state.range(0)));
    state.SetLabel(std::string(RecordCodec::NameOf(record)));
    for (auto _ : state) {
        std::string text = RecordCodec::ToBase64(RecordCodec::EncodeGraph(record, RecordCodec::kDefaultLibrary));
        auto back = RecordCodec::DecodeGraph(RecordCodec::FromBase64(text));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RoundTripGraph)->DenseRange(0, int(RecordCodec::Names().size()) - 1);

void BM_ReadCarList(benchmark::State& state) {
    Data::CarPurchaseList list;
    list.purchaseKeyList = std::vector<std::string>();
    for (int i = 0; i < state.range(0); ++i) list.purchaseKeyList->push_back("Car_Number_" + std::to_string(i));
    auto bytes = RecordCodec::Encode(list, RecordCodec::kDefaultLibrary);
    for (auto _ : state) benchmark::DoNotOptimize(engine::nrbf::Read(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadCarList)->Arg(6)->Arg(100)->Arg(1000);

// A store of its own in a fresh folder for the length of one benchmark.
struct ScratchStore {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rutmark-bench-" + std::to_string(getpid()));
    ScratchStore() {
        std::filesystem::create_directories(dir);
        engine::PlayerPrefs::Open((dir / "prefs.sqlite").string());
    }
    ~ScratchStore() {
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
};

const Vardo::Position kPoint{{512.5f, 31.25f, 300}, {0, 90, 0}, {1, 1, 1}};

// As the save went before: nine sets, each waiting for its own transaction and sync.
void BM_RespawnPointNineWaitingSets(benchmark::State& state) {
    ScratchStore store;
    for (auto _ : state) {
        const std::string key = "RESPAWN";
        for (auto [suffix, v] : {std::pair{"px", kPoint.pos.x}, {"py", kPoint.pos.y}, {"pz", kPoint.pos.z},
                                 {"rx", kPoint.rot.x}, {"ry", kPoint.rot.y}, {"rz", kPoint.rot.z},
                                 {"sx", kPoint.scale.x}, {"sy", kPoint.scale.y}, {"sz", kPoint.scale.z}})
            engine::PlayerPrefs::SetFloat(key + suffix, v);
    }
}
BENCHMARK(BM_RespawnPointNineWaitingSets)->Unit(benchmark::kMicrosecond);

// The nine in one batch, waited for.
void BM_RespawnPointOneWaitingBatch(benchmark::State& state) {
    ScratchStore store;
    for (auto _ : state) {
        engine::PrefsStore::Batch b;
        for (const char* suffix : {"px", "py", "pz", "rx", "ry", "rz", "sx", "sy", "sz"})
            b.SetFloat(std::string("RESPAWN") + suffix, 1.0f);
        engine::PlayerPrefs::Commit(std::move(b));
    }
}
BENCHMARK(BM_RespawnPointOneWaitingBatch)->Unit(benchmark::kMicrosecond);

// As the car saves it now (DB::SetPosition): one batch, written in the background.
void BM_RespawnPointSave(benchmark::State& state) {
    ScratchStore store;
    for (auto _ : state) DB::SetPosition(kPoint, "RESPAWN");
    engine::PlayerPrefs::Save();
}
BENCHMARK(BM_RespawnPointSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
