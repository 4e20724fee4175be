// Two texts (split_input.h: the music table, then the sound-bank table) as the importer's
// GameData/PS1/level_music.txt and level_sfx.txt: a track 2..99 or -1, a listed bank that exists
// or "", and no error but the refusal of a bank path that leaves GameData/PS1/CD.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "memory_folder.h"
#include "split_input.h"
#include "world/assets/level_tables.h"

namespace {

namespace fs = std::filesystem;

// The installation root the tables lie under, in memory; one per fuzz process.
struct Root {
    morvath::fuzz::MemoryFolder folder{"morvath-fuzz-level-tables"};
    const fs::path& path = folder.path();
    Root() {
        fs::create_directories(path / "GameData" / "PS1" / "CD" / "SECT11");
        std::ofstream(path / "GameData" / "PS1" / "CD" / "SECT11" / "L111SFX.BIN") << 'x';
    }
};

void writeFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The first word of a table, so that the fuzzer's own level names can match.
std::string firstWord(std::span<const std::uint8_t> text) {
    std::string word;
    for (const std::uint8_t c : text) {
        if (std::string_view(" \t\n\v\f\r").find(static_cast<char>(c)) != std::string_view::npos) {
            if (!word.empty()) break;
            continue;
        }
        word.push_back(static_cast<char>(c));
    }
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Root root;
    const auto [music, sfx] = morvath::fuzz::splitInput(data, size);
    writeFile(root.path / "GameData" / "PS1" / "level_music.txt", music);
    writeFile(root.path / "GameData" / "PS1" / "level_sfx.txt", sfx);
    for (const std::string& level : {std::string("111"), firstWord(music), firstWord(sfx)}) {
        const int track = morvath::levelMusicTrack(root.path, level);
        if (track != -1 && (track < 2 || track > 99)) __builtin_trap();
        // The table never throws; a bank it names exists inside the disc folder.
        const std::string bank = morvath::levelSoundBankPath(root.path, level);
        if (!bank.empty()) {
            const fs::path relative = fs::path(bank).lexically_normal();
            if (relative.is_absolute() || *relative.begin() == "..") __builtin_trap();
            if (!fs::exists(root.path / "GameData" / "PS1" / "CD" / bank)) __builtin_trap();
        }
    }
    return 0;
}
