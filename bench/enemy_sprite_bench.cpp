// Enemy sprites: decoding every frame of a full synthetic bundle (section matching, raw and
// run-length frames, palette conversion), and the cached lookup the frame composer makes for
// every visible enemy on every drawn frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "fixtures/nme_bundle_writer.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_record.h"

namespace {

using namespace morvath;

constexpr std::uint32_t kGroups = 12;          // sequences of one kind
constexpr std::uint32_t kFramesPerGroup = 16;  // about the console game's longest
constexpr std::uint32_t kGroupBase = 0x200000;
constexpr std::uint32_t kGroupStride = 0x1000;
constexpr std::uint32_t kTable = 0x2F0000;

// Frames of 64 x 96 pixels: a figure of runs over a transparent background.
std::vector<fixtures::SpriteFramePixels> groupFrames(std::uint32_t group) {
    std::vector<fixtures::SpriteFramePixels> frames(kFramesPerGroup);
    for (std::uint32_t n = 0; n < kFramesPerGroup; ++n) {
        auto& f = frames[n];
        f.width = 64;
        f.height = 96;
        f.x = -32;
        f.y = -96;
        f.indices.resize(64 * 96);
        for (std::uint32_t y = 0; y < 96; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                const bool body = x > 12 + (y + n) % 8 && x < 52 - (y * 3 + group) % 7;
                f.indices[y * 64 + x] = body ? static_cast<std::uint8_t>(1 + (x / 6 + y / 10 + n) % 62) : 0;
            }
        }
    }
    return frames;
}

// A GUARD bundle with every second group run-length coded, its groups and a sequence table in
// the image; the component has the bundle loaded.
struct SpriteBench {
    SpriteBench() : mem(image.view()) {
        fixtures::NmeBundleWriter bundle;
        bundle.palette(fixtures::testPalette());
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            const auto frames = groupFrames(g);
            const std::uint32_t at = kGroupBase + g * kGroupStride;
            const auto s = g % 2 ? fixtures::rleSpriteSection(mem, at, frames) : fixtures::rawSpriteSection(mem, at, frames);
            bundle.section(g, s.section);
            groups.push_back(s.group);
            mem.write32(kTable + 8 * g, s.group.group);
            mem.write32(kTable + 8 * g + 4, s.group.program);
        }
        root.write("GameData/PS1/CD/NME/GUARD.BND", bundle.build());
    }

    fixtures::TempRoot root;
    original::MappedGameData image;
    original::PlayerControlMemory mem;
    std::vector<fixtures::FrameGroup> groups;
};

void decodeWholeBundle(benchmark::State& state) {
    SpriteBench bench;
    KelvarinEnemies enemies(bench.mem, bench.root.path());
    enemies.loadEnemyBundle("GUARD");
    for (auto _ : state) {
        enemies.spriteCache.clear();
        enemies.groupSections.clear();
        enemies.rawGroups.clear();
        for (const auto& g : bench.groups) {
            for (const std::uint32_t frame : g.frames) {
                benchmark::DoNotOptimize(enemies.matchSpriteFrame(11, g.group, g.program, frame).pixels.data());
            }
        }
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(kGroups * kFramesPerGroup), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(decodeWholeBundle)->Unit(benchmark::kMillisecond);

void cachedEnemySprite(benchmark::State& state) {
    SpriteBench bench;
    KelvarinEnemies enemies(bench.mem, bench.root.path());
    constexpr std::uint32_t kEnemy = 0x300000;
    fixtures::showEnemyFrame(bench.mem, kEnemy, kTable, 3, bench.groups[3], 5);
    original::EnemyRecord(bench.mem, kEnemy).setKind(11);
    enemies.enemySprite(kEnemy);  // decoded once
    for (auto _ : state) benchmark::DoNotOptimize(enemies.enemySprite(kEnemy).pixels.data());
    state.counters["lookups/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(cachedEnemySprite);

}  // namespace
