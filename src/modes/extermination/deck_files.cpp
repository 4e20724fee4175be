/*
 * Turns the text of a deck's files into plain structures and checks them against the few facts in
 * a DeckMap, without touching a level. Parsing and checking are separate steps: the parsers do not
 * care whether a number fits the deck, and headerCell, sortDeckRecords and checkDeckParts later
 * hold the values against the grid, doors and containers. Broken mission data ends in
 * std::runtime_error, while unreadable elevator lines and prop numbers come back empty.
 */
#include "modes/extermination/deck_files.h"

#include <stdexcept>

#include "modes/progress_fields.h"

namespace morvath {

namespace {

constexpr std::uint32_t kKindMask = 15;
constexpr std::uint32_t kExtraShift = 4;

// The line at the front of `text` without its LF and one CR before it; `text` keeps what follows.
std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A number at the front of `line` after blanks: a run of digits below 2^32. `line` keeps what
// follows the digits.
std::optional<std::uint32_t> takeNumber(std::string_view& line) {
    std::size_t at = 0;
    while (at < line.size() && isLineBlank(line[at])) ++at;
    // A 64-bit sum tested after each digit cannot overflow: 4294967295 passes, 4294967296 fails.
    // On failure `line` is left as it was.
    std::uint64_t value = 0;
    const std::size_t first = at;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (at == first) return std::nullopt;
    line.remove_prefix(at);
    return static_cast<std::uint32_t>(value);
}

std::optional<ElevatorLine> elevatorLine(std::string_view line) {
    ElevatorLine e;
    for (std::uint32_t* field : {&e.x, &e.y, &e.facing}) {
        const auto n = takeNumber(line);
        if (!n) return std::nullopt;
        *field = *n;
    }
    // For "5 7 2 Lift" the name is " Lift", with its leading blank.
    e.name.assign(line);
    return e;
}

bool insideGrid(std::uint32_t x, std::uint32_t y, const DeckMap& map) { return x < map.width && y < map.height; }

}  // namespace

DeckObjectives parseObjectives(std::string_view text) {
    if (text.empty()) throw std::runtime_error(kMissionDataMissing);
    DeckObjectives objectives;
    const std::string_view title = takeLine(text);
    objectives.title.assign(title.substr(0, kDeckTitleLimit));
    // takeLine has already cut the title off, so digits in it are not read as header numbers.
    ProgressFields fields(text);
    for (std::uint32_t& n : objectives.header) {
        const auto value = fields.number();
        if (!value) throw std::runtime_error(kMissionDataMissing);
        n = *value;
    }
    while (true) {
        ObjectiveRecord r;
        const auto x = fields.number();
        const auto y = fields.number();
        const auto code = fields.number();
        if (!x || !y || !code) break;
        r.x = *x;
        r.y = *y;
        r.code = *code;
        objectives.records.push_back(r);
    }
    return objectives;
}

std::optional<std::array<std::uint32_t, 3>> parsePropMetrics(std::string_view text) {
    ProgressFields fields(text);
    std::array<std::uint32_t, 3> metrics{};
    for (std::uint32_t& n : metrics) {
        const auto value = fields.number();
        if (!value) return std::nullopt;
        n = *value;
    }
    return metrics;
}

DeckStitch parseStitch(std::string_view text) {
    DeckStitch stitch;
    // Each call eats one line, so the order of these two decides which is the exit. A missing
    // second line reads as empty and gives none.
    stitch.exit = elevatorLine(takeLine(text));
    stitch.arrival = elevatorLine(takeLine(text));
    return stitch;
}

std::int32_t headerCell(std::uint32_t x, std::uint32_t y, const DeckMap& map) {
    // Only x is compared, so y may hold anything here. On a grid 40 wide, x 3 and y 2 give cell
    // 83.
    if (x == kNoHeaderCell) return -1;
    if (!insideGrid(x, y, map)) throw std::runtime_error(kObjectiveOutsideMap);
    return static_cast<std::int32_t>(y * map.width + x);
}

DeckRecords sortDeckRecords(const std::vector<ObjectiveRecord>& records, const DeckMap& map) {
    namespace k = deck_record;
    DeckRecords sorted;
    for (const ObjectiveRecord& r : records) {
        // The low four bits are the kind and the rest goes to the tag: code 25 is kind 9 with 1
        // above it. Ignored records, too, have to pass the location test below.
        const std::uint32_t kind = r.code & kKindMask;
        if (!insideGrid(r.x, r.y, map) || r.code > k::kLastCode || kind > k::kHeldTag) {
            throw std::runtime_error(kInvalidTagLocation);
        }
        const std::uint32_t cell = r.y * map.width + r.x;
        if (kind == k::kIgnored) continue;
        if (kind == k::kPanelDoor0 || kind == k::kPanelDoor1) {
            const std::uint32_t door = kind - k::kPanelDoor0;
            // Kind 7 gives door 0 and kind 8 door 1. The size test comes first, so a code is
            // looked up only for a door that exists.
            if (door >= map.doorCodes.size() || map.doorCodes[door] == 0) throw std::runtime_error(kInvalidPanelLink);
            sorted.panels.push_back({cell, door});
        } else if (kind >= k::kFirstMarker && kind <= k::kLastMarker) {
            sorted.markers.push_back({cell, kind});
        } else {
            // Kinds 0..2 and 11 need no container on their cell; without a holdsTag function kinds
            // 9 and 10 fail.
            if ((kind == k::kCrateTag || kind == k::kLockerTag) && !(map.holdsTag && map.holdsTag(cell))) {
                throw std::runtime_error(kContainerMissing);
            }
            sorted.tags.push_back({cell, kind, 0, r.code >> kExtraShift});
        }
    }
    return sorted;
}

void checkDeckParts(const std::vector<std::uint8_t>& parts, const DeckMap& map, std::uint32_t exitCell) {
    // The range test has to precede the lookup of parts[exitCell].
    if (parts.size() != std::size_t{map.width} * map.height || exitCell >= parts.size() ||
        parts[exitCell] != kExitPart) {
        throw std::runtime_error(kDeckPartsMismatch);
    }
}

}  // namespace morvath
