#pragma once
// Key material: fixed-size bytes that are wiped when they go away, and are never printed.

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvath::transport {

// Starts libsodium; false when it cannot run on this machine. Safe to call repeatedly.
bool initialiseCrypto();

// Overwrites memory in a way the compiler may not drop.
void wipe(void* data, std::size_t size);

template <std::size_t N>
struct Secret {
    std::array<std::uint8_t, N> bytes {};
    Secret() = default;
    Secret(const Secret&) = default;
    Secret& operator=(const Secret&) = default;
    ~Secret() { wipe(bytes.data(), N); }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return N; }
};

}  // namespace morvath::transport
