// The build fingerprint both co-op players compare in their hello: the content hash continued
// over the game program's own file, the disc executable, every installed level file in list order
// and each Survival arena's level.txt and map, as one byte stream (names and sizes are not
// hashed). Snapshots carry the host's image as byte deltas, so both sides must run the same
// program on the same data. It tells installations apart; it proves nothing to anyone who means
// to forge it.
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "modes/level_pack.h"
#include "scene/content_hash.h"
#include "scene/survival_arenas.h"

namespace morvath::coop {

namespace {

constexpr std::size_t kBlockSize = 65536;
constexpr const char* kDiscFolder = "GameData/PS1/CD";
constexpr const char* kDiscExecutable = "GameData/PS1/CD/QRZT_408.15";

[[noreturn]] void unreadable() { throw std::runtime_error("Co-op build/data check could not read installed file"); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::uint64_t hashInstalledFile(std::uint64_t hash, const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) unreadable();
    // A folder opens but does not read; a read error is no end of file.
    auto block = std::make_unique<std::array<std::uint8_t, kBlockSize>>();
    for (;;) {
        const std::size_t got = std::fread(block->data(), 1, block->size(), file.get());
        hash = contentHash64(std::span(block->data(), got), hash);
        if (got < block->size()) break;
    }
    if (std::ferror(file.get())) unreadable();
    return hash;
}

std::uint64_t KelvarinCoopRuntime::buildFingerprint() {
    if (fingerprint != 0) return fingerprint;
    const std::filesystem::path& root = scene->root;

    std::uint64_t hash = kContentHashBasis;
    hash = hashInstalledFile(hash, programFile);
    hash = hashInstalledFile(hash, root / kDiscExecutable);
    // The Scene lists the installed levels at its first load; before that the same search gives
    // the same list, so no level is ever left out of the hash.
    const std::vector<std::filesystem::path> levels =
        scene->installedLevels.empty() ? findLevelFiles(root / kDiscFolder) : scene->installedLevels;
    for (const std::filesystem::path& level : levels) hash = hashInstalledFile(hash, level);
    for (const SurvivalArenaInfo& arena : kSurvivalArenas) {
        const std::filesystem::path folder = root / "GameData" / arena.folder;
        LevelPack pack;
        if (!loadLevelPack(folder, pack)) throw std::runtime_error("Co-op Survival arena is missing");
        hash = hashInstalledFile(hash, folder / kLevelPackFile);
        hash = hashInstalledFile(hash, pack.mapPath);
    }
    fingerprint = hash;
    return fingerprint;
}

}  // namespace morvath::coop
