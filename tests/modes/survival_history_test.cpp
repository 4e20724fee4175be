/*
 * Pins down the text format of the Survival history and the rules for adding to it. The tests
 * follow a run through its stages: the scene's counters become a SurvivalRun, the run becomes one
 * line of text, and the line is appended to a file that is read back into runs. Reading is
 * lenient, so a damaged line costs one run and not the whole list. Appending is strict: the run's
 * recorded flag is set once its line is on the disk, and a failed attempt leaves it clear for a
 * later call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/failing_writers.h"
#include "fixtures/file_contents.h"
#include "fixtures/unreadable_entry.h"
#include "modes/survival_history.h"
#include "survival_scene.h"

namespace morvath {
namespace {

using fixtures::fileText;

// The eight numbers all differ, so two columns swapped in writing or in reading would show.
SurvivalRun sampleRun() {
    return SurvivalRun{L"Colony Hive", 42, 1, 612, 380, 64, 10, 0x403, 25750, L"Victory"};
}

TEST(SurvivalHistory, ALineHoldsTheRunAndReadsBackTheSame) {
    // The Skull mask is written in decimal, 0x403 as 1027, and the line carries its own line feed.
    EXPECT_EQ(survivalHistoryLine(sampleRun()), "\"Colony Hive\" 42 1 612 380 64 10 1027 25750 \"Victory\"\n");

    struct Case {
        const char* name;
        std::wstring arena;
        const char* quoted;  // how the name stands in the line
    } cases[] = {
        {"a double quote and a backslash are escaped", L"The \"Hive\" \\ 2", "\"The \\\"Hive\\\" \\\\ 2\""},
        {"an empty name", L"", "\"\""},
        {"other characters are written as UTF-8", L"K\u00f6nigin \u2620", "\"K\xc3\xb6nigin \xe2\x98\xa0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalRun run = sampleRun();
        run.name = c.arena;
        run.score = 18446744073709551615u;  // the score is 64-bit
        const std::string line = survivalHistoryLine(run);
        EXPECT_EQ(line.substr(0, std::string(c.quoted).size()), c.quoted);
        // The parser takes a line without its line end, so the trailing line feed is cut off
        // first.
        const auto back = parseSurvivalHistoryLine(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, run);
    }
}

TEST(SurvivalHistory, ADamagedLineIsSkippedAndTheLinesAroundItStillCount) {
    struct Case {
        const char* name;
        const char* line;
        // Whether the line yields a run. With the name's closing quote missing, the name runs on
        // to the quote before Quit, and the line then fails because a letter stands where the
        // first count should be.
        bool read;
    } cases[] = {
        {"a whole line", "\"A\" 1 2 3 4 5 6 7 8 \"Quit\"", true},
        {"text after the result is ignored", "\"A\" 1 2 3 4 5 6 7 8 \"Quit\" later fields", true},
        {"blanks and tabs between fields", "  \"A\"\t1 2  3 4 5 6 7 8\t\"Quit\"", true},
        {"a missing closing quote", "\"A 1 2 3 4 5 6 7 8 \"Quit\"", false},
        {"a result without its closing quote", "\"A\" 1 2 3 4 5 6 7 8 \"Quit", false},
        {"a name without quotes", "A 1 2 3 4 5 6 7 8 \"Quit\"", false},
        {"a count that is no number", "\"A\" 1 2 x 4 5 6 7 8 \"Quit\"", false},
        {"a negative count", "\"A\" 1 -2 3 4 5 6 7 8 \"Quit\"", false},
        {"a count past 32 bits", "\"A\" 4294967296 2 3 4 5 6 7 8 \"Quit\"", false},
        {"a score past 64 bits", "\"A\" 1 2 3 4 5 6 7 18446744073709551616 \"Quit\"", false},
        {"a count missing", "\"A\" 1 2 3 4 5 6 7 \"Quit\"", false},
        {"a line cut short", "\"A\" 1 2 3", false},
        {"an escape at the very end", "\"A\\", false},
        {"an empty line", "", false},
    };
    std::string file;
    std::size_t whole = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSurvivalHistoryLine(c.line).has_value(), c.read);
        // The line end depends on the good lines counted so far: the three good ones end in LF,
        // CRLF and LF, and the damaged ones after them in CRLF. Both line ends are thus tried on
        // lines that must be read.
        file += std::string(c.line) + (whole % 2 == 0 ? "\n" : "\r\n");
        whole += c.read ? 1 : 0;
    }
    file += "\"Last\" 9 9 9 9 9 9 9 9 \"Overrun\"";  // the last line needs no line end
    const std::vector<SurvivalRun> runs = parseSurvivalHistory(file);
    // Three good lines and the unterminated last one make four runs.
    ASSERT_EQ(runs.size(), whole + 1);
    EXPECT_EQ(runs.back().name, L"Last");
    EXPECT_EQ(runs.back().result, L"Overrun");
}

TEST(SurvivalHistory, TheRunRecordComesFromTheRunAndTheEnemyCounters) {
    SurvivalScene s;
    Scene& scene = s.scene;
    scene.levelPath = fixtures::gameLevelPath(s.root, "111");
    scene.load(false);
    SurvivalState& run = scene.survival;
    run.pack.name = L"Foundry Lair Pack";
    run.kills = 40;
    run.deaths = 2;
    // 3779 ticks at 30 a second are 125 whole seconds; the 29 ticks left over are dropped.
    run.runTicks = 125 * 30 + 29;
    run.wavesSurvived = 6;
    run.skullMask = 1u << 4 | 1u << 16;  // 20, not 225
    run.baseScore = 1000;
    scene.enemies->ammoSpent = 310;
    scene.enemies->shotsFired = 4;
    scene.enemies->shotsHit = 3;

    SurvivalRun record = makeSurvivalRun(scene, L"Overrun");
    // The score is the base times the Skull factor, 1000 * 20, and three hits out of four shots
    // give an accuracy of 75.
    EXPECT_EQ(record, (SurvivalRun{L"Foundry Lair Pack", 40, 2, 125, 310, 75, 6, 0x10010, 20000, L"Overrun"}));
    EXPECT_EQ(survivalRunSummary(record),
              L"Overrun\nScore: 20000\nKills: 40   Deaths: 2\nTime: 2:05\nAmmo used: 310   Accuracy: 75%\nWaves survived: 6");

    // Accuracy divides by the shots fired, so zero shots need an answer of their own.
    scene.enemies->shotsFired = 0;
    scene.enemies->shotsHit = 0;
    EXPECT_EQ(makeSurvivalRun(scene, L"Quit").accuracy, 0u) << "no shot fired";
    run.skullMask |= 1u << 7;
    EXPECT_EQ(makeSurvivalRun(scene, L"Quit").score, 0u) << "a fun skull leaves the run unscored";

    // In this mode the name is put together from a fixed prefix and the arena chosen in the menu,
    // here index 1; the pack's own name, "Foundry Lair Pack", is not used.
    run.pack.mode = "queens-revenge";
    scene.menu.survivalArena = 1;
    EXPECT_EQ(makeSurvivalRun(scene, L"Quit").name, L"Dirov'i Ravoder! - Foundry Lair");
    scene.enemies.reset();
    EXPECT_EQ(makeSurvivalRun(scene, L"Quit").ammoUsed, 0u) << "no enemy component";
}

TEST(SurvivalHistory, AppendingWritesOneLineARunAndOnlyWhenTheLineIsWhole) {
    SurvivalScene s;
    Scene& scene = s.scene;
    SurvivalState& run = scene.survival;
    run.pack.name = L"Colony Hive";

    EXPECT_FALSE(appendSurvivalHistory(scene, L"Quit")) << "no run is active";
    EXPECT_FALSE(std::filesystem::exists(s.historyFile()));

    run.runActive = true;
    // Stands in for a disk that takes nothing: it reports failure without writing a byte.
    const plat::FileWriter full = [](int, std::string_view) { return false; };
    EXPECT_FALSE(appendSurvivalHistory(scene, L"Quit", full));
    EXPECT_FALSE(run.recorded);
    EXPECT_EQ(fileText(s.historyFile()), "") << "the failed line leaves nothing behind";

    EXPECT_TRUE(appendSurvivalHistory(scene, L"Quit")) << "a later call tries again";
    EXPECT_TRUE(run.recorded);
    // Success here means the run has its line, not that this call wrote one; the file below still
    // says "Quit".
    EXPECT_TRUE(appendSurvivalHistory(scene, L"Restarted")) << "recorded already";
    EXPECT_EQ(fileText(s.historyFile()), "\"Colony Hive\" 0 0 0 0 0 0 0 0 \"Quit\"\n");

    // A history whose last line was cut short by an older program keeps the new line whole.
    s.root.writeText("survival_history.txt", "\"Colony Hive\" 1 2");
    // Clearing the flag lets the same run be written a second time.
    run.recorded = false;
    EXPECT_TRUE(appendSurvivalHistory(scene, L"Victory"));
    const std::vector<SurvivalRun> runs = readSurvivalHistory(s.historyFile());
    // The fragment has no line end. Had the new line been joined to it, the two would have failed
    // to parse as one and no run would be left.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().result, L"Victory");

    EXPECT_TRUE(readSurvivalHistory(s.root.path() / "missing.txt").empty());
    EXPECT_EQ(survivalHistoryPath(scene.menu), s.root.path() / "survival_history.txt");
}

TEST(SurvivalHistory, ARunOnTheDiskIsRecordedOnceWhenClosingTheFileFails) {
    SurvivalScene s;
    Scene& scene = s.scene;
    scene.survival.pack.name = L"Colony Hive";
    scene.survival.runActive = true;
    // The line reached the file before the close failed, so the run counts as recorded. Treating
    // this as a failure would make the next call write the same run twice.
    EXPECT_TRUE(appendSurvivalHistory(scene, L"Quit", fixtures::closeFailsAfterWriting()));
    EXPECT_TRUE(appendSurvivalHistory(scene, L"Quit"));
    EXPECT_EQ(fileText(s.historyFile()), "\"Colony Hive\" 0 0 0 0 0 0 0 0 \"Quit\"\n");
}

TEST(SurvivalHistory, AHistoryThatCannotBeReadListsNoRunsAndTakesNoLineItCannotHold) {
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        SurvivalScene s;
        std::vector<std::string> lines;
        s.scene.sessionLine = [&](std::string_view line) { lines.emplace_back(line); };
        fixtures::placeUnreadable(s.historyFile(), entry);
        // This reader tells a failed read from an empty history; the one below turns both into an
        // empty list.
        EXPECT_FALSE(readSurvivalHistoryFile(s.historyFile()));
        EXPECT_TRUE(readSurvivalHistory(s.historyFile()).empty());
        // The menu's list, through the game modes' reader: empty, and one line in the log.
        ASSERT_TRUE(s.scene.menu.services.readSurvivalHistory);
        EXPECT_TRUE(s.scene.menu.services.readSurvivalHistory(s.scene.menu).empty());
        // One line after three reads: the two direct readers above log nothing, and the menu's
        // reader does.
        EXPECT_EQ(lines, std::vector<std::string>{"survival_history.txt could not be read; no runs are listed"});
        if (entry == fixtures::UnreadableEntry::hugeFile) continue;  // a line added at its end harms none
        // With a run active, the refusal below comes from the history and not from there being
        // nothing to record.
        s.scene.survival.runActive = true;
        EXPECT_FALSE(appendSurvivalHistory(s.scene, L"Quit"));
        EXPECT_TRUE(fixtures::stillUnreadable(s.historyFile(), entry));
    }
}

}  // namespace
}  // namespace morvath
