/*
 * Feeds argument lists to parseCommandLine and compares the fields of the CommandLine that comes
 * back, among them the log flag, the renderer number, absolute paths, the crash switch and the
 * chosen self-check. Much of it is table driven: each row is parsed afresh, so no state passes
 * between rows, and its name is printed when it fails. Two rules recur: an option counts when it
 * is a whole argument, and a word taken as another option's value is not an option itself. The
 * dispatch test walks selfCheckDispatchOrder(), so the parser and that order cannot drift apart
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/command_line.h"

namespace morvath::app {
namespace {

// Fixes the folder that relative paths are joined to, so the expected paths do not depend on where
// the tests run. The program's own word must come first, as the parser leaves it out of
// CommandLine::arguments.
CommandLine parse(std::vector<std::string> arguments) {
    return parseCommandLine(arguments, "/home/player/game");
}

// The two flags are separate: --panel-audit turns the log off without setting selfCheckRunning,
// while --self-test does both. --extermination-views keeps the log when alone, but --level-soak
// beside it turns the log off.
TEST(CommandLine, TheSessionLogIsOffOnlyForAWholeSelfCheckArgument) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool sessionLog;
        // Follows the option loop's own checks, not every check: it is false for
        // --survival-self-test although that selects one.
        bool selfCheckRunning;
    } cases[] = {
        {"a plain start", {"/games/kelvarin"}, true, false},
        {"installed under a folder named like a check",
         {"/home/p/my-test/audit/sweep/soak-benchmark-check/decompilation/cpp/build/kelvarin"}, true, false},
        {"a level chosen by the player", {"kelvarin", "--level", "/levels/L121LEV.MAP"}, true, false},
        {"a level in a folder with a check's word", {"kelvarin", "--level", "/x/--self-test/L1.MAP"}, true, false},
        {"an option that merely contains a check", {"kelvarin", "--self-test-please"}, true, false},
        {"--self-test", {"kelvarin", "--self-test"}, false, true},
        {"a check of the option loop among others", {"kelvarin", "--renderer", "dx12", "--egg-self-test"}, false, true},
        {"an audit", {"kelvarin", "--panel-audit"}, false, false},
        {"the Survival check", {"kelvarin", "--survival-self-test"}, false, false},
        {"the replay check", {"kelvarin", "--check-replay", "run.qxr"}, false, false},
        {"the replay check without its file is ignored", {"kelvarin", "--check-replay"}, true, false},
        {"the benchmark", {"kelvarin", "--render-benchmark"}, false, true},
        {"a modifier alone", {"kelvarin", "--no-view-culling"}, true, false},
        {"the Extermination views keep the log", {"kelvarin", "--extermination-views"}, true, false},
        {"the Extermination shot keeps the log", {"kelvarin", "--extermination-shot"}, true, false},
        {"a view check with another check", {"kelvarin", "--extermination-views", "--level-soak"}, false, false},
        {"the crash switches keep the log", {"kelvarin", "--simulate-crash"}, true, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.sessionLog, c.sessionLog) << c.name;
        EXPECT_EQ(line.selfCheckRunning, c.selfCheckRunning) << c.name;
    }
}

// Names map to numbers: dx11 is 0, dx12 is 1, vulkan is 2 and software is 3. A missing value and
// an unknown one differ: the first gives kRendererFromSettings and lets the settings decide, the
// second gives 0 and overrides them, so "Software" with a capital ends up on Direct3D 11.
TEST(CommandLine, TheRendererIsTakenFromTheLastValueGiven) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::int32_t renderer;
    } cases[] = {
        {"not given: the settings decide", {"kelvarin"}, kRendererFromSettings},
        {"dx11", {"kelvarin", "--renderer", "dx11"}, 0},
        {"dx12", {"kelvarin", "--renderer", "dx12"}, 1},
        {"vulkan", {"kelvarin", "--renderer", "vulkan"}, 2},
        {"software", {"kelvarin", "--renderer", "software"}, 3},
        {"opengl, as the launcher names the GPU renderer here", {"kelvarin", "--renderer", "opengl"}, 0},
        {"an unknown name is Direct3D 11", {"kelvarin", "--renderer", "metal"}, 0},
        {"case matters", {"kelvarin", "--renderer", "Software"}, 0},
        {"without a value it matches nothing", {"kelvarin", "--renderer"}, kRendererFromSettings},
        {"a later one wins", {"kelvarin", "--renderer", "software", "--renderer", "vulkan"}, 2},
        {"only a whole argument", {"kelvarin", "--renderer=software"}, kRendererFromSettings},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.arguments).rendererChoice, c.renderer) << c.name;
}

TEST(CommandLine, PathsAreMadeAbsoluteAndValuesAreNotReadAsOptions) {
    // The relative level is joined to the folder and then normalised:
    // /home/player/game/maps/../L121LEV.MAP becomes /home/player/game/L121LEV.MAP. Path equality
    // compares element by element without resolving "..", so leaving out the normalising would
    // fail here.
    const CommandLine relative = parse({"kelvarin", "--level", "maps/../L121LEV.MAP", "--check-replay", "r.qxr"});
    EXPECT_EQ(relative.level, std::filesystem::path("/home/player/game/L121LEV.MAP"));
    EXPECT_EQ(relative.replayToCheck, std::filesystem::path("/home/player/game/r.qxr"));

    const CommandLine absolute = parse({"kelvarin", "--level", "/data/L111LEV.MAP"});
    EXPECT_EQ(absolute.level, std::filesystem::path("/data/L111LEV.MAP"));
    EXPECT_TRUE(absolute.replayToCheck.empty());

    // The word after --level is consumed whatever it looks like, so --self-test becomes a file
    // name in the working folder and the session log stays on.
    const CommandLine value = parse({"kelvarin", "--level", "--self-test"});
    EXPECT_EQ(value.level, std::filesystem::path("/home/player/game/--self-test"));
    EXPECT_TRUE(value.selfCheck.empty()) << "the level's value is not an option";
    EXPECT_TRUE(value.sessionLog);

    // A missing level is asked for as a truth value, a missing replay as an empty path.
    EXPECT_FALSE(parse({"kelvarin", "--level"}).level) << "an option without its value is ignored";
}

// Crash and error each win over abort, even when abort comes first on the command line, so the
// order lies in the parser and not in the arguments.
TEST(CommandLine, CrashSwitchesActInTheirOwnOrderAndOnlyAsWholeArguments) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        CrashSwitch expected;
    } cases[] = {
        {"none", {"kelvarin"}, CrashSwitch::None},
        {"crash", {"kelvarin", "--simulate-crash"}, CrashSwitch::Crash},
        {"error", {"kelvarin", "--simulate-error"}, CrashSwitch::Error},
        {"abort", {"kelvarin", "--simulate-abort"}, CrashSwitch::Abort},
        {"crash before abort, whatever the order", {"kelvarin", "--simulate-abort", "--simulate-crash"}, CrashSwitch::Crash},
        {"error before abort", {"kelvarin", "--simulate-abort", "--simulate-error"}, CrashSwitch::Error},
        {"a longer word", {"kelvarin", "--simulate-crash-report"}, CrashSwitch::None},
        {"in the program's path", {"/tmp/--simulate-crash/kelvarin"}, CrashSwitch::None},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.arguments).crashSwitch, c.expected) << c.name;
}

// Dispatch goes through three groups: the replay check, the dispatch list, then the option loop's
// checks. The first match runs, but the mark depends on the whole command line:
// --survival-self-test is unmarked alone and marked when --egg-self-test stands beside it, though
// the egg check itself does not run.
TEST(CommandLine, OneCheckIsDispatchedInTheFixedOrderWithItsMark) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* check;
        // Not the same as selfCheckRunning: --panel-audit is marked here, yet it leaves that flag
        // false in the session log table.
        bool marked;
    } cases[] = {
        {"none", {"kelvarin"}, "", false},
        {"--self-test", {"kelvarin", "--self-test"}, "--self-test", true},
        {"a longer word selects nothing", {"kelvarin", "--self-test-please"}, "", false},
        {"an audit's text inside a word selects nothing", {"kelvarin", "x--panel-audit"}, "", false},
        {"an audit", {"kelvarin", "--panel-audit"}, "--panel-audit", true},
        {"a loop-marked check alone", {"kelvarin", "--survival-self-test"}, "--survival-self-test", false},
        {"the dispatch list before the loop's checks, marked by them",
         {"kelvarin", "--egg-self-test", "--survival-self-test"}, "--survival-self-test", true},
        {"the loop's checks in their own order", {"kelvarin", "--self-test", "--enemy-self-test"}, "--enemy-self-test",
         true},
        {"all levels before the door panels", {"kelvarin", "--door-panel-self-test", "--all-levels-self-test"},
         "--all-levels-self-test", true},
        {"the audio device check is the benchmark with sound",
         {"kelvarin", "--render-benchmark", "--audio-device-self-test"}, "--audio-device-self-test", true},
        {"photo mode is in the list and in the loop", {"kelvarin", "--egg-self-test", "--photo-mode-self-test"},
         "--photo-mode-self-test", true},
        {"photo mode alone marks itself", {"kelvarin", "--photo-mode-self-test"}, "--photo-mode-self-test", true},
        {"the list in its order", {"kelvarin", "--marrowfen-self-test", "--goop-panel-self-test"},
         "--goop-panel-self-test", false},
        {"the co-op network check alone", {"kelvarin", "--coop-network-self-test"}, "--coop-network-self-test", false},
        {"the replay check before everything", {"kelvarin", "--panel-audit", "--check-replay", "r.qxr"}, "--check-replay",
         false},
        {"the replay check marked by the loop", {"kelvarin", "--check-replay", "r.qxr", "--self-test"}, "--check-replay",
         true},
        {"a replay's name holding a check", {"kelvarin", "--check-replay", "my--level-soak.qxr"}, "--check-replay", false},
        {"the replay check without its file", {"kelvarin", "--check-replay"}, "", false},
        {"a level's path holding a check", {"kelvarin", "--level", "levels/my--level-soak/L111LEV.MAP"}, "", false},
        {"a level's path that is a check", {"kelvarin", "--level", "--level-soak"}, "", false},
        {"the program's folder", {"/tmp/--self-test/--level-soak/kelvarin"}, "", false},
        {"the renderer's value", {"kelvarin", "--renderer", "--gpu-self-test"}, "", false},
        {"an option given twice runs once", {"kelvarin", "--shoot-sweep", "111", "--shoot-sweep"}, "--shoot-sweep", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.selfCheck, c.check) << c.name;
        EXPECT_EQ(line.checkMarked, c.marked) << c.name;
    }
}

TEST(CommandLine, EveryCheckIsSelectedByItsWholeArgumentOnlyAndTheEarlierOfTwoRuns) {
    const std::vector<std::string_view> order = selfCheckDispatchOrder();
    // The positions matter below: index 0 is the replay check, 1 to 41 are the list and 42 to 70
    // the loop's checks. A wrong size stops the test here, because the bound of 41 would then cut
    // in the wrong place.
    ASSERT_EQ(order.size(), 1u + 41u + 29u) << "the replay check, the list, the loop's checks (photo mode in both)";
    ASSERT_EQ(order.front(), kCheckReplayOption);
    int loopMarked = 0;
    // Starts at 1 because --check-replay without its file is ignored and so cannot be tried alone.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::string option(order[i]);
        if (option == "--photo-mode-self-test" && i > 41) continue;  // its place in the list comes first
        const CommandLine alone = parse({"kelvarin", option});
        EXPECT_EQ(alone.selfCheck, option);
        EXPECT_TRUE(isSelfCheckOption(option));
        // Counted by the flag an option sets when given alone, not by its place in the order, so
        // the total need not equal the 29 entries at the end.
        loopMarked += alone.selfCheckRunning ? 1 : 0;
        // Four near misses: a letter before, a letter after, an attached value, and the option as
        // the last part of a path. A parser that searched for the text instead of comparing words
        // would accept them all.
        for (const std::string& longer : {"x" + option, option + "x", option + "=1", "/p/" + option}) {
            EXPECT_TRUE(parse({"kelvarin", longer}).selfCheck.empty()) << longer;
        }
        // The later option is put first on the command line, so the earlier one can win through
        // the dispatch order alone. Neighbours that are the same option are passed over, because
        // parsing it against itself would prove nothing.
        if (i + 1 < order.size() && order[i + 1] != order[i]) {
            const std::string later(order[i + 1]);
            EXPECT_EQ(parse({"kelvarin", later, option}).selfCheck, option) << option << " before " << later;
        }
    }
    EXPECT_EQ(loopMarked, 30) << "the option loop's own list";
    EXPECT_FALSE(isSelfCheckOption("--compact-ui")) << "a modifier selects no check";
    EXPECT_FALSE(isSelfCheckOption("--level"));
}

TEST(CommandLine, ModifiersAndTheWordsAfterTheProgramAreKept) {
    const CommandLine line = parse({"/g/kelvarin", "--render-benchmark", "--no-view-culling", "--verify-view-culling",
                                    "--compact-ui", "--no-fast-opaque", "111"});
    EXPECT_TRUE(line.noViewCulling);
    EXPECT_TRUE(line.verifyViewCulling);
    EXPECT_TRUE(line.compactUi);
    EXPECT_TRUE(line.noFastOpaque);
    // The list starts after the program's word, while whole includes it and joins the words with
    // single spaces.
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"--render-benchmark", "--no-view-culling",
                                                         "--verify-view-culling", "--compact-ui", "--no-fast-opaque",
                                                         "111"}));
    EXPECT_EQ(line.whole, "/g/kelvarin --render-benchmark --no-view-culling --verify-view-culling --compact-ui "
                          "--no-fast-opaque 111");
    // Three places where a modifier's text must have no effect: a folder of the program, the value
    // of --level and the tail of a longer word.
    const CommandLine inside = parse({"/g/--compact-ui/kelvarin", "--level", "/x/--no-view-culling/L.MAP", "x--compact-ui"});
    EXPECT_FALSE(inside.compactUi);
    EXPECT_FALSE(inside.noViewCulling);
}

}  // namespace
}  // namespace morvath::app
