/*
 * Registers inputs for fuzz_coop_packet, each a script of read numbers joined to the packet those
 * reads run over. Three packets are written by the real codec and paired with scripts that follow
 * the writes step by step; the other two are made so that the reads do not fit the bytes.
 */
#include <string>

#include "../split_input.h"
#include "audio/kelvarin_audio.h"
#include "coop/codec/coop_packet.h"
#include "seed_registry.h"
#include "world/lighting/light_record.h"

namespace morvath::fuzz {
namespace {

// Scripts name reads by their number (fuzz_coop_packet.cpp): 0..8 values, 9 text, 10 wide text,
// 11..17 arrays, 18 the end check.
const SeedRegistration seeds("fuzz_coop_packet", [] {
    using coop::CoopPacket;
    // The explicit types matter: valueScript reads these nine values back by type in this order,
    // so a changed width or a swapped line would put every later read out of step.
    CoopPacket values;
    coop::writeCoop(values, std::uint8_t{7});
    coop::writeCoop(values, std::uint16_t{0x1234});
    coop::writeCoop(values, std::int16_t{-5});
    coop::writeCoop(values, std::uint32_t{4095});
    coop::writeCoop(values, std::int32_t{-910});
    coop::writeCoop(values, std::uint64_t{0x14650fb0739d0383});
    coop::writeCoop(values, std::int64_t{-1});
    coop::writeCoop(values, 0.5f);
    coop::writeCoop(values, 0.25);

    CoopPacket texts;
    coop::writeCoopText(texts, "L111LEV");
    coop::writeCoopWideText(texts, L"Respawned beside teammate");
    coop::writeCoopText(texts, std::string(4096, 'x'));

    // Five arrays for the five array numbers in arrayScript, in the same order. Adding or moving
    // one means changing the script too.
    CoopPacket arrays;
    const std::vector<std::uint8_t> flags{1, 0, 1, 1};
    coop::writeCoopArray(arrays, std::span<const std::uint8_t>(flags));
    const std::vector<std::uint32_t> frames{3, 1, 4};
    coop::writeCoopArray(arrays, std::span<const std::uint32_t>(frames));
    LightRecord light;
    light.colours[0] = {200, 100, 50};
    light.type = 1;
    const std::vector<LightRecord> lights{light, light};
    coop::writeCoopArray(arrays, std::span<const LightRecord>(lights));
    const std::vector<std::uint16_t> message{'M', 'e', 'd', 'i'};
    coop::writeCoopArray(arrays, std::span<const std::uint16_t>(message));
    const std::vector<KelvarinAudio::ReplayCue> cues{{KelvarinAudio::ReplayCue::kPositioned, 4, 100.0f, -20.0f}};
    coop::writeCoopArray(arrays, std::span<const KelvarinAudio::ReplayCue>(cues));

    const fixtures::Bytes valueScript{0, 1, 2, 3, 4, 5, 6, 7, 8, 18};
    const fixtures::Bytes textScript{9, 10, 9, 18};
    const fixtures::Bytes arrayScript{12, 14, 15, 16, 17, 18};
    // The leading 4097 is one more than the length of the longest text above, and just eight bytes
    // follow it.
    const fixtures::Bytes tooLong = fixtures::ByteWriter().u32(4097).zeros(8).take();
    // In the last seed the script asks for three u32 values, 12 bytes, from a packet of 7: the
    // first read fits and the second finds 3 bytes.
    return std::vector<fixtures::Bytes>{
        joinInput(valueScript, values),
        joinInput(textScript, texts),
        joinInput(arrayScript, arrays),
        joinInput(fixtures::Bytes{9, 11, 13, 5, 18}, tooLong),
        joinInput(fixtures::Bytes{3, 3, 3}, fixtures::Bytes{1, 2, 3, 4, 5, 6, 7}),
    };
});

}  // namespace
}  // namespace morvath::fuzz
