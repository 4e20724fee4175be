#pragma once
// The files of an Extermination level folder (GameData/Marrowfen/<level>), read without a level:
//
//   objectives.txt  line 1 the mission title; then blank-separated numbers: objective x y and
//                   boarding x y (x 255: none), then records "x y code" up to the end or the
//                   first number that does not read
//   props.txt       three numbers: the textures of the deck's billboards
//   stitch.txt      "x y facing name" of the exit elevator, then a line for the arrival elevator
//   parts.bin       one deck-part byte per grid cell, row-major: 2 the exit elevator's part, 1 the
//                   arrival elevator's
//
// Numbers are unsigned decimals below 2^32 made of digits only ("-1" and "+1" do not read).
// The checks against the level (grid size, doors, containers) take the few facts they need in a
// DeckMap, so that every reader here runs on bytes alone.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/game_modes.h"

namespace morvath {

inline constexpr std::uint32_t kNoHeaderCell = 255;     // a header x that names no cell
inline constexpr std::size_t kDeckTitleLimit = 256;     // bytes of the title kept
inline constexpr std::size_t kObjectivesLimit = 1 << 20;  // a larger objectives.txt is not read

// Texts of the load errors the readers raise.
inline constexpr const char* kMissionDataMissing = "Extermination mission data is missing";
inline constexpr const char* kObjectiveOutsideMap = "Extermination objective lies outside the map";
inline constexpr const char* kInvalidTagLocation = "Invalid Marrowfen tag location";
inline constexpr const char* kInvalidPanelLink = "Invalid Marrowfen panel link";
inline constexpr const char* kContainerMissing = "An Extermination ID tag's crate or locker is missing";
inline constexpr const char* kInvalidElevator = "Invalid Extermination elevator";
inline constexpr const char* kDeckPartsMismatch = "Extermination deck parts do not match its map";

// The kinds of a record (its code's low four bits).
namespace deck_record {
inline constexpr std::uint32_t kLastLyingTag = 2;     // 0..2: an ID tag lying on the cell
inline constexpr std::uint32_t kIgnored = 3;
inline constexpr std::uint32_t kFirstMarker = 4;      // 4..6: a billboard
inline constexpr std::uint32_t kLastMarker = 6;
inline constexpr std::uint32_t kPanelDoor0 = 7;       // 7, 8: an access panel opening door 0 or 1
inline constexpr std::uint32_t kPanelDoor1 = 8;
inline constexpr std::uint32_t kCrateTag = 9;         // 9, 10: an ID tag inside the crate or locker there
inline constexpr std::uint32_t kLockerTag = 10;
inline constexpr std::uint32_t kHeldTag = 11;         // an ID tag some container elsewhere holds
inline constexpr std::uint32_t kLastCode = 79;
}  // namespace deck_record

// The deck part of a cell in parts.bin.
inline constexpr std::uint8_t kArrivalPart = 1;
inline constexpr std::uint8_t kExitPart = 2;

struct ObjectiveRecord {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t code = 0;
    bool operator==(const ObjectiveRecord&) const = default;
};

struct DeckObjectives {
    std::string title;                      // line 1 without its line end, at most kDeckTitleLimit bytes
    std::array<std::uint32_t, 4> header{};  // objective x, y, boarding x, y
    std::vector<ObjectiveRecord> records;
};

// Throws std::runtime_error kMissionDataMissing when the title line or one of the four header
// numbers cannot be read. A record cut short by the end is dropped.
DeckObjectives parseObjectives(std::string_view text);

// The three numbers of props.txt; none unless all three read.
std::optional<std::array<std::uint32_t, 3>> parsePropMetrics(std::string_view text);

struct ElevatorLine {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t facing = 0;
    // The rest of the line after the third number, blank included, one CR before the LF dropped.
    std::string name;
    bool operator==(const ElevatorLine&) const = default;
};

// stitch.txt's two lines; a line whose three numbers do not read is none.
struct DeckStitch {
    std::optional<ElevatorLine> exit;
    std::optional<ElevatorLine> arrival;
};
DeckStitch parseStitch(std::string_view text);

// What the records are checked against.
struct DeckMap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> doorCodes;            // byte 4 of each door's table entry, in door order
    std::function<bool(std::uint32_t cell)> holdsTag;  // a crate or locker holding an ID tag stands on the cell
};

// The cell index (y × width + x) of a header pair, −1 for x 255; throws std::runtime_error
// kObjectiveOutsideMap for a pair outside the grid.
std::int32_t headerCell(std::uint32_t x, std::uint32_t y, const DeckMap& map);

struct DeckRecords {
    std::vector<ExterminationTag> tags;  // direction: the code's upper bits
    std::vector<ExterminationProp> markers;
    std::vector<AccessPanel> panels;
};

// The records in file order, checked one by one; throws std::runtime_error kInvalidTagLocation
// (a cell outside the grid, a code above 79 or a kind above 11), kInvalidPanelLink (a panel's door
// missing or with code 0) or kContainerMissing (a kind 9 or 10 without its crate or locker).
DeckRecords sortDeckRecords(const std::vector<ObjectiveRecord>& records, const DeckMap& map);

// Throws std::runtime_error kDeckPartsMismatch unless `parts` holds one byte per cell and the
// exit elevator's cell is in part 2.
void checkDeckParts(const std::vector<std::uint8_t>& parts, const DeckMap& map, std::uint32_t exitCell);

}  // namespace morvath
