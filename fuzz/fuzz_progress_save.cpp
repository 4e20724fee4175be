// Arbitrary bytes as a campaign slot file: a save that reads is inside every range and reads back
// the same after it is written again; one that does not read carries nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modes/progress_save.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const morvath::ProgressSave save = morvath::parseProgressSave({reinterpret_cast<const char*>(data), size});
    if (!save.valid) {
        if (!(save == morvath::ProgressSave{})) __builtin_trap();
        return 0;
    }
    if (save.mission.size() != 3 || save.difficulty > 2 || save.weapon > 4 || save.stay > 1) __builtin_trap();
    for (const char c : save.mission) {
        if (c < '0' || c > '9') __builtin_trap();
    }
    if (!(morvath::parseProgressSave(morvath::progressSaveText(save)) == save)) __builtin_trap();
    return 0;
}
