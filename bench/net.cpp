// Cost of what a web reply costs the main thread once it has arrived: decoding a picture (the update
// notice and the rating offer download JPEGs) and building a form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/net/WebForm.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using namespace engine;

namespace {

// The stb writers hand over their output through this callback, possibly in several pieces, so it
// appends to the string passed as context and never replaces what is there.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

// A picture with gradients and some noise, so the encoders have real work.
std::vector<std::uint8_t> Pixels(int w, int h, int channels) {
    // Casting the width first makes the whole product std::size_t, so it is not computed in int.
    std::vector<std::uint8_t> px(std::size_t(w) * h * channels);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // A linear congruential step that wraps modulo 2^32. The fixed start value gives
                // the same picture on each run, which keeps timings comparable.
                seed = seed * 1664525u + 1013904223u;
                // The shift keeps the top four bits as noise from 0 to 15. For x = 10, y = 20, c =
                // 1 the gradient is 20 + 40 = 60, so the byte lies between 60 and 75; larger sums
                // wrap at 256.
                px[(std::size_t(y) * w + x) * channels + c] = std::uint8_t((x * (c + 1) + y * 2 + (seed >> 28)) & 255);
            }
    return px;
}

void BM_DecodeJpeg(benchmark::State& state) {
    int side = int(state.range(0));
    auto px = Pixels(side, side, 3);
    std::string file;
    stbi_write_jpg_to_func(&Append, &file, side, side, 3, px.data(), 90);
    // The span only views the string's storage, so file must stay alive and unchanged while the
    // loop decodes from it.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    for (auto _ : state) {
        // A new Picture per iteration keeps one decode from reusing the last one's buffer;
        // creating and freeing it is part of the measured time.
        Picture p;
        DecodePicture(bytes, p);
        benchmark::DoNotOptimize(p.pixels.data());
    }
    state.counters["file_bytes"] = double(file.size());
    // The rate counts compressed bytes, not decoded pixels.
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_DecodeJpeg)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
    int side = int(state.range(0));
    auto px = Pixels(side, side, 4);
    std::string file;
    // The last argument is the row stride in bytes: 512 pixels of 4 channels give 2048, with no
    // padding between rows.
    stbi_write_png_to_func(&Append, &file, side, side, 4, px.data(), side * 4);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    for (auto _ : state) {
        Picture p;
        DecodePicture(bytes, p);
        benchmark::DoNotOptimize(p.pixels.data());
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodePng)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_EncodeReportForm(benchmark::State& state) {
    for (auto _ : state) {
        WebForm f;
        f.AddField("UGUID", "3f2b8c1e-7d4a-4f8e-9b1c-2a6d5e8f0c13");
        f.AddField("REPORT_CODE", "BUYCAR");
        f.AddField("REPORT_STR", "Jeep_Grand_Cherokee_1998");
        f.AddField("RPLATFORM", "ANDROID");
        benchmark::DoNotOptimize(f.Encode());
    }
}
BENCHMARK(BM_EncodeReportForm);

}  // namespace

BENCHMARK_MAIN();
