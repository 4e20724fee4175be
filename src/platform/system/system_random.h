#pragma once
// Unpredictable bytes from the kernel, for names nobody may guess.

#include <cstdint>
#include <span>

namespace morvath::plat {

// Fills `into` from getrandom; false when the system cannot provide them.
bool fillSystemRandom(std::span<std::uint8_t> into);

}  // namespace morvath::plat
