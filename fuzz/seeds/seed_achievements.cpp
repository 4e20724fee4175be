/*
 * Registers texts for fuzz_achievements: plain number lines, lines of several fields, numbers with
 * letters or signs attached, and 4294967297, which exceeds 32 bits.
 */
#include <string>

#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

const SeedRegistration seeds("fuzz_achievements", [] {
    return std::vector<fixtures::Bytes>{
        text("1\n8\n30\n52\n"),
        text("5 0 102 5 word\n7\n"),
        text("12abc 13\r\n4294967297\n+4 -5\n101"),
        text(""),
    };
});

}  // namespace
}  // namespace morvath::fuzz
