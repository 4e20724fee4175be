/*
 * Seeds two sound banks: a regular one made from counts, and one with hand-made ADPCM blocks, one
 * of them carrying the end flag, two entries placed by number, and seven loose data bytes.
 */
#include "fixtures/sound_bank_writer.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_sound_bank", [] {
    using fixtures::AdpcmBlock;
    return std::vector<fixtures::Bytes>{
        fixtures::SoundBankWriter().sounds(3, 4096, 2).build(),
        fixtures::SoundBankWriter()
            .entry(2048, {AdpcmBlock::filled(7, 0, 1), AdpcmBlock::filled(-8, 13, 5, fixtures::kAdpcmEnd)})
            .entry(93, {AdpcmBlock::filled(3, 4, 4, 0x06)})
            .entryAt(0, 0)
            .entryAt(4096, 999)
            .data(fixtures::Bytes(7, 0x5A))
            .build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
