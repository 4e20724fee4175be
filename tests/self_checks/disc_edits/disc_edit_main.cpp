// self_check_disc_edit <installation> <kind> [<argument>...]: one change to a copy of the fixture
// disc (disc_edit.h); exit code 0 when it was made, 2 with the usage on a wrong call, 1 when it
// failed.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "disc_edit.h"

namespace morvath::self_checks {

std::vector<DiscEdit>& discEdits() {
    static std::vector<DiscEdit> edits;
    return edits;
}

std::filesystem::path installedLevelPath(const std::filesystem::path& root, const std::string& code) {
    return root / "GameData" / "PS1" / "CD" / ("SECT" + code.substr(0, 2)) / ("L" + code + "LEV.MAP");
}

}  // namespace morvath::self_checks

int main(int argc, char** argv) {
    using namespace morvath::self_checks;
    const std::vector<std::string> arguments(argv + std::min(argc, 3), argv + argc);
    for (const DiscEdit& edit : discEdits()) {
        if (argc < 3 || edit.kind != argv[2]) continue;
        try {
            edit.apply(argv[1], arguments);
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.what());
            return 1;
        }
    }
    std::fprintf(stderr, "usage: %s <installation> <kind> [<argument>...], the kinds:\n", argv[0]);
    for (const DiscEdit& edit : discEdits()) {
        std::fprintf(stderr, "  %.*s %.*s\n", static_cast<int>(edit.kind.size()), edit.kind.data(),
                     static_cast<int>(edit.usage.size()), edit.usage.data());
    }
    return 2;
}
