// The threshold check's audit on a synthetic image holding the campaign's mission tables: all
// 10,605 cases pass with the Mission's rules, the audit names every mission, and rules that are
// one off at a boundary, in a chapter or in the bonus progression are caught where they differ.

#include "checks/modes/mission_threshold_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fixtures/error_of.h"
#include "fixtures/mission_image.h"

namespace morvath::checks {
namespace {

using fixtures::MissionImage;
using testing::errorOf;

// Runs the threshold audit against a small image built in memory and compares its error sentence,
// its JSON text and its count of cases. SyntheticCampaign writes 35 mission codes, 300 to 334,
// into the image, lets a Mission read them through the image's view, and keeps whatever the audit
// wrote before it stopped. The tests vary only the AssessmentRules passed in, or one mission name,
// so the point where the text breaks off tells which mission was refused.
std::vector<std::string> campaignCodes() {
    std::vector<std::string> codes;
    for (int i = 0; i < 35; ++i) codes.push_back(std::to_string(300 + i));
    return codes;
}

struct SyntheticCampaign {
    // The tables are written into the image here and not kept, so a temporary MissionImage is
    // enough. By default only missions 0 and 4 have objectives.
    explicit SyntheticCampaign(const MissionImage& tables = MissionImage(campaignCodes()).objectives(0, {20, 25, 23}).objectives(4, {35})) {
        tables.write(image->view());
        mission.view = image->view();
    }
    // The stream lies outside the guarded call, so the records written before an error are still
    // returned. It is not cleared: a second audit on the same campaign would append to the first
    // one's text.
    std::string audit(const AssessmentRules& rules) {
        error = errorOf([&] { auditMissionThresholds(mission, rules, text); });
        return text.str();
    }

    // Declared before the mission that views it, so it is destroyed after it.
    std::unique_ptr<original::MappedGameData> image = std::make_unique<original::MappedGameData>();
    Mission mission;
    std::ostringstream text;
    std::string error;
};

// The Mission's rules, counting the cases the audit asks about.
class CountingRules final : public AssessmentRules {
public:
    bool objectivesMet(const Mission& mission) const override {
        ++cases;
        return mission.objectivesMet();
    }
    // Mutable because the audit sees the rules through a const reference and calls a const method.
    mutable std::uint32_t cases = 0;
};

TEST(MissionThresholdAudit, EveryCaseOfEveryMissionPassesAndTheAuditNamesEachMission) {
    SyntheticCampaign campaign;
    const CountingRules rules;
    const std::string audit = campaign.audit(rules);
    ASSERT_EQ(campaign.error, "(no error)");
    // 10,605 is 35 missions times 303 cases, so an audit that dropped a case or asked twice would
    // miss the total.
    EXPECT_EQ(rules.cases, kAssessmentProfiles);
    EXPECT_EQ(kAssessmentProfiles, 10605u);

    // rfind from position 0 can only match at the very start, which makes this a prefix test.
    // Mission 1 was given no objectives, hence its empty list.
    EXPECT_EQ(audit.rfind("{\"levels\":[{\"index\":0,\"code\":\"300\",\"minimum_mission_percent\":16,"
                          "\"objective_kinds\":[20,25,23]},{\"index\":1,\"code\":\"301\",\"minimum_mission_percent\":16,"
                          "\"objective_kinds\":[]},",
                          0),
              0u)
        << audit;
    EXPECT_NE(audit.find(",{\"index\":4,\"code\":\"304\",\"minimum_mission_percent\":16,\"objective_kinds\":[35]},"),
              std::string::npos);
    EXPECT_NE(audit.find(",{\"index\":12,\"code\":\"312\",\"minimum_mission_percent\":26,"), std::string::npos);
    EXPECT_NE(audit.find(",{\"index\":22,\"code\":\"322\",\"minimum_mission_percent\":46,"), std::string::npos);
    // The last record has no comma after it, and the closing fields follow the array directly.
    const std::string end = "{\"index\":34,\"code\":\"334\",\"minimum_mission_percent\":46,\"objective_kinds\":[]}],"
                            "\"status\":\"passed\",\"bonus_minimum\":85}";
    EXPECT_EQ(audit.substr(audit.size() - end.size()), end);
}

TEST(MissionThresholdAudit, RulesOneOffAnywhereAreCaughtWithTheAuditCutAfterTheLastWholeMission) {
    // Rules that differ from the console game's in one place each.
    class StrictPass final : public AssessmentRules {
        bool objectivesMet(const Mission& m) const override {
            // Differs from the game only at equality: 16 % in mission 0 no longer passes.
            return m.objectivePercent() > Mission::passThreshold(m.missionIndex);
        }
    };
    class LateSecondChapter final : public AssessmentRules {
        int passThreshold(std::uint32_t index) const override { return index == 12 ? 16 : Mission::passThreshold(index); }
    };
    class RoundedPercent final : public AssessmentRules {
        int objectivePercent(const Mission& m) const override {
            const int p = m.objectivePercent();
            // 45 is far above mission 0's minimum of 16, so the verdict stays a pass and only a
            // comparison of the percentage itself can notice this slip.
            return p == 45 ? 46 : p;
        }
    };
    class BonusAtEightyFour final : public AssessmentRules {
        std::uint32_t nextMissionIndex(const Mission& m) const override {
            // 84 is one below the bonus minimum of 85. Mission 0 leads to mission 1 either way, so
            // the slip first shows in mission 1.
            return m.objectivePercent() == 84 ? m.missionIndex + 1 : m.nextMissionIndex();
        }
    };
    class NoBonusSkip final : public AssessmentRules {
        std::uint32_t nextMissionIndex(const Mission& m) const override {
            // A failed mission still returns its own index for the retry. Only the jump over the
            // bonus mission after a low pass is lost.
            return m.objectivesMet() ? m.missionIndex + 1 : m.missionIndex;
        }
    };
    struct Case {
        const char* name;
        std::shared_ptr<AssessmentRules> rules;
        std::string sentence;
        // Equals the index of the refused mission, since records start at mission 0: a failure at
        // mission 12 leaves the twelve records 0 to 11.
        std::uint32_t wholeMissions;  // audit records written before the failure
    };
    const Case cases[] = {
        {"passes above the threshold, not at it", std::make_shared<StrictPass>(), "Original assessment boundary differs", 0},
        {"the second chapter starts a mission late", std::make_shared<LateSecondChapter>(),
         "Chapter mission threshold mismatch", 12},
        {"45 % rounded up", std::make_shared<RoundedPercent>(), "Original assessment boundary differs", 0},
        {"84 % plays the bonus mission", std::make_shared<BonusAtEightyFour>(), "Original retry/bonus progression mismatch",
         1},
        {"a bare pass never skips the bonus mission", std::make_shared<NoBonusSkip>(),
         "Original retry/bonus progression mismatch", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticCampaign campaign;
        const std::string audit = campaign.audit(*c.rules);
        EXPECT_EQ(campaign.error, c.sentence);
        std::uint32_t records = 0;
        // Each record opens with its index key, so counting that key counts records. Searching on
        // from at + 1 steps past the match just found.
        for (std::size_t at = audit.find("{\"index\":"); at != std::string::npos; at = audit.find("{\"index\":", at + 1)) ++records;
        EXPECT_EQ(records, c.wholeMissions);
        // With no record the text stops at the array's opening bracket. Otherwise it stops at a
        // record's closing brace, with no comma or half-written record after it.
        EXPECT_EQ(audit.back(), c.wholeMissions == 0 ? '[' : '}');
    }
}

TEST(MissionThresholdAudit, AMissionNameWithoutItsLevelCodeEndsTheAuditWithTheImagesError) {
    // Mission 7 is damaged and the missions before it are not, so the text already holds records
    // when the error comes.
    SyntheticCampaign campaign(MissionImage(campaignCodes()).name(7, "GONE.PAL"));
    EXPECT_THROW(auditMissionThresholds(campaign.mission, missionAssessmentRules(), campaign.text), std::out_of_range);
    EXPECT_EQ(campaign.text.str().back(), '}');
}

TEST(QueenObjective, MetOnlyOnceTheQueenIsDead) {
    class AlwaysMet final : public AssessmentRules {
        bool objectivesMet(const Mission&) const override { return true; }
    };
    class NeverMet final : public AssessmentRules {
        bool objectivesMet(const Mission&) const override { return false; }
    };
    SyntheticCampaign campaign;
    // One campaign serves all three runs, so the check has to set the queen's state itself each
    // time.
    EXPECT_EQ(errorOf([&] { queenObjectiveChecks(campaign.mission, missionAssessmentRules()); }), "(no error)");
    EXPECT_EQ(errorOf([&] { queenObjectiveChecks(campaign.mission, AlwaysMet()); }),
              "Living queen satisfied queen objective");
    // NeverMet gets past the living queen, where refusing is right, and so reaches the second half
    // of the check.
    EXPECT_EQ(errorOf([&] { queenObjectiveChecks(campaign.mission, NeverMet()); }),
              "Dead queen did not satisfy queen objective");
}

TEST(MissionThresholdCheck, ReportIsTheOneLineVerdict) {
    EXPECT_EQ(missionThresholdReport(),
              "{\"status\":\"passed\",\"assessment_profiles\":10605,\"campaign_levels\":35,\"failed_save_rejected\":true,"
              "\"retry_inventory_restored\":true}");
}

}  // namespace
}  // namespace morvath::checks
