#pragma once
// Copies a text file through the privacy filter without allocating, so the crash handlers can
// use it too. The copy is written beside the target and renamed over it when complete, so a
// failed copy leaves the earlier one (or none), never half a file.

#include <span>

#include "platform/diagnostics/privacy_filter.h"

namespace morvath::plat {

// Reads `from` in pieces of `readBuffer`'s size, cut after the last line end of each piece so a
// name is not split, and scrubs each piece through `work1`/`work2` (each at least
// filter.maxScrubbedSize(readBuffer.size()) bytes, or the piece is cut). Returns true when
// `to` holds the whole scrubbed copy.
bool copyScrubbed(const char* from, const char* to, const char* partial, const PrivacyFilter& filter,
                  std::span<char> readBuffer, std::span<char> work1, std::span<char> work2) noexcept;

}  // namespace morvath::plat
