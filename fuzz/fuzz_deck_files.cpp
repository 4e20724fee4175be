// Arbitrary bytes as the files of an Extermination level folder: the first input read as
// objectives.txt, props.txt and stitch.txt, the second as parts.bin, all checked against a deck
// whose size the second input's first byte chooses. Every record that passes lies inside the grid
// in a list of its kind; a load error is only ever one of the readers' texts.
#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "modes/extermination/deck_files.h"
#include "split_input.h"

namespace {

void expectLoadError(const std::runtime_error& e) {
    static const std::set<std::string> texts = {
        morvath::kMissionDataMissing, morvath::kObjectiveOutsideMap, morvath::kInvalidTagLocation,
        morvath::kInvalidPanelLink,   morvath::kContainerMissing,    morvath::kInvalidElevator,
        morvath::kDeckPartsMismatch};
    if (texts.count(e.what()) == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvath;
    const auto [textBytes, partBytes] = fuzz::splitInput(data, size);
    const std::string_view text(reinterpret_cast<const char*>(textBytes.data()), textBytes.size());

    DeckMap map;
    map.width = partBytes.empty() ? 16 : 3 + partBytes[0] % 125;
    map.height = partBytes.size() < 2 ? 16 : 3 + partBytes[1] % 125;
    map.doorCodes = {3, 0};
    map.holdsTag = [](std::uint32_t cell) { return cell % 5 == 0; };
    const std::uint32_t cells = map.width * map.height;

    try {
        const DeckObjectives objectives = parseObjectives(text);
        if (objectives.title.size() > kDeckTitleLimit || objectives.title.find('\n') != std::string::npos) __builtin_trap();
        for (std::size_t i = 0; i < 4; i += 2) {
            const std::int32_t cell = headerCell(objectives.header[i], objectives.header[i + 1], map);
            if (cell >= static_cast<std::int32_t>(cells)) __builtin_trap();
        }
        const DeckRecords records = sortDeckRecords(objectives.records, map);
        for (const ExterminationTag& tag : records.tags) {
            const bool tagKind = tag.kind <= 2 || (tag.kind >= 9 && tag.kind <= 11);
            if (tag.cellIndex >= cells || !tagKind || tag.direction > 4) __builtin_trap();
        }
        for (const ExterminationProp& marker : records.markers) {
            if (marker.cellIndex >= cells || marker.kind < 4 || marker.kind > 6) __builtin_trap();
        }
        for (const AccessPanel& panel : records.panels) {
            if (panel.cellIndex >= cells || panel.door != 0) __builtin_trap();
        }
    } catch (const std::runtime_error& e) {
        expectLoadError(e);
    }

    (void)parsePropMetrics(text);
    const DeckStitch stitch = parseStitch(text);
    for (const auto& line : {stitch.exit, stitch.arrival}) {
        if (line && line->name.find('\n') != std::string::npos) __builtin_trap();
    }
    if (stitch.exit && stitch.exit->x < map.width && stitch.exit->y < map.height) {
        const std::vector<std::uint8_t> parts(partBytes.begin(), partBytes.end());
        try {
            checkDeckParts(parts, map, stitch.exit->y * map.width + stitch.exit->x);
            if (parts.size() != cells) __builtin_trap();
        } catch (const std::runtime_error& e) {
            expectLoadError(e);
        }
    }
    return 0;
}
