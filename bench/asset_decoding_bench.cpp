// Decoding the disc's graphics: texture bundles into ARGB images and compressed sprite frames.
#include <benchmark/benchmark.h>

#include "fixtures/lz_frame_writer.h"
#include "fixtures/temp_root.h"
#include "fixtures/texture_bundle_builder.h"
#include "world/assets/lz_frame.h"
#include "world/assets/texture_set.h"

namespace {

using morvath::fixtures::Bytes;
using morvath::fixtures::TextureBundleBuilder;

std::vector<std::uint16_t> palette(std::size_t colours, std::uint16_t seed) {
    std::vector<std::uint16_t> p(colours);
    for (std::size_t i = 0; i < colours; ++i) p[i] = static_cast<std::uint16_t>((i * 2654435761u + seed) & 0xFFFF);
    return p;
}

// A level's texture file in miniature: one 4-bit page with 16 palettes (16 images) and one
// 8-bit page with one palette, with rectangles.
Bytes levelTextureBundle() {
    const auto page = morvath::fixtures::pageIndices([](int x, int y) { return static_cast<std::uint8_t>((x * 7) ^ (y * 13)); });
    std::vector<std::vector<std::uint16_t>> palettes;
    for (std::uint16_t i = 0; i < 16; ++i) palettes.push_back(palette(16, i));
    return TextureBundleBuilder()
        .page4("00", page)
        .palettes("00", palettes)
        .rectangles("00", {{0, 0, 63, 63, 3}, {64, 0, 63, 63, 15}})
        .page8("01", page)
        .palettes("01", {palette(256, 1)})
        .rectangles("01", {{0, 0, 255, 255, 0}})
        .build();
}

// Expanding pages and palettes into images, the bundle already in memory.
void decodeTexturePages(benchmark::State& state) {
    const auto chunks = morvath::parseFormChunks(levelTextureBundle(), "bench");
    morvath::TextureSet set;
    for (auto _ : state) {
        set.load(chunks, -1);
        benchmark::DoNotOptimize(set.images.size());
    }
    // 17 images of 65536 pixels each.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 17 * 65536);
    state.counters["images"] = static_cast<double>(set.images.size());
}
BENCHMARK(decodeTexturePages)->Unit(benchmark::kMicrosecond);

// The same through the file: read, split into chunks, expand.
void loadTextureBundleFile(benchmark::State& state) {
    morvath::fixtures::TempRoot root;
    const auto path = root.write("GFX.BIN", levelTextureBundle());
    morvath::TextureSet set;
    for (auto _ : state) {
        set.load(path, -1);
        benchmark::DoNotOptimize(set.images.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 17 * 65536);
}
BENCHMARK(loadTextureBundleFile)->Unit(benchmark::kMicrosecond);

// A weapon animation's worth of frames: 32 frames of 256 x 160 with runs and repeats, packed
// one after another in a chunk and decoded in turn.
void decodeLzFrameStream(benchmark::State& state) {
    constexpr std::uint32_t kWidth = 256, kHeight = 160, kFrames = 32;
    Bytes chunk;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        Bytes frame(kWidth * kHeight);
        for (std::uint32_t i = 0; i < frame.size(); ++i) {
            const std::uint32_t x = i % kWidth, y = i / kWidth;
            frame[i] = static_cast<std::uint8_t>(((x + f * 3) / 9 + (y / 5) * 3 + ((x * y) % 11 == 0)) & 0xFF);
        }
        starts.push_back(static_cast<std::uint32_t>(chunk.size()));
        const Bytes stream = morvath::fixtures::lzCompress(frame);
        chunk.insert(chunk.end(), stream.begin(), stream.end());
    }
    for (auto _ : state) {
        for (const std::uint32_t start : starts) {
            auto frame = morvath::decompressLzFrame(chunk, start, kWidth * kHeight);
            benchmark::DoNotOptimize(frame.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames * kWidth * kHeight);
    state.counters["compressed_bytes"] = static_cast<double>(chunk.size());
}
BENCHMARK(decodeLzFrameStream)->Unit(benchmark::kMicrosecond);

}  // namespace
