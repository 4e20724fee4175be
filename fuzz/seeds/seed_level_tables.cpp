/*
 * Seeds pairs of text tables, music first and sound effects second, joined into one input.
 */
#include <string_view>

#include "../split_input.h"
#include "fixtures/level_tables.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
fixtures::Bytes tables(std::string_view music, std::string_view sfx) {
    const fixtures::Bytes m(music.begin(), music.end());
    const fixtures::Bytes s(sfx.begin(), sfx.end());
    return joinInput(m, s);
}

const SeedRegistration seeds("fuzz_level_tables", [] {
    // The music table lists 111 twice with different values and gives 113 a value that isn't a
    // number.
    const std::string music = fixtures::levelTableText({{"111", "1"}, {"112", "12"}, {"111", "10"}, {"113", "x"}});
    const std::string sfx = fixtures::levelTableText({{"112", "SECT11/MISSING.BIN"}, {"111", "SECT11/L111SFX.BIN"}});
    // The second pair has a path that climbs out with "../"; the third has an empty music table
    // and a path that starts with a slash.
    return std::vector<fixtures::Bytes>{
        tables(music, sfx),
        tables("111 100\n111 99\n", "111 ../secret.bin\n"),
        tables("", "111 /SECT11/L111SFX.BIN\n"),
    };
});
}  // namespace
}  // namespace morvath::fuzz
