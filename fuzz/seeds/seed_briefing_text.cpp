/*
 * Registers two mission texts for fuzz_briefing_text: a built one, and a handwritten one with a
 * complete UTF-8 letter and a sequence cut short.
 */
#include <string>

#include "fixtures/mission_text_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_briefing_text", [] {
    auto bytes = [](const std::string& s) { return fixtures::Bytes(s.begin(), s.end()); };
    return std::vector<fixtures::Bytes>{
        bytes(fixtures::MissionTextBuilder().missionCount(3).build()),
        bytes("1.1.1 Caf\xC3\xA9\n*\n&0A&1\n#\n\xE2\x82\n"),
    };
});
}  // namespace
}  // namespace morvath::fuzz
