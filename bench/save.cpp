// The save-record codec: encode, Base64 and decode of every record type, and the reader alone on a
// stream of the longest record. bench/save_vs_mono.sh puts the round trip beside Mono's formatter.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
