/*
 * Checks how a deck's text files are read and how their contents are tested against the map.
 * parseObjectives splits a file into title, header and records, and sortDeckRecords then divides
 * the records into tags, markers and panels. headerCell and checkDeckParts test cells and part
 * bytes against the same small DeckMap. Required data that is bad raises a runtime_error with a
 * fixed text, which errorOf turns into a string to compare, while optional prop and elevator data
 * simply comes back empty.
 */
#include "modes/extermination/deck_files.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvath {
namespace {

// The load error a call raises, empty when it raises none.
template <typename F>
std::string errorOf(F&& f) {
    // Only runtime_error is caught; an exception of another type leaves the helper and fails the
    // test.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(DeckObjectives, TitleHeaderAndRecordsUpToTheFirstNumberThatDoesNotRead) {
    // The header's four numbers may run over two lines. After 1 2 3 and 4 5 17, the x ends the
    // reading, so the unfinished 6 7 is dropped and 9 9 9 is not reached.
    const DeckObjectives o = parseObjectives("CREW QUARTERS\r\n8 8\n255 7\n1 2 3\t4 5 17\n6 7 x 9 9 9\n");
    EXPECT_EQ(o.title, "CREW QUARTERS");
    EXPECT_EQ(o.header, (std::array<std::uint32_t, 4>{8, 8, 255, 7}));
    EXPECT_EQ(o.records, (std::vector<ObjectiveRecord>{{1, 2, 3}, {4, 5, 17}}));
    // A record cut short by the end is dropped; an empty title line is a title.
    EXPECT_EQ(parseObjectives("\n1 2 3 4 5 6").records.size(), 0u);
    // The first four numbers are the header, which leaves 5 6 7 as the one record.
    EXPECT_EQ(parseObjectives("T\n1 2 3 4 5 6 7").records, (std::vector<ObjectiveRecord>{{5, 6, 7}}));
}

TEST(DeckObjectives, AMissingTitleOrHeaderNumberIsMissingMissionData) {
    // The last two texts have four entries, but -4 is negative and 4294967296 is one more than 32
    // unsigned bits can hold.
    for (const char* text : {"", "TITLE", "TITLE\n1 2 3", "TITLE\n1 2 3 -4", "TITLE\n1 2 3 4294967296"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf([&] { parseObjectives(text); }), kMissionDataMissing);
    }
}

TEST(DeckPropsAndStitch, PropsNeedAllThreeAndTheElevatorNameKeepsItsBlank) {
    // Numbers after the third are ignored; a missing or signed one makes the whole result empty.
    EXPECT_EQ(parsePropMetrics("4 5 6 7"), (std::array<std::uint32_t, 3>{4, 5, 6}));
    EXPECT_FALSE(parsePropMetrics("4 5"));
    EXPECT_FALSE(parsePropMetrics("4 5 +6"));

    // The name is the rest of the line after the third number, blank included, with the carriage
    // return removed. The facing stays 10 here; it is not yet cut to three bits.
    const DeckStitch s = parseStitch("13 13 10 DECK B\r\n2 2 4\n");
    ASSERT_TRUE(s.exit && s.arrival);
    EXPECT_EQ(*s.exit, (ElevatorLine{13, 13, 10, " DECK B"}));
    EXPECT_EQ(*s.arrival, (ElevatorLine{2, 2, 4, ""}));
    // The first line not reading is no exit elevator; a missing second line no arrival.
    EXPECT_FALSE(parseStitch("13 13\n2 2 4 A\n").exit);
    EXPECT_FALSE(parseStitch("13 13 1 X").arrival);
    EXPECT_FALSE(parseStitch("").exit);
}

// Six columns by five rows, so cells run from 0 to 29 and (x, y) is y * 6 + x.
DeckMap sixBySix() {
    DeckMap map;
    map.width = 6;
    map.height = 5;
    // Door 0 has a sound code and door 1 has none, so a panel may link to the first but not the
    // second.
    map.doorCodes = {3, 0};
    // Cell 7, which is (1, 1), is the only one with a crate or locker.
    map.holdsTag = [](std::uint32_t cell) { return cell == 7; };
    return map;
}

TEST(DeckRecords, EachKindGoesToItsList) {
    const DeckMap map = sixBySix();
    // A record's code holds the kind in its low four bits and a value above them: 2 + 16 * 4 is
    // kind 2 with value 4. Kind 3 lands in no list. Kind 11 at (5, 4) is accepted although that
    // cell holds no container; kinds 9 and 10 need one.
    const DeckRecords r = sortDeckRecords({{0, 0, 0}, {1, 0, 2 + 16 * 4}, {2, 0, 3}, {3, 0, 4}, {4, 0, 6}, {5, 0, 7},
                                           {1, 1, 9}, {1, 1, 10}, {5, 4, 11}},
                                          map);
    EXPECT_EQ(r.tags, (std::vector<ExterminationTag>{{0, 0, 0, 0}, {1, 2, 0, 4}, {7, 9, 0, 0}, {7, 10, 0, 0}, {29, 11, 0, 0}}));
    EXPECT_EQ(r.markers, (std::vector<ExterminationProp>{{3, 4}, {4, 6}}));
    EXPECT_EQ(r.panels, (std::vector<AccessPanel>{{5, 0}}));
}

TEST(DeckRecords, EveryBadRecordFailsWithItsText) {
    const DeckMap map = sixBySix();
    struct Case {
        ObjectiveRecord record;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{0, 0, 80}, kInvalidTagLocation},   // kind 0 with upper bits 5: above 79
        {{0, 0, 12}, kInvalidTagLocation},   // kind 12
        {{6, 0, 0}, kInvalidTagLocation},    // column outside
        {{0, 5, 0}, kInvalidTagLocation},    // row outside
        {{0, 0, 8}, kInvalidPanelLink},      // door 1 has sound code 0
        {{2, 2, 9}, kContainerMissing},      // no crate or locker on the cell
        {{2, 2, 10}, kContainerMissing},
    };
    // Each record is sorted alone, so its error cannot come from another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.code);
        EXPECT_EQ(errorOf([&] { sortDeckRecords({c.record}, map); }), c.error);
    }
    // With no doors at all, even the link to door 0 fails.
    DeckMap doorless = map;
    doorless.doorCodes.clear();
    EXPECT_EQ(errorOf([&] { sortDeckRecords({{0, 0, 7}}, doorless); }), kInvalidPanelLink);
    // Code 67 is kind 3, skipped; 79 is kind 15.
    EXPECT_EQ(errorOf([&] { sortDeckRecords({{0, 0, 67}}, map); }), "");
    // 79 passes the upper limit, 4 * 16 + 15, but its kind is still refused.
    EXPECT_EQ(errorOf([&] { sortDeckRecords({{0, 0, 79}}, map); }), kInvalidTagLocation);
}

TEST(DeckHeaderAndParts, CellsInsideTheGridAndOnePartBytePerCell) {
    const DeckMap map = sixBySix();
    // A column of 255 means no cell, and the row is then not checked, however large.
    EXPECT_EQ(headerCell(255, 99, map), -1);
    EXPECT_EQ(headerCell(5, 4, map), 29);
    EXPECT_EQ(errorOf([&] { headerCell(6, 0, map); }), kObjectiveOutsideMap);
    EXPECT_EQ(errorOf([&] { headerCell(0, 5, map); }), kObjectiveOutsideMap);

    std::vector<std::uint8_t> parts(30, 1);
    parts[29] = kExitPart;
    EXPECT_EQ(errorOf([&] { checkDeckParts(parts, map, 29); }), "");
    // Cell 28 has part 1, so an exit elevator there would lie outside the exit part.
    EXPECT_EQ(errorOf([&] { checkDeckParts(parts, map, 28); }), kDeckPartsMismatch);
    parts.push_back(kExitPart);
    // Cell 29 is still right, but 31 bytes for 30 cells is refused.
    EXPECT_EQ(errorOf([&] { checkDeckParts(parts, map, 29); }), kDeckPartsMismatch);
    EXPECT_EQ(errorOf([&] { checkDeckParts({}, map, 0); }), kDeckPartsMismatch);
}

}  // namespace
}  // namespace morvath
