// Arbitrary bytes as the disc's mission language file: the block of level 111, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "world/mission/briefing_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto block = morvath::parseBriefingBlock(in, "111");
    if (block.plainText.size() > block.markedText.size()) __builtin_trap();
    return 0;
}
