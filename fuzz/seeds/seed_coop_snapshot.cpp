#include "../split_input.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_coop_snapshot", [] {
    return std::vector<fixtures::Bytes>{
        joinInput(fixtures::Bytes{3, 1, 0, 1}, fixtures::Bytes{}),
        joinInput(fixtures::Bytes{3, 1, 2, 0}, fixtures::Bytes{}),
        joinInput(fixtures::Bytes{12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, fixtures::Bytes{}),
        joinInput(fixtures::Bytes{0}, fixtures::Bytes{}),
    };
});
}  // namespace
}  // namespace morvath::fuzz
