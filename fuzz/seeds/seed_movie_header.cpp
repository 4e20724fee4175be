/*
 * Seeds the movie header fuzzer with a default header, two with chosen fields, and the output of
 * the PCM writer instead of a header.
 */
#include "fixtures/movie_writer.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_movie_header", [] {
    return std::vector<fixtures::Bytes>{
        fixtures::movieHeaderBytes({}),
        fixtures::movieHeaderBytes({320, 224, 15, 1, 300, 1000}),
        fixtures::movieHeaderBytes({640, 480, 120000, 10000, 100000, 270000}),
        fixtures::moviePcmBytes(4),
    };
});
}  // namespace
}  // namespace morvath::fuzz
