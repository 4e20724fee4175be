/*
 * Builds frames for the channel and cuts the incoming byte stream back into them. The reader
 * queues whatever arrives, and next() hands out one frame per call, so it is called until it
 * returns needMore. A bad header stops the reader until clear().
 */
#include "transport/channel_frame.h"

#include <algorithm>

#include "core/little_endian.h"

namespace morvath::transport {

std::array<std::uint8_t, kChannelHeaderSize> channelFrameHeader(std::uint32_t kind, std::uint32_t length) {
    std::array<std::uint8_t, kChannelHeaderSize> header {};
    std::copy(kChannelMagic.begin(), kChannelMagic.end(), header.begin());
    // Shifting fixes the byte order whatever the machine: a length of 300 is written as 44, 1, 0,
    // 0.
    for (int i = 0; i < 4; ++i) {
        header[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(kind >> (8 * i));
        header[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    return header;
}

void appendChannelFrame(std::vector<std::uint8_t>& out, std::uint32_t kind, std::span<const std::uint8_t> payload) {
    const auto header = channelFrameHeader(kind, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), payload.begin(), payload.end());
}

void ChannelFrameReader::append(std::span<const std::uint8_t> bytes) { bytes_.append(bytes); }

ChannelFrameReader::Step ChannelFrameReader::next(ChannelFrame& frame) {
    if (invalid_) return Step::invalid;
    const std::size_t waiting = buffered();
    if (waiting >= kChannelHeaderSize) {
        const std::uint8_t* header = bytes_.data();
        const std::uint32_t kind = le::u32(header + 4);
        const std::uint32_t length = le::u32(header + 8);
        if (!std::equal(kChannelMagic.begin(), kChannelMagic.end(), header) || length > kMaxChannelPayload ||
            !acceptsKind_(kind)) {
            // The bad header is not consumed, so pendingHeader() can still report it.
            invalid_ = true;
            return Step::invalid;
        }
        // Subtracting the header from what waits, known to be at least 12, avoids a sum that could
        // overflow.
        if (waiting - kChannelHeaderSize >= length) {
            frame.kind = kind;
            // The payload points into the queue. Consuming only moves the queue's start, so the
            // bytes stay in place until a later append moves or reallocates them.
            frame.payload = std::span<const std::uint8_t>(header + kChannelHeaderSize, length);
            bytes_.consume(kChannelHeaderSize + length);
            return Step::frame;
        }
    }
    return Step::needMore;
}

std::array<std::uint32_t, 3> ChannelFrameReader::pendingHeader() const {
    if (buffered() < kChannelHeaderSize) return {0, 0, 0};
    const std::uint8_t* header = bytes_.data();
    return {le::u32(header), le::u32(header + 4), le::u32(header + 8)};
}

void ChannelFrameReader::clear() {
    bytes_.clear();
    invalid_ = false;
}

}  // namespace morvath::transport
