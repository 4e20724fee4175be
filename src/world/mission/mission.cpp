/*
 * Ties a loaded level to its campaign mission and answers questions about progress from the game
 * image. load() matches the level code against the mission tables, then stores the objective
 * kinds, countdown, texts and still. The later queries keep no tallies of their own: they read the
 * current counters through the stored view, so load() has to come first. Completion sums feed the
 * percentage, which decides pass, replay or skip and so the next level code. visitCell() writes
 * the secret marks that levelStats() counts.
 */
#include "world/mission/mission.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "world/assets/decoded_still.h"
#include "world/mission/briefing_text.h"

namespace morvath {

namespace layout = original::layout;

namespace {

constexpr std::uint32_t kObjectivesPerMission = 5;
constexpr std::uint8_t kNoObjective = 255;
constexpr std::uint32_t kBonusMissionCount = 8;
constexpr std::uint8_t kSecretFound = 255;
constexpr std::uint32_t kSecretTableSize = 256;
constexpr std::uint32_t kFirstEnemyKind = 1;
constexpr std::uint32_t kLastEnemyKind = 14;

constexpr const char* kMissionTextFile = "GameData/PS1/CD/LANGUAGE/MISSIONU.TXT";
constexpr const wchar_t* kDefaultBriefing = L"Complete the mission objectives and reach the extraction point.";

// Ticks of the timed bonus missions (30 a second).
std::int32_t bonusCountdown(std::uint32_t index) {
    // At 30 ticks a second these are 30, 45 and 60 seconds.
    if (index == 9) return 900;
    if (index == 27 || index == 30) return 1350;
    return 1800;
}

// Rounds down and caps at 100: 2 of 3 gives 66, 7 of 5 gives 100. The caller must rule out a
// `whole` of 0, which would divide by zero.
std::uint32_t percentOf(std::uint32_t part, std::uint32_t whole) {
    return std::min<std::uint32_t>(part * 100 / whole, 100);
}

}  // namespace

// Percentages compared with objectivePercent(). kNoMission (255) lands in the last band, 46.
int Mission::passThreshold(std::uint32_t missionIndex) {
    if (missionIndex < 12) return 16;
    if (missionIndex < 22) return 26;
    return 46;
}

std::wstring Mission::objectiveLabel(std::uint32_t kind) {
    static constexpr std::array<const wchar_t*, 15> kEnemyLabels = {
        L"", L"Eggs", L"Leapers", L"Hatchlings", L"Runner creatures", L"Creatures", L"Warriors", L"Queen",
        L"Ceiling creatures", L"Ceiling creatures", L"Colonists", L"Guards", L"Soldiers", L"Synthetics",
        L"Handlers"};
    static constexpr std::array<const wchar_t*, 10> kObjectLabels = {
        L"Crates",         L"Reinforced barricades", L"Control panels", L"Explosive barrels", L"Control panels",
        L"Crates",         L"Control panels",        L"Control panels", L"Crates",            L"Crates"};
    if (kind < kEnemyLabels.size()) return kEnemyLabels[kind];
    // Kinds 20 to 29 index this table after subtracting 20, so 23 is "Explosive barrels". Kinds 30
    // to 32 have no label and reach the numbered fallback.
    if (kind >= 20 && kind < 20 + kObjectLabels.size()) return kObjectLabels[kind - 20];
    if (kind == 33) return L"Doors unlocked";
    if (kind == 34) return L"Lifts activated";
    if (kind == kIdTagKind) return L"ID tags";
    return L"Objective type " + std::to_wstring(kind);
}

std::string Mission::briefingStillName(const std::string& levelCode) {
    if (!levelCode.empty() && levelCode[0] == '2') return "PRISHOLD";
    if (!levelCode.empty() && levelCode[0] == '3') return "BONESHIP";
    return "COLONY";
}

std::string missionTableName(original::PlayerControlMemory image, std::uint32_t order, std::uint32_t limit) {
    // Two steps: a 16-bit order table turns the campaign position into an entry number, and that
    // entry's 12-byte record starts with the address of the name. Order 3 reads its entry number
    // at offset 6.
    const std::uint32_t entry = image.read16(layout::kMissionOrder + 2 * order);
    std::uint32_t address = image.read32(layout::kMissionPaletteNames + 12 * entry);
    std::string name;
    for (std::uint32_t i = 0; i < limit; ++i, ++address) {
        const char c = static_cast<char>(image.read8(address));
        if (c == '\0') break;
        name.push_back(c);
    }
    return name;
}

std::string missionLevelCode(original::PlayerControlMemory image, std::uint32_t order, std::uint32_t nameLimit) {
    const std::string name = missionTableName(image, order, nameLimit);
    const auto at = name.find("LEV");
    if (at == std::string::npos) return {};
    // "LEV" was found, so `at + 3` is at most the name's length and substr cannot throw.
    return name.substr(at + 3, 3);
}


bool Mission::isBonusMission(std::uint32_t index) const {
    for (std::uint32_t i = 0; i < kBonusMissionCount; ++i) {
        if (view.read16(layout::kMissionIndices + 2 * i) == index) return true;
    }
    return false;
}

void Mission::load(original::PlayerControlMemory image, const std::filesystem::path& root,
                   const std::string& code) {
    // The table lookups below and the later queries read through this view, so it is set first.
    view = image;
    missionIndex = kNoMission;
    levelCode = code;
    countdown = 0;
    name.clear();
    plainBriefing.clear();
    markedBriefing.clear();
    objectiveKinds.clear();
    briefShowing = 0;
    levelFinished = 0;

    // The extension is part of the search, so the code has to match up to the dot. The first
    // matching mission wins; without a match missionIndex stays kNoMission, and objectives and
    // countdown stay empty.
    const std::string wanted = "LEV" + code + ".PAL";
    for (std::uint32_t i = 0; i < kMissionCount; ++i) {
        if (missionTableName(view, i).find(wanted) != std::string::npos) {
            missionIndex = i;
            break;
        }
    }

    if (missionIndex != kNoMission) {
        for (std::uint32_t i = 0; i < kObjectivesPerMission; ++i) {
            // Each mission owns five consecutive bytes, so mission 2 reads offsets 10 to 14. A
            // byte of 255 marks an unused slot and is dropped.
            const std::uint8_t kind = view.read8(layout::kMissionObjectives + kObjectivesPerMission * missionIndex + i);
            if (kind != kNoObjective) objectiveKinds.push_back(kind);
        }
        if (isBonusMission(missionIndex)) countdown = bonusCountdown(missionIndex);
    }

    BriefingBlock block;
    // If the file does not open, `block` keeps found == false and the fallback at the end applies.
    if (std::ifstream text(root / kMissionTextFile, std::ios::binary); text) {
        block = parseBriefingBlock(text, code);
    }
    name = block.name;
    plainBriefing = block.plainText;
    markedBriefing = block.markedText;

    // A disc import cannot make the stills: without one the brief stands on black. A damaged
    // still keeps its reader's error.
    BriefingStill picture;
    readDecodedStill(root, briefingStillName(code), picture.width, picture.height, picture.pixels);
    // The picture is read into a local first, so a reader that throws leaves the previous `still`
    // in place, although the fields above have already changed.
    still = std::move(picture);

    // Depends on the title line alone: a block with a title but no text keeps its empty briefing.
    if (!block.found) {
        name.assign(code.begin(), code.end());
        plainBriefing = markedBriefing = kDefaultBriefing;
    }
}

std::uint32_t Mission::objectiveDone(std::uint32_t kind) const {
    // ID tags have a counter of their own; the other kinds index a table of 16-bit tallies.
    return kind == kIdTagKind ? view.read16(layout::kIdTagsRecovered) : view.read16(layout::kTallies + 2 * kind);
}

std::uint32_t Mission::objectiveTotal(std::uint32_t kind) const { return original::LevelHeaderView(view).total(kind); }

Mission::Completion Mission::completion() const {
    Completion c;
    // Counts are pooled across kinds, not averaged: 3 of 4 and 1 of 6 make 4 of 10, or 40 %.
    for (std::uint32_t kind : objectiveKinds) {
        c.done += objectiveDone(kind);
        c.total += objectiveTotal(kind);
    }
    return c;
}

int Mission::objectivePercent() const {
    if (objectiveKinds.empty()) return 100;
    const Completion c = completion();
    // Also keeps a zero total away from the division in percentOf.
    if (c.total == 0) return 100;
    return static_cast<int>(percentOf(c.done, c.total));
}

bool Mission::objectivesMet() const { return objectivePercent() >= passThreshold(missionIndex); }

std::uint32_t Mission::nextMissionIndex() const {
    // A mission without scored objectives counts 100 %: it passes and keeps the bonus mission.
    const int percent = objectivePercent();
    if (percent < passThreshold(missionIndex)) return missionIndex;  // replay the level
    const std::uint32_t next = missionIndex + 1;
    if (percent > 84) return next;
    // With mission 8 at 50 % and index 9 in the bonus table, the result is 10; from 85 % upwards
    // it is 9.
    return isBonusMission(next) ? missionIndex + 2 : next;  // a bare pass skips the bonus mission
}

std::string Mission::nextMissionCode() const {
    const std::uint32_t next = nextMissionIndex();
    if (next == missionIndex) return levelCode;
    // Past the last mission there is no code. A level outside the table ends here too: it has no
    // objectives, counts 100 %, and its next index is 256.
    if (next >= kMissionCount) return {};
    return missionLevelCode(view, next);
}

std::wstring Mission::objectiveText() const {
    std::wstring text;
    for (std::uint32_t kind : objectiveKinds) {
        const std::uint32_t total = objectiveTotal(kind);
        // Kinds the level has none of would read "0 / 0", so they get no line.
        if (total == 0) continue;
        text += objectiveLabel(kind) + L": " + std::to_wstring(objectiveDone(kind)) + L" / " +
                std::to_wstring(total) + L"\n";
    }
    return text;
}

bool Mission::countdownElapsed() {
    // Zero means untimed or already run out. The clock stands still while the briefing shows or
    // once the level is finished, so a countdown of 900 returns true on the 900th call that is not
    // held back.
    if (countdown == 0 || briefShowing || levelFinished) return false;
    if (--countdown != 0) return false;
    levelFinished = 1;
    return true;
}

void Mission::visitCell(std::uint32_t cellAddress) {
    const std::uint32_t table = view.read32(layout::kGridCellTable);
    const std::uint32_t cells = std::uint32_t{view.read16(layout::kGridWidth)} * view.read16(layout::kGridHeight);
    using Cell = original::GridCellLayout;
    // Accepts just the start of a cell inside the current grid. The lower bound is tested first
    // because the unsigned subtraction would wrap for an address below the table.
    if (cellAddress < table || (cellAddress - table) % Cell::kSize != 0 || (cellAddress - table) / Cell::kSize >= cells) {
        return;
    }
    view.write8(cellAddress + Cell::kFlags, view.read8(cellAddress + Cell::kFlags) | original::kCellVisited);
    // The cell's secret area number selects the byte to mark. A cell with number 0 marks slot 0,
    // which levelStats() leaves out by counting from 1.
    view.write8(layout::kSecretsFound + view.read8(cellAddress + Cell::kSecretArea), kSecretFound);
}

MissionStats Mission::levelStats() const {
    MissionStats s;
    for (std::uint32_t kind = kFirstEnemyKind; kind <= kLastEnemyKind; ++kind) {
        s.kills += view.read16(layout::kTallies + 2 * kind);
        s.killTotal += objectiveTotal(kind);
    }
    s.secretTotal = original::LevelHeaderView(view).secretCount();
    for (std::uint32_t id = 1; id < kSecretTableSize; ++id) {
        if (view.read8(layout::kSecretsFound + id) != 0) ++s.secretsFound;
    }
    // A level without secrets counts as 1 of 1, which gives 100 % and avoids dividing by zero.
    // Objectives get the same treatment below, while a level without enemies scores 0 % for kills.
    if (s.secretTotal == 0) s.secretTotal = s.secretsFound = 1;
    const Completion c = completion();
    s.objectivesDone = c.done;
    s.objectiveTotal = c.total;
    if (objectiveKinds.empty() || c.total == 0) s.objectivesDone = s.objectiveTotal = 1;
    s.killPercent = s.killTotal == 0 ? 0 : percentOf(s.kills, s.killTotal);
    s.secretPercent = percentOf(s.secretsFound, s.secretTotal);
    s.objectivePercent = percentOf(s.objectivesDone, s.objectiveTotal);
    return s;
}

}  // namespace morvath
