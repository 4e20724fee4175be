/*
 * Packs texts into co-op packets as a byte count and the bytes, and reads them back. The wide
 * versions convert one character to one byte and go through the narrow ones, so both share one
 * layout and the same limits.
 */
#include "coop/codec/coop_packet.h"

#include "scene/replay_file.h"
#include "transport/channel_frame.h"

namespace morvath::coop {

// A replay frame and a frame on the channel to the transport each carry one packet.
static_assert(kCoopPacketLimit == ReplayFile::kFrameLimit);
static_assert(kCoopPacketLimit == transport::kMaxChannelPayload);

void writeCoopText(CoopPacket& packet, std::string_view text) {
    if (text.size() > kCoopTextLimit) throw std::runtime_error("Co-op text too long");
    writeCoop(packet, static_cast<std::uint32_t>(text.size()));
    // The size already includes the four count bytes here, so count and text together must fit.
    if (packet.size() + text.size() > kCoopPacketLimit) throw std::runtime_error("Co-op packet too large");
    packet.insert(packet.end(), text.begin(), text.end());
}

void writeCoopWideText(CoopPacket& packet, std::wstring_view text) {
    if (text.size() > kCoopTextLimit) throw std::runtime_error("Co-op text too long");
    std::string narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    writeCoopText(packet, narrow);
}

std::string readCoopText(CoopPacketReader& reader) {
    // Reads go through a copy, and the caller's reader moves only once both count and bytes were
    // good.
    CoopPacketReader ahead = reader;
    const auto length = ahead.read<std::uint32_t>();
    if (length > kCoopTextLimit) throw std::runtime_error("Invalid co-op text");
    const auto bytes = ahead.take(length);
    reader = ahead;
    return {bytes.begin(), bytes.end()};
}

std::wstring readCoopWideText(CoopPacketReader& reader) {
    const std::string narrow = readCoopText(reader);
    std::wstring wide(narrow.size(), L'\0');
    // Going through uint8_t prevents sign extension: byte 0xE9 becomes character 233, also where
    // char is signed.
    for (std::size_t i = 0; i < narrow.size(); ++i) wide[i] = static_cast<wchar_t>(static_cast<std::uint8_t>(narrow[i]));
    return wide;
}

}  // namespace morvath::coop
