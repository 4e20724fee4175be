// Drawing one inventory model into a 512 x 512 menu rectangle with the models' own rasteriser.
#include <benchmark/benchmark.h>

#include "fixtures/form_builder.h"
#include "fixtures/inventory_bundles.h"
#include "render/inventory_models.h"

namespace {

using namespace morvath;

// A textured box, turned a little so that three of its sides show.
void drawInventoryModel512(benchmark::State& state) {
    InventoryModels models;
    InventoryModels::parseBundle(
        parseFormChunks(fixtures::FormBuilder()
                            .chunk("M000", fixtures::boxModel(40, 24, 30, fixtures::InventoryTexture::kRedBlue).build())
                            .build(),
                        "bench"),
        models.pickupModels);
    models.pickupTextures.load(parseFormChunks(fixtures::inventoryTextureBundle(), "bench"), -1);
    Canvas canvas(640, 600);
    double angle = 0.6;
    for (auto _ : state) {
        models.draw(canvas, 0, false, 64, 44, 512, 512, angle);
        angle += 0.01;
        benchmark::DoNotOptimize(canvas.pixel(320, 300));
    }
    state.counters["pixels"] = 512.0 * 512.0;
}
BENCHMARK(drawInventoryModel512)->Unit(benchmark::kMicrosecond);

}  // namespace
