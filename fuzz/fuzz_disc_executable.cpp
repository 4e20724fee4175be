// Arbitrary bytes as a disc executable and a mission list (split as split_input.h says): a built
// image, or the loader's std::runtime_error, or the accessors' std::out_of_range.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "original/image/disc_executable.h"
#include "split_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static morvath::original::MappedGameData image;
    const auto [executable, missionText] = morvath::fuzz::splitInput(data, size);
    try {
        morvath::original::loadDiscExecutable(image.view(), executable);
        std::istringstream text(std::string(missionText.begin(), missionText.end()));
        morvath::original::readMissionList(image.view(), text);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
