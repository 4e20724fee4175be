/*
 * Seeds an empty model, a rectangle with a four-cornered face and a triangle, and a model with a
 * false count.
 */
#include "fixtures/obj_model_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_obj_model", [] {
    using fixtures::ObjModelBuilder;
    // 0x40000000 is declared with nothing added behind it; times 4 it reaches 2^32, which wraps to
    // 0 in 32 bits.
    return std::vector<fixtures::Bytes>{
        ObjModelBuilder().build(),
        ObjModelBuilder()
            .vertex(0, 0, 0)
            .vertex(512, 0, 0)
            .vertex(512, 960, 0)
            .vertex(0, 960, 0)
            .face({0, 1, 2, 3, 4, 5, 6})
            .face({0, 2, 3, -1, 1, 2, 3})
            .build(),
        ObjModelBuilder().declaredCounts(0x40000000u, 0).build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
