/*
 * Seeds the progress save parser with two saves from the game's writer, then with damaged and
 * retyped ones.
 */
#include <string>

#include "modes/progress_save.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

const SeedRegistration seeds("fuzz_progress_save", [] {
    ProgressSave save;
    save.mission = "211";
    save.difficulty = 2;
    save.weapon = 4;
    // With the 50 loot bytes the largest value is 49 * 5 = 245, so none wraps.
    for (std::size_t i = 0; i < save.loot.size(); ++i) save.loot[i] = static_cast<std::uint8_t>(i * 5);
    ProgressSave stay;
    stay.mission = "333";
    stay.stay = 1;
    const std::string valid = progressSaveText(save);
    // The rfind starts three characters from the end to skip any trailing space and newline, and
    // so finds the space before the last number. The last seed keeps the valid loot line under a
    // tabbed header.
    return std::vector<fixtures::Bytes>{
        text(valid),
        text(progressSaveText(stay)),
        text(valid.substr(0, valid.rfind(' ', valid.size() - 3))),  // 49 loot bytes
        text("MORVATH_NATIVE_PROGRESS 1 21a 3 5 2\n256 -1 +4\n"),
        text("MORVATH_NATIVE_PROGRESS\t2\t111\t0\t0\t0 " + std::string(valid.substr(valid.find('\n') + 1)) + "tail"),
    };
});

}  // namespace
}  // namespace morvath::fuzz
