/*
 * Bulk reads, writes and fills on an image view. Each clamps its run to the buffer through
 * bytesInside, handles that part, and throws std::out_of_range only afterwards, so a run that
 * straddles the end has already taken effect up to it.
 */
#include "original/image/player_control_memory.h"

#include <algorithm>
#include <stdexcept>

namespace morvath::original {

void throwOutsideMappedImage() {
    throw std::out_of_range("Mapped game data address outside buffer");
}

namespace {
// How many of `count` bytes from `offset` lie inside the buffer.
std::uint64_t bytesInside(const PlayerControlMemory& mem, std::uint32_t offset, std::uint64_t count) {
    // This test must come first: past the end, the unsigned subtraction below would wrap to a huge
    // count.
    if (offset >= mem.size) return 0;
    return std::min<std::uint64_t>(count, mem.size - offset);
}
}  // namespace

void PlayerControlMemory::readBytes(std::uint32_t offset, std::span<std::uint8_t> out) const {
    const auto inside = bytesInside(*this, offset, out.size());
    if (inside > 0) std::copy_n(data + offset, inside, out.begin());  // no pointer past the buffer
    if (inside < out.size()) throwOutsideMappedImage();
}

void PlayerControlMemory::writeBytes(std::uint32_t offset, std::span<const std::uint8_t> bytes) const {
    const auto inside = bytesInside(*this, offset, bytes.size());
    // Only bytes that will change are reported, and one call adds at most one to the write count,
    // however long the run.
    watch(offset, inside);
    if (inside > 0) std::copy_n(bytes.begin(), inside, data + offset);
    if (inside < bytes.size()) throwOutsideMappedImage();
}

void PlayerControlMemory::fill(std::uint32_t offset, std::uint32_t count, std::uint8_t value) const {
    const auto inside = bytesInside(*this, offset, count);
    watch(offset, inside);
    if (inside > 0) std::fill_n(data + offset, inside, value);
    if (inside < count) throwOutsideMappedImage();
}

}  // namespace morvath::original
