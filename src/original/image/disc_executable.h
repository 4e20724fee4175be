#pragma once
// Builds the mapped image from the player's imported disc: the console executable's body,
// relocated, in the upper half; its lookup tables, the computed square-root table, the random
// generator's start state and the campaign's mission list in the lower half.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// The executable: a 2048-byte header ("PS-X EXE" at 0, the u32 load address at 24), then the
// body, loaded at console address 0x80010000.
struct DiscExecutableFormat {
    static constexpr std::uint32_t kHeaderSize = 2048;
    static constexpr std::uint32_t kLoadAddressField = 24;
    static constexpr std::uint32_t kLoadAddress = layout::kBodyConsoleAddress;
};

// One lookup table the image takes from the executable: copied from the relocated body at a
// console address to its place in the lower half of the image.
struct ExecutableTable {
    std::uint32_t imageOffset;
    std::uint32_t consoleAddress;
    std::uint32_t length;  // bytes
};

// Every table copied from the executable, in the order the copies are made.
inline constexpr std::array<ExecutableTable, 25> kExecutableTables{{
    {609146, 0x8008CD84, 24},                          // read by nothing here
    {layout::kMissionObjectives, 0x8006C084, 175},     // 35 missions × 5 tally indices (255 = none)
    {layout::kArctangentTable, 0x8006D4AC, 1480},      // 740 × i16
    {layout::kSineTable, 0x8006DA74, 8192},            // 4096 × i16, 4.12 fixed point
    {638756, 0x80072318, 688},                         // 172 u32: projectile and flame sprite tables
    {layout::kInnerNeighbourCells, 0x80072BE0, 96},    // 8 inner then 16 outer (dx, dz) i16 pairs
    {641888, 0x80072DF8, 20},                          // 10 u16 of the weapon status panel
    {641908, 0x80072E0C, 448},                         // 28 × 16-byte pickup draw entries
    {642468, 0x8007303C, 56},                          // 28 u16 by pickup kind
    {642532, 0x80073074, 120},                         // 60 u16: weapon animation tables, ended by 0xFFFF
    // Enemy animation sequence tables, referred to by image offset from the enemy records.
    {639444, 0x800725C8, 48},
    {639492, 0x800725F8, 104},
    {639636, 0x80072660, 104},
    {639780, 0x800726C8, 88},
    {639868, 0x80072720, 88},
    {639996, 0x80072778, 96},
    {640116, 0x800727D8, 112},
    {640268, 0x80072848, 104},
    {640412, 0x800728B0, 88},
    {640524, 0x80072908, 88},
    {640636, 0x80072960, 104},
    {640796, 0x800729C8, 112},
    {640908, 0x80072A38, 144},
    {641052, 0x80072AC8, 280},
    {639620, 0x80072650, 16},  // its source is the last 16 bytes of 0x800725F8's
}};

// Rebuilds the whole image from `root`/GameData/PS1/CD (QRZT_408.15 and LANGUAGE/MISSIONU.TXT),
// as every level load does. Throws std::runtime_error on a file that is not the supported
// executable or a mission list that is not the campaign's; the image is then partly built.
void buildImageFromDisc(PlayerControlMemory image, const std::filesystem::path& root);

// The two halves of buildImageFromDisc over data already in memory.
// Checks the executable, zeroes the image, loads and relocates the body, copies the tables and
// writes the computed table and the start values.
void loadDiscExecutable(PlayerControlMemory image, std::span<const std::uint8_t> executable);
// Reads the campaign's mission lines and writes the mission table.
void readMissionList(PlayerControlMemory image, std::istream& missionText);

// Writes the square-root table (entry i = floor(sqrt(i) x 1024), exact in integers), which the
// image computes instead of copying.
void writeSquareRootTable(PlayerControlMemory image);

// Copies `length` bytes of the loaded body (of `bodyLength` bytes) from console address `address`
// to image offset `offset` in the lower half.
void copyExecutableTable(PlayerControlMemory image, std::uint32_t bodyLength, std::uint32_t offset,
                         std::uint32_t address, std::uint32_t length);

}  // namespace morvath::original
