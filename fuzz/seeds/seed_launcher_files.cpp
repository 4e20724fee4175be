/*
 * Seeds two input shapes: single strings holding a number line and then text, and pairs of names
 * packed by joinInput.
 */
#include <string>

#include "../split_input.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_launcher_files", [] {
    auto bytes = [](const std::string& s) { return fixtures::Bytes(s.begin(), s.end()); };
    // The second seed ends in a lone 0xC3, a UTF-8 lead byte with no continuation. The _9 and _10
    // names sort one way as text and the other way as numbers.
    return std::vector<fixtures::Bytes>{
        bytes("42\r\nCopying the disc's files... 3 of 7"),
        bytes("-5\nCaf\xC3\xA9 \xC3"),
        joinInput(bytes("2024-05-01_10-00-00_9"), bytes("2024-05-01_10-00-00_10")),
        joinInput(bytes("2024-05-01_10-00-00"), bytes("notes")),
    };
});
}  // namespace
}  // namespace morvath::fuzz
