/*
 * Seeds the peer reader in two modes, chosen by the first byte: 0 for raw bytes as they would
 * arrive, 1 for a list of records. The second byte is the piece value.
 */
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// Odd mode: records as u32 kind, u16 length, payload.
fixtures::Bytes records(std::uint8_t piece, std::initializer_list<std::pair<std::uint32_t, fixtures::Bytes>> list) {
    fixtures::Bytes out {1, piece};
    for (const auto& [kind, payload] : list) {
        // Both fields go low byte first, and the length has just 16 bits, so a payload must stay
        // under 65536 bytes.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(kind >> (8 * i)));
        out.push_back(static_cast<std::uint8_t>(payload.size()));
        out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

const SeedRegistration seeds("fuzz_transport_peer_reader", [] {
    fixtures::Bytes hello {0, 255, 'M', 'C', 'T', '1'};
    // Keeps the six bytes above and pads with 9 to 70: two selector bytes, then 36 + 32.
    hello.resize(2 + 36 + 32, 9);
    // After the two selectors, 40 0 0 0 is a little-endian length, and the resize adds that many
    // bytes.
    fixtures::Bytes rawRecord {0, 7, 40, 0, 0, 0};
    rawRecord.resize(6 + 40, 3);
    return std::vector<fixtures::Bytes> {
        hello,
        rawRecord,
        records(0, {{3, fixtures::Bytes(100, 5)}, {5, {}}, {6, {}}}),
        records(17, {{1, fixtures::Bytes(16, 1)}, {102, fixtures::Bytes(9, 'c')}, {2, fixtures::Bytes(24, 2)}}),
    };
});

}  // namespace
}  // namespace morvath::fuzz
