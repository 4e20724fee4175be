#pragma once
// The console game's random generator: six 32-bit words of the image, advanced by
// kRoutineNextRandom. Every random decision of the simulation draws from it, so replays and co-op depend on
// it staying in the image and nowhere else.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// A view of the six state words w0..w5 at image 657840.
class RandomState {
public:
    static constexpr std::uint32_t kAddress = layout::kRandomState;
    static constexpr std::uint32_t kWordCount = 6;
    // The values every level load writes into w1, w4 and w5; w0, w2 and w3 keep what they hold
    // and do not influence the next result.
    static constexpr std::uint32_t kStartW1 = 1;
    static constexpr std::uint32_t kStartW4 = 0x12345678;
    static constexpr std::uint32_t kStartW5 = 0x31415926;

    explicit RandomState(PlayerControlMemory mem) : mem_(mem) {}

    std::uint32_t word(std::uint32_t i) const { return mem_.read32(kAddress + 4 * i); }
    void setWord(std::uint32_t i, std::uint32_t v) const { mem_.write32(kAddress + 4 * i, v); }

    // Writes the start values into w1, w4 and w5.
    void reset() const {
        setWord(1, kStartW1);
        setWord(4, kStartW4);
        setWord(5, kStartW5);
    }

private:
    PlayerControlMemory mem_;
};

// One step: v = w1 + w4 + (carry of that sum) + w5 + 1 (mod 2^32); all six words become v.
std::uint32_t nextRandom(PlayerControlMemory mem);

// kRoutineNextRandom as a native of a hook layer: answers the new random value.
PlayerControlResult nextRandomNative(const HookCall& call);

}  // namespace morvath::original
