#pragma once
// A check's facts: the first that does not hold ends the command with its own sentence.

#include <stdexcept>

namespace morvath::checks {

inline void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

}  // namespace morvath::checks
