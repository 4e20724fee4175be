#pragma once
// The current campaign mission: which entry of the console game's mission table the loaded level
// is, its objectives, title and briefing, its bonus countdown, the pass rule, the next mission
// and the level statistics of the results screen.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "original/image/player_control_memory.h"

namespace morvath {

// Nine u32 in this order; saves, co-op results and achievements read it field by field.
struct MissionStats {
    std::uint32_t killPercent = 0;
    std::uint32_t secretPercent = 0;
    std::uint32_t objectivePercent = 0;
    std::uint32_t kills = 0;
    std::uint32_t secretsFound = 0;
    std::uint32_t objectivesDone = 0;
    std::uint32_t killTotal = 0;
    std::uint32_t secretTotal = 0;
    std::uint32_t objectiveTotal = 0;
};
static_assert(sizeof(MissionStats) == 36);

struct BriefingStill {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The world reads at most this many bytes of a mission's palette name; the menu's starting level
// and passwords read fewer (kMenuMissionNameLimit).
inline constexpr std::uint32_t kMissionNameLimit = 100;
inline constexpr std::uint32_t kMenuMissionNameLimit = 80;

// The palette name of campaign mission `order` (0..34) in the image's mission tables: the bytes up
// to the first zero, at most `limit`.
std::string missionTableName(original::PlayerControlMemory image, std::uint32_t order,
                             std::uint32_t limit = kMissionNameLimit);
// The level code of campaign mission `order`: the three characters after the first "LEV" of its
// palette name ("211" for "LEV211.PAL") read up to `nameLimit` bytes, fewer when the name ends
// sooner, empty without "LEV".
std::string missionLevelCode(original::PlayerControlMemory image, std::uint32_t order,
                             std::uint32_t nameLimit = kMissionNameLimit);

class Mission {
public:
    static constexpr std::uint32_t kMissionCount = 35;
    static constexpr std::uint32_t kNoMission = 255;
    static constexpr std::uint32_t kIdTagKind = 35;

    // Fills the record for the level `levelCode` ("111"). A missing briefing still leaves `still`
    // empty (0 x 0); a damaged one throws its reader's error. A missing language file or block
    // falls back to the code and a default text.
    void load(original::PlayerControlMemory view, const std::filesystem::path& root, const std::string& levelCode);

    int objectivePercent() const;
    bool objectivesMet() const;
    std::uint32_t nextMissionIndex() const;
    std::string nextMissionCode() const;
    std::wstring objectiveText() const;
    // Counts a timed mission down one tick; true once, on the tick it runs out.
    bool countdownElapsed();
    // Marks the cell at this image address visited and its secret found.
    void visitCell(std::uint32_t cellAddress);
    MissionStats levelStats() const;

    // The share of objectives a mission must reach to pass.
    static int passThreshold(std::uint32_t missionIndex);
    // The results-screen label of an objective kind.
    static std::wstring objectiveLabel(std::uint32_t kind);
    // The still shown with the briefing of a level code.
    static std::string briefingStillName(const std::string& levelCode);

    std::wstring name;
    std::wstring plainBriefing;
    std::wstring markedBriefing;
    BriefingStill still;
    std::uint8_t briefShowing = 0;
    std::uint8_t levelFinished = 0;
    std::vector<std::uint32_t> objectiveKinds;
    std::uint32_t missionIndex = 0;  // kNoMission after a load outside the table
    std::int32_t countdown = 0;
    std::string levelCode;
    original::PlayerControlMemory view;

private:
    struct Completion {
        std::uint32_t done = 0;
        std::uint32_t total = 0;
    };
    Completion completion() const;
    std::uint32_t objectiveDone(std::uint32_t kind) const;
    std::uint32_t objectiveTotal(std::uint32_t kind) const;
    bool isBonusMission(std::uint32_t index) const;
};

}  // namespace morvath
