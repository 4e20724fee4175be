#include "original/runtime/random_state.h"

namespace morvath::original {

std::uint32_t nextRandom(PlayerControlMemory mem) {
    const RandomState state(mem);
    const std::uint32_t w1 = state.word(1);
    const std::uint32_t w4 = state.word(4);
    const std::uint32_t w5 = state.word(5);
    const std::uint32_t sum = w1 + w4;
    const std::uint32_t carry = sum < w1 ? 1u : 0u;
    const std::uint32_t v = sum + carry + w5 + 1u;
    // The console copies w(i) into w(i+1) upwards after storing w0, so every word ends as v.
    for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) state.setWord(i, v);
    return v;
}

PlayerControlResult nextRandomNative(const HookCall& call) { return nextRandom(call.mem); }

}  // namespace morvath::original
