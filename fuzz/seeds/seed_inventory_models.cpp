/*
 * Packs models into form chunks: a box on its own, then two squares and a triangle next to a chunk
 * of three plain bytes.
 */
#include "fixtures/form_builder.h"
#include "fixtures/inventory_bundles.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_inventory_models", [] {
    using fixtures::FormBuilder;
    fixtures::ObjModelBuilder squares;
    fixtures::addFacingSquare(squares, 10, 0, 0, 11);
    fixtures::addFacingSquare(squares, 4, -6, 1);
    // The -1 stands in the fourth corner's place, so this face has three corners where a square
    // has four.
    const auto triangle =
        fixtures::ObjModelBuilder().vertex(0, 0, 0).vertex(9, 0, 3).vertex(0, 9, -3).face({0, 1, 2, -1, 0, 0, 0}).build();
    return std::vector<fixtures::Bytes>{
        FormBuilder().chunk("M000", fixtures::boxModel(20, 10, 14, 0).build()).build(),
        FormBuilder().chunk("M012", squares.build()).chunk("M7  ", triangle).chunk("TXT0", {1, 2, 3}).build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
