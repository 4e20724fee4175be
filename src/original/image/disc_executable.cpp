#include "original/image/disc_executable.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_file.h"
#include "core/little_endian.h"
#include "original/runtime/random_state.h"

namespace morvath::original {

namespace {

constexpr std::string_view kMagic = "PS-X EXE";

constexpr std::uint32_t kSquareRootEntries = 256;
// The weapon animation table (the tenth copy) is ended by a u16 0xFFFF just after it.
constexpr ExecutableTable kWeaponAnimationTable = kExecutableTables[9];
constexpr std::uint32_t kWeaponAnimationEnd = kWeaponAnimationTable.imageOffset + kWeaponAnimationTable.length;
static_assert(kWeaponAnimationEnd == 642652);

constexpr std::uint32_t kCampaignLength = 35;
constexpr std::uint32_t kPaletteNameStride = 32;
constexpr std::uint32_t kMissionTableStride = 12;
// The bonus missions, read by the mission sequencing.
constexpr std::uint16_t kBonusMissionIndices[] = {2, 5, 7, 9, 16, 19, 27, 30};

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Every aligned word of the body whose value lies in the body's console address range becomes
// that address's image offset, whether it is a pointer or data that looks like one. The caller
// has checked that the body lies inside the image.
void relocateBody(PlayerControlMemory image, std::uint32_t bodyLength) {
    const std::uint64_t first = layout::kBodyConsoleAddress;
    const std::uint64_t end = first + bodyLength;
    // The body is checked once and its words then changed in place (no enemy record lies there).
    static_assert(layout::kBodyImageOffset >= EnemyRecordWatch::kPool + EnemyRecordWatch::kPoolBytes);
    image.check(layout::kBodyImageOffset, bodyLength);
    std::uint8_t* const body = image.data + layout::kBodyImageOffset;
    for (std::uint32_t i = 0; i + 4 <= bodyLength; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, body + i, 4);
        const std::uint32_t v = PlayerControlMemory::hostToImage(word);
        if (v < first || v >= end) continue;
        word = PlayerControlMemory::hostToImage(v - layout::kConsoleToImage);
        std::memcpy(body + i, &word, 4);
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A mission line matches ^([123])\.([0-9])\.([0-9]) , searched in the line: section digit,
// full stop, digit, full stop, digit, blank.
bool isMissionLine(std::string_view line) {
    return line.size() >= 6 && line[0] >= '1' && line[0] <= '3' && line[1] == '.' && isDigit(line[2]) &&
           line[3] == '.' && isDigit(line[4]) && line[5] == ' ';
}

}  // namespace

void writeSquareRootTable(PlayerControlMemory image) {
    std::uint32_t root = 0;
    for (std::uint32_t i = 0; i < kSquareRootEntries; ++i) {
        const std::uint64_t n = std::uint64_t{i} << 20;
        while (std::uint64_t{root + 1} * (root + 1) <= n) ++root;
        image.write16(layout::kSquareRootTable + 2 * i, static_cast<std::uint16_t>(root));
    }
}

void copyExecutableTable(PlayerControlMemory image, std::uint32_t bodyLength, std::uint32_t offset,
                         std::uint32_t address, std::uint32_t length) {
    const std::uint64_t bodyEnd = std::uint64_t{layout::kBodyConsoleAddress} + bodyLength;
    if (address < layout::kBodyConsoleAddress || address >= bodyEnd) fail("PS1 data reference outside executable");
    // In 64 bits: a destination near 2^32 must not wrap into the lower half.
    if (std::uint64_t{offset} + length > layout::kBodyImageOffset || bodyEnd - address < length) {
        fail("PS1 table exceeds executable bounds");
    }
    std::vector<std::uint8_t> table(length);
    image.readBytes(address - layout::kConsoleToImage, table);
    image.writeBytes(offset, table);
}

void loadDiscExecutable(PlayerControlMemory image, std::span<const std::uint8_t> executable) {
    using Format = DiscExecutableFormat;
    if (image.size < layout::kBodyImageOffset || executable.size() < Format::kHeaderSize ||
        executable.size() - Format::kHeaderSize > image.size - layout::kBodyImageOffset ||
        std::memcmp(executable.data(), kMagic.data(), kMagic.size()) != 0) {
        fail("Expected the supported PS1 executable from your disc");
    }
    if (le::u32(executable.data() + Format::kLoadAddressField) != Format::kLoadAddress) {
        fail("Unsupported PS1 executable load address");
    }
    const auto body = executable.subspan(Format::kHeaderSize);
    // The body fits into the upper half, whose size is an image size: it fits in 32 bits.
    const auto bodyLength = static_cast<std::uint32_t>(body.size());

    std::memset(image.data, 0, image.size);
    PlayerControlMemory::watch(0, image.size);  // the enemy records were cleared too
    image.writeBytes(layout::kBodyImageOffset, body);
    relocateBody(image, bodyLength);
    for (const auto& table : kExecutableTables) {
        copyExecutableTable(image, bodyLength, table.imageOffset, table.consoleAddress, table.length);
    }
    writeSquareRootTable(image);
    image.write16(kWeaponAnimationEnd, 0xFFFF);
    RandomState(image).reset();
}

void readMissionList(PlayerControlMemory image, std::istream& missionText) {
    std::uint32_t taken = 0;
    for (std::string line; std::getline(missionText, line);) {
        if (!isMissionLine(line)) continue;
        if (taken == kCampaignLength) fail("Unexpected PS1 campaign length");
        const std::uint32_t nameOffset = layout::kMissionPaletteNameBase + kPaletteNameStride * taken;
        const std::string name = std::string("LEV") + line[0] + line[2] + line[4] + ".PAL";
        for (std::uint32_t k = 0; k < name.size(); ++k) image.write8(nameOffset + k, static_cast<std::uint8_t>(name[k]));
        image.write32(layout::kMissionPaletteNames + kMissionTableStride * taken, nameOffset);
        image.write16(layout::kMissionOrder + 2 * taken, static_cast<std::uint16_t>(taken));
        ++taken;
    }
    if (taken < kCampaignLength) fail("PS1 mission ordering could not be read");
    for (std::uint32_t i = 0; i < std::size(kBonusMissionIndices); ++i) {
        image.write16(layout::kMissionIndices + 2 * i, kBonusMissionIndices[i]);
    }
}

void buildImageFromDisc(PlayerControlMemory image, const std::filesystem::path& root) {
    const auto disc = root / "GameData" / "PS1" / "CD";
    loadDiscExecutable(image, readAssetFile(disc / "QRZT_408.15"));
    // A mission list that cannot be opened reads as empty, and so fails as too short.
    std::ifstream missionText(disc / "LANGUAGE" / "MISSIONU.TXT");
    readMissionList(image, missionText);
}

}  // namespace morvath::original
