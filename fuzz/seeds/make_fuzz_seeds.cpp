// Writes the seed corpus of every fuzz program: make_fuzz_seeds <folder>.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
// The list lives inside the function, so it is built on the first call. SeedRegistration objects
// in other source files register before main, in no fixed order between files, and a
// namespace-level vector might not exist yet.
std::vector<std::pair<const char*, SeedMaker>>& registry() {
    static std::vector<std::pair<const char*, SeedMaker>> entries;
    return entries;
}
}  // namespace

SeedRegistration::SeedRegistration(const char* program, SeedMaker maker) { registry().emplace_back(program, maker); }

}  // namespace morvath::fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const auto& [program, maker] : morvath::fuzz::registry()) {
        const auto dir = folder / program;
        std::filesystem::create_directories(dir);
        // Numbering restarts at seed0 for each registration, so a second one for the same program
        // would overwrite the first one's files. A rerun replaces equal names but leaves surplus
        // older seeds in place.
        int index = 0;
        for (const auto& seed : maker()) {
            std::ofstream out(dir / ("seed" + std::to_string(index++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
            if (!out) {
                std::cerr << "cannot write seeds into " << dir << "\n";
                return 1;
            }
        }
    }
    return 0;
}
