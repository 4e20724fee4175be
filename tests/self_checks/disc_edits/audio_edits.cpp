// Disc edits for the audio checks.

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "disc_edit.h"
#include "fixtures/sound_installation.h"

namespace morvath::self_checks {
namespace {

// The permanent sound bank written again with the entry <entry> empty (pitch 0), so that its
// sound slot holds nothing after a level load.
void emptyPermanentSound(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (arguments.size() != 1) throw std::invalid_argument("one entry number, 0..40");
    const auto entry = static_cast<std::uint32_t>(std::stoul(arguments[0]));
    if (entry > 40) throw std::invalid_argument("one entry number, 0..40");
    const auto bytes = fixtures::taggedBank(41, fixtures::kPermanentBankTag, {entry});
    const auto path = root / "GameData" / "PS1" / "CD" / "SFX" / "PERMSFX.BIN";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
const DiscEditRegistration kEmptyPermanentSound{{"empty-permanent-sound", "<entry>", emptyPermanentSound}};

}  // namespace
}  // namespace morvath::self_checks
