// Arbitrary bytes as an Extermination continue file and as a Marrowfen slot file: a level that
// reads lies in the file's range and reads back the same from the line written for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modes/extermination/extermination_saves.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::uint32_t level = morvath::parseExterminationSave(text); level != 0) {
        if (level < 2 || level > 4) __builtin_trap();
        if (morvath::parseExterminationSave(morvath::exterminationSaveText(level)) != level) __builtin_trap();
        if (morvath::parseMarrowfenSlot(text) != 0) __builtin_trap();  // the tokens differ
    }
    if (const std::uint32_t level = morvath::parseMarrowfenSlot(text); level != 0) {
        if (level > 4) __builtin_trap();
        if (morvath::parseMarrowfenSlot(morvath::marrowfenSlotText(level)) != level) __builtin_trap();
    }
    return 0;
}
