#pragma once
// A connected, non-blocking byte stream: the co-op channel between the game and its transport
// program, and the transport's TCP connection to the teammate. No call ever waits.

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvath::plat {

enum class StreamStatus {
    ok,          // `bytes` moved (0 only for an empty request)
    wouldBlock,  // nothing can move now; try on a later pass
    closed,      // the other end closed the stream (end of data, or a write to a closed peer)
    failed,      // any other error
};

struct StreamResult {
    StreamStatus status = StreamStatus::ok;
    std::size_t bytes = 0;
};

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Writes up to data.size() bytes.
    virtual StreamResult send(std::span<const std::uint8_t> data) = 0;
    // Reads up to into.size() bytes.
    virtual StreamResult receive(std::span<std::uint8_t> into) = 0;
    // The descriptor a readiness wait watches; -1 for streams that have none (fakes).
    virtual int readinessHandle() const { return -1; }
};

}  // namespace morvath::plat
