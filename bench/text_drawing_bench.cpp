// Drawing text onto the 2D canvas: a mission briefing word-wrapped over a 1080p frame.
#include <benchmark/benchmark.h>

#include <string>

#include "fixtures/font_bundles.h"
#include "render/bitmap_font.h"

namespace {

using morvath::fixtures::FontBundleBuilder;

// About 2,000 characters of words of 2 to 9 letters, with a line feed now and then.
std::wstring briefing() {
    std::wstring text;
    unsigned state = 12345;
    while (text.size() < 2000) {
        state = state * 1103515245u + 12345u;
        const int length = 2 + static_cast<int>((state >> 16) % 8);
        for (int i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(L'a' + (state >> (i + 3)) % 26));
        text.push_back((state >> 24) % 23 == 0 ? L'\n' : L' ');
    }
    text.resize(2000);
    return text;
}

// The large font with 9 x 14 glyph boxes at the scale the HUD uses at 1080 lines.
void drawWrappedBriefing(benchmark::State& state) {
    morvath::BitmapFont font;
    font.loadFontBundleChunks(
        morvath::parseFormChunks(FontBundleBuilder::large().allGlyphs({9, 14}).build(), "bench"));
    morvath::Canvas canvas(1920, 1080);
    const std::wstring text = briefing();
    const double scale = 1080.0 / 700.0;
    for (auto _ : state) {
        font.drawWrapped(canvas, text, {60, 60, 1860, 1020}, scale, morvath::Rgb{0x33, 0xE6, 0x33}, false);
        benchmark::DoNotOptimize(canvas.pixel(60, 60));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(drawWrappedBriefing)->Unit(benchmark::kMicrosecond);

}  // namespace
