// A co-op packet read field by field (split_input.h: a script of reads, one byte each, then the
// packet). Every read either refuses with one of the packet's errors, leaving the position where
// it was, or consumes bytes that the matching writer writes back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "audio/kelvarin_audio.h"
#include "coop/codec/coop_packet.h"
#include "split_input.h"
#include "world/level/kelvarin_logic.h"
#include "world/level/level_objects.h"
#include "world/lighting/light_record.h"

namespace {

using namespace morvath;
using namespace morvath::coop;

bool knownError(const std::runtime_error& e) {
    for (const std::string_view text : {"Truncated co-op packet", "Invalid co-op text", "Invalid co-op collection",
                                        "Unexpected co-op packet data"}) {
        if (text == e.what()) return true;
    }
    return false;
}

template <CoopElement T>
void value(CoopPacketReader& reader, CoopPacket& back) {
    writeCoop(back, reader.read<T>());
}

// The array maxima of the host snapshot and the replay step frames, and one the input picks.
template <CoopElement T>
void array(CoopPacketReader& reader, CoopPacket& back, std::uint32_t maximum) {
    const std::vector<T> elements = readCoopArray<T>(reader, maximum);
    if (elements.size() > maximum) __builtin_trap();
    writeCoopArray(back, std::span<const T>(elements));
}

void run(std::uint8_t op, CoopPacketReader& reader, CoopPacket& back) {
    switch (op % 19) {
    case 0: return value<std::uint8_t>(reader, back);
    case 1: return value<std::uint16_t>(reader, back);
    case 2: return value<std::int16_t>(reader, back);
    case 3: return value<std::uint32_t>(reader, back);
    case 4: return value<std::int32_t>(reader, back);
    case 5: return value<std::uint64_t>(reader, back);
    case 6: return value<std::int64_t>(reader, back);
    case 7: return value<float>(reader, back);
    case 8: return value<double>(reader, back);
    case 9: return writeCoopText(back, readCoopText(reader));
    case 10: return writeCoopWideText(back, readCoopWideText(reader));
    case 11: return array<LiftRecord>(reader, back, 512);
    case 12: return array<std::uint8_t>(reader, back, 65536);
    case 13: return array<ExplosionRecord>(reader, back, 512);
    case 14: return array<std::uint32_t>(reader, back, 65536);
    case 15: return array<LightRecord>(reader, back, 256);
    case 16: return array<std::uint16_t>(reader, back, op < 128 ? 4096 : 128);
    case 17: return array<KelvarinAudio::ReplayCue>(reader, back, 256);
    default: return reader.requireEnd();
    }
}

// A light record's unused colour bytes are written as zero.
bool sameLights(std::span<const std::uint8_t> read, std::span<const std::uint8_t> written) {
    CoopPacketReader a(read), b(written);
    return readCoopArray<LightRecord>(a, 256) == readCoopArray<LightRecord>(b, 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [script, packet] = fuzz::splitInput(data, size);
    CoopPacketReader reader(packet);
    // Long scripts only repeat what short ones do, slowly.
    for (const std::uint8_t op : script.first(std::min<std::size_t>(script.size(), 64))) {
        const std::uint64_t before = reader.position();
        CoopPacket back;
        try {
            run(op, reader, back);
        } catch (const std::runtime_error& e) {
            if (!knownError(e) || reader.position() != before) __builtin_trap();
            continue;
        }
        const auto consumed = packet.subspan(before, reader.position() - before);
        const bool same = op % 19 == 15 ? sameLights(consumed, back)
                                        : std::equal(back.begin(), back.end(), consumed.begin(), consumed.end());
        if (!same) __builtin_trap();
    }
    return 0;
}
