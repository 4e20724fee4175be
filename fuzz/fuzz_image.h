#pragma once
// The console image a fuzz program runs its inputs on: made once per run, and before each input
// back to the bytes it was made with, at the cost of the pages the previous input wrote (not a
// fresh 8 MiB image per input).

#include <cstdint>
#include <span>

#include "original/image/player_control_memory.h"
#include "platform/system/restorable_memory.h"

namespace morvath::fuzz {

class FuzzImage {
public:
    // A zero-filled image, as a fresh MappedGameData.
    FuzzImage() : memory_(original::kMappedImageSize) {}
    // An image that starts from these bytes (a generated level's image, say).
    explicit FuzzImage(std::span<const std::uint8_t> start) : memory_(start) {}

    // The image as it was made, for the next input.
    original::PlayerControlMemory fresh() {
        memory_.restore();
        const std::span<std::uint8_t> bytes = memory_.bytes();
        return {bytes.data(), bytes.size()};
    }

private:
    plat::RestorableMemory memory_;
};

}  // namespace morvath::fuzz
