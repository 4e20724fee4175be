/*
 * Turns an enemy bundle file into a palette and a table of numbered pixel sections. readNmeBundle
 * loads the whole file and hands its bytes to parseNmeBundle, which walks the chunks once from
 * front to back and copies what it keeps, so the result holds no pointers into the file. A chunk
 * that fails a check ends the walk with an exception, so no partial bundle comes back.
 */
#include "enemies/sprites/nme_bundle.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/asset_file.h"
#include "core/form_chunks.h"
#include "core/little_endian.h"

namespace morvath {

namespace {

// The section number in identifier bytes 1..3, read as the standard string-to-integer
// conversion reads it: leading blanks, an optional sign, digits up to the first other byte.
std::int32_t sectionNumber(const std::uint8_t* id) {
    std::size_t i = 1;
    while (i < 4 && std::isspace(id[i])) ++i;
    bool negative = false;
    if (i < 4 && (id[i] == '+' || id[i] == '-')) negative = id[i++] == '-';
    std::int32_t value = 0;
    std::size_t digits = 0;
    for (; i < 4 && std::isdigit(id[i]); ++i, ++digits) value = value * 10 + (id[i] - '0');
    // Without this check an identifier such as "FABC" would pass as section 0.
    if (digits == 0) throw std::invalid_argument("Enemy section identifier holds no number");
    return negative ? -value : value;
}

std::vector<std::uint32_t> readPalette(const std::uint8_t* data) {
    std::vector<std::uint32_t> palette(kNmePaletteEntries);
    for (std::uint32_t i = 0; i < kNmePaletteEntries; ++i) palette[i] = consoleColourToArgb(le::u16(data + 2 * i));
    return palette;
}

}  // namespace

NmeBundle parseNmeBundle(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t kForm[4] = {'F', 'O', 'R', 'M'};
    if (file.size() < kFormHeaderSize || !std::equal(kForm, kForm + 4, file.begin())) {
        throw std::runtime_error("Invalid enemy FORM");
    }
    NmeBundle bundle;
    std::uint64_t pos = kFormHeaderSize;
    while (pos + kFormChunkHeaderSize <= file.size()) {
        const std::uint8_t* chunk = file.data() + pos;
        const std::uint64_t length = formChunkLength(chunk);
        if (pos + kFormChunkHeaderSize + length > file.size()) throw std::runtime_error("Enemy chunk exceeds bundle");
        const std::uint8_t* data = chunk + kFormChunkHeaderSize;
        if (chunk[0] == 'C' && length >= kNmePaletteBytes) {
            bundle.palette = readPalette(data);
        } else if (chunk[0] == 'F') {
            // A negative number wraps in the cast, "F-1" to 4294967295, so the single comparison
            // below rejects both ends of the range.
            const auto index = static_cast<std::uint32_t>(sectionNumber(chunk));
            if (index >= kNmeSectionLimit) throw std::runtime_error("Enemy section index out of range");
            // Sections may come in any order: the table grows to the highest number so far, and a
            // repeated number replaces the earlier bytes.
            if (bundle.sections.size() <= index) bundle.sections.resize(index + 1);
            bundle.sections[index].assign(data, data + length);
        }
        // Chunks start at even distances, so an odd length of 5 advances by 6 data bytes.
        pos += kFormChunkHeaderSize + length + (length & 1);
    }
    return bundle;
}

std::filesystem::path nmeBundlePath(const std::filesystem::path& dataRoot, const std::string& name) {
    return dataRoot / "GameData" / "PS1" / "CD" / "NME" / (name + ".BND");
}

NmeBundle readNmeBundle(const std::filesystem::path& path) {
    static constexpr WholeFileErrors kErrors{"Missing enemy asset: ", "Cannot size enemy asset",
                                             "Cannot read enemy asset"};
    return parseNmeBundle(readWholeFile(path, kErrors));
}

}  // namespace morvath
