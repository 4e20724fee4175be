/*
 * Seeds the form-chunk fuzzer with a form given no chunks, one given two, and one whose chunk
 * passes an extra false.
 */
#include "fixtures/form_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_form_chunks", [] {
    using fixtures::FormBuilder;
    return std::vector<fixtures::Bytes>{
        FormBuilder().build(),
        FormBuilder().chunk("MAP0", {1, 2, 3}).chunk("TEX0", {4, 5}).build(),
        FormBuilder().chunk("ODD1", {7}, false).build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
