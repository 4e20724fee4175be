/*
 * Reads an arena folder into a LevelPack: key=value lines from its text file, then the path of its
 * map, then a verdict on the whole. Parsing is lenient, with unreadable numbers becoming 0 and
 * unknown keys and incomplete doors dropped; the strict checks wait for isValidLevelPack at the
 * end. loadLevelPack runs these steps in order, and a false result can leave the pack partly
 * filled.
 */
#include "modes/level_pack.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "modes/progress_fields.h"

namespace morvath {

namespace {

// level.txt holds a few dozen short lines; a larger file is no arena description.
constexpr std::size_t kLevelTextLimit = 1024 * 1024;

constexpr std::int32_t kDefaultLives = 5;
constexpr std::uint32_t kMostLives = 99;
constexpr std::int32_t kDefaultWaves = 10;
constexpr std::uint32_t kMostWaves = 30;
constexpr std::int32_t kSmallestSide = 3;
constexpr std::int32_t kLargestSide = 127;
constexpr std::size_t kMostDoors = 32;

constexpr std::string_view kMapPrefixes = "Ll";
constexpr std::string_view kMapSuffix = "LEV.MAP";
// One first letter, three characters of any kind and the seven of kMapSuffix: 1 + 3 + 7 = 11, as
// in L001LEV.MAP.
constexpr std::size_t kMapNameLength = 11;
constexpr std::size_t kMapSuffixAt = 4;

// Unlike std::isspace, this does not depend on the locale and accepts negative char values.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// C's atoi: white space, a sign, digits up to the first other character; 0 without digits. A
// number beyond the 32-bit range reads as the nearest end of the range.
std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One past the largest 32-bit value, so that a negated overflow lands exactly on the smallest
    // one: "-99999999999" gives -2147483648, and without the sign the final clamp gives
    // 2147483647. Capping at every digit also keeps the 64-bit product from overflowing.
    constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kBeyond);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// What follows the first `c`; nothing when there is none.
std::optional<std::string_view> after(std::string_view text, char c) {
    const std::size_t at = text.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + 1);
}

ArenaCell numberPair(std::string_view value) {
    // The first number needs no cutting, as leadingNumber stops at the comma: "12,7" gives {12, 7}
    // and "12" gives {12, 0}.
    const auto second = after(value, ',');
    return {leadingNumber(value), second ? leadingNumber(*second) : 0};
}

std::vector<std::int32_t> numberList(std::string_view value) {
    std::vector<std::int32_t> list;
    while (true) {
        const std::size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        // Empty items are skipped but unreadable ones count as 0: "1,,3" gives 1, 3 and "1,x"
        // gives 1, 0.
        if (!item.empty()) list.push_back(leadingNumber(item));
        if (comma == std::string_view::npos) return list;
        value.remove_prefix(comma + 1);
    }
}

// x,y,dx,dy,cells; a value with fewer than four commas is no door.
std::optional<ArenaDoor> door(std::string_view value) {
    std::int32_t numbers[4] = {};
    std::string_view rest = value;
    // Each round reads one number and must find a comma after it. "3,0,1,0,4:5;4:6" fills 3, 0, 1,
    // 0 and leaves "4:5;4:6" for the cells; "3,0,1,0" fails in the fourth round.
    for (std::int32_t& n : numbers) {
        n = leadingNumber(rest);
        const auto next = after(rest, ',');
        if (!next) return std::nullopt;
        rest = *next;
    }
    return ArenaDoor{numbers[0], numbers[1], numbers[2], numbers[3], parseIntPairs(rest)};
}

void applyLine(std::string_view key, std::string_view value, LevelPack& pack) {
    // Keys must match exactly, blanks and case included. A repeated key replaces the earlier
    // value, except door, which adds one door per line.
    if (key == "name") {
        pack.name.clear();
        // Going through unsigned char keeps bytes above 127 from being sign-extended: byte 0xE9
        // becomes character 0xE9.
        for (const char c : value) pack.name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    } else if (key == "mode") {
        pack.mode = value;
    } else if (key == "roster") {
        pack.roster = value;
    } else if (key == "lives") {
        pack.lives = leadingNumber(value);
    } else if (key == "waves") {
        pack.waves = leadingNumber(value);
    } else if (key == "queen") {
        pack.queen = leadingNumber(value) != 0;
    } else if (key == "start") {
        pack.start = numberPair(value);
    } else if (key == "size") {
        const ArenaCell size = numberPair(value);
        pack.size = {size.x, size.z};
    } else if (key == "weapons") {
        pack.weapons = numberList(value);
    } else if (key == "door") {
        if (auto d = door(value)) pack.doors.push_back(std::move(*d));
    } else if (key == "ammo") {
        pack.ammo = parseIntPairs(value);
    } else if (key == "supply") {
        pack.supply = parseIntPairs(value);
    } else if (key == "health") {
        pack.health = parseIntPairs(value);
    } else if (key == "reserve_ammo") {
        pack.reserveAmmo = parseIntPairs(value);
    }
}

bool inside(std::int32_t x, std::int32_t y, const ArenaSize& size) {
    // As unsigned, a negative coordinate becomes huge (-1 is 4294967295), so one comparison covers
    // both ends. This relies on sides that are not negative, which isValidLevelPack checks first.
    return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(size.width) &&
           static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(size.height);
}

bool allInside(const std::vector<ArenaCell>& cells, const ArenaSize& size) {
    // An empty list passes, so a pack may leave out any of its item lists.
    return std::ranges::all_of(cells, [&](const ArenaCell& c) { return inside(c.x, c.z, size); });
}

bool isMapName(std::string_view name, std::string_view firstLetters) {
    // The length test comes first and makes name[0] and the substr valid. The suffix must be in
    // capitals.
    return name.size() == kMapNameLength && firstLetters.find(name[0]) != std::string_view::npos &&
           name.substr(kMapSuffixAt) == kMapSuffix;
}

}  // namespace

std::vector<ArenaCell> parseIntPairs(std::string_view text) {
    std::vector<ArenaCell> cells;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view item = text.substr(0, end);
        // An item without a colon is dropped, so "4:5;;6" gives just {4, 5} and a trailing
        // semicolon does no harm.
        if (const auto y = after(item, ':')) cells.push_back({leadingNumber(item), leadingNumber(*y)});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return cells;
}

bool cellListsInsideMap(const std::vector<ArenaDoor>& doors, const LevelPack& pack) {
    return std::ranges::all_of(doors, [&](const ArenaDoor& d) {
        // A door needs at least one cell, unlike the item lists, because allInside alone would
        // accept none.
        return inside(d.x, d.y, pack.size) && !d.cells.empty() && allInside(d.cells, pack.size);
    });
}

void readLevelPackText(std::string_view text, LevelPack& pack) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The line is taken off before it is parsed, so the loop also ends on a last line without
        // a newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Without this, files with CRLF line ends would keep a stray '\r' in text values such as
        // mode and roster.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Only the first '=' splits the line, so a value may itself contain one. Lines without any
        // are ignored.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) applyLine(line.substr(0, equals), line.substr(equals + 1), pack);
    }
    // Limits are applied once all lines are read. Zero, which is also what an unreadable number
    // gives, takes the default; the unsigned comparison sends negative values to the maximum, so
    // -1 becomes 99 lives, and for waves below 30.
    if (pack.lives == 0) {
        pack.lives = kDefaultLives;
    } else if (static_cast<std::uint32_t>(pack.lives) >= kMostLives) {
        pack.lives = kMostLives;
    }
    if (pack.waves == 0) {
        pack.waves = kDefaultWaves;
    } else if (static_cast<std::uint32_t>(pack.waves) >= kMostWaves) {
        pack.waves = kMostWaves;
    }
}

std::filesystem::path findLevelPackMap(const std::filesystem::path& folder) { return findLevelMap(folder, kMapPrefixes); }

std::filesystem::path findLevelMap(const std::filesystem::path& folder, std::string_view firstLetters) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::string first;
    // A folder that cannot be opened sets error at once and the loop never runs; a failure
    // part-way ends it with the best name so far.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // Directory order is unspecified, so the smallest name is kept to make the choice
        // repeatable. Capitals sort first: L002LEV.MAP wins over l001LEV.MAP.
        if (isMapName(name, firstLetters) && (first.empty() || name < first)) first = name;
    }
    // Joining an empty name to the folder would give a non-empty path and get past the mapPath
    // test in isValidLevelPack.
    if (first.empty()) return {};
    return folder / first;
}

bool isValidLevelPack(const LevelPack& pack) {
    const auto side = [](std::int32_t n) { return n >= kSmallestSide && n <= kLargestSide; };
    // The sides are checked before any cell, as inside is meaningful only for a sensible size.
    if (pack.mapPath.empty() || !side(pack.size.width) || !side(pack.size.height)) return false;
    if (!inside(pack.start.x, pack.start.z, pack.size)) return false;
    // The door count, 1 to 32, matters only for these packs, but doors that are present have their
    // cells checked below in either case.
    if (pack.isNotExterminate() && (pack.doors.empty() || pack.doors.size() > kMostDoors)) return false;
    for (const auto* cells : {&pack.ammo, &pack.supply, &pack.health, &pack.reserveAmmo}) {
        if (!allInside(*cells, pack.size)) return false;
    }
    return cellListsInsideMap(pack.doors, pack);
}

bool loadLevelPack(const std::filesystem::path& folder, LevelPack& pack) {
    // Starts from a fresh pack so that doors and lists from an earlier load cannot mix with the
    // new ones.
    pack = LevelPack{};
    const auto text = readSmallFile(folder / kLevelPackFile, kLevelTextLimit);
    if (!text) return false;
    readLevelPackText(*text, pack);
    pack.mapPath = findLevelPackMap(folder);
    return isValidLevelPack(pack);
}

}  // namespace morvath
