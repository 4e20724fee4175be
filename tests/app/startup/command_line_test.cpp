#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/command_line.h"

namespace morvath::app {
namespace {

CommandLine parse(std::vector<std::string> arguments) {
    return parseCommandLine(arguments, "/home/player/game");
}

TEST(CommandLine, TheSessionLogIsOffOnlyForAWholeSelfCheckArgument) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool sessionLog;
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
        {"an unknown name is Direct3D 11", {"kelvarin", "--renderer", "opengl"}, 0},
        {"case matters", {"kelvarin", "--renderer", "Software"}, 0},
        {"without a value it matches nothing", {"kelvarin", "--renderer"}, kRendererFromSettings},
        {"a later one wins", {"kelvarin", "--renderer", "software", "--renderer", "vulkan"}, 2},
        {"only a whole argument", {"kelvarin", "--renderer=software"}, kRendererFromSettings},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.arguments).rendererChoice, c.renderer) << c.name;
}

TEST(CommandLine, PathsAreMadeAbsoluteAndValuesAreNotReadAsOptions) {
    const CommandLine relative = parse({"kelvarin", "--level", "maps/../L121LEV.MAP", "--check-replay", "r.qxr"});
    EXPECT_EQ(relative.level, std::filesystem::path("/home/player/game/L121LEV.MAP"));
    EXPECT_EQ(relative.replayToCheck, std::filesystem::path("/home/player/game/r.qxr"));

    const CommandLine absolute = parse({"kelvarin", "--level", "/data/L111LEV.MAP"});
    EXPECT_EQ(absolute.level, std::filesystem::path("/data/L111LEV.MAP"));
    EXPECT_TRUE(absolute.replayToCheck.empty());

    const CommandLine value = parse({"kelvarin", "--level", "--self-test"});
    EXPECT_EQ(value.level, std::filesystem::path("/home/player/game/--self-test"));
    EXPECT_TRUE(value.selfChecks.empty()) << "the level's value is not an option";
    EXPECT_TRUE(value.sessionLog);

    EXPECT_FALSE(parse({"kelvarin", "--level"}).level) << "an option without its value is ignored";
}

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

TEST(CommandLine, TheSelfChecksAreListedInTheOrderGivenAndTheWholeLineIsKept) {
    const CommandLine line = parse({"/g/kelvarin", "--panel-audit", "--compact-ui", "--self-test"});
    EXPECT_EQ(line.selfChecks, (std::vector<std::string>{"--panel-audit", "--self-test"}));
    EXPECT_EQ(line.whole, "/g/kelvarin --panel-audit --compact-ui --self-test");
    EXPECT_TRUE(isSelfCheckOption("--4k-performance-self-test"));
    EXPECT_TRUE(isSelfCheckOption("--check-replay"));
    EXPECT_FALSE(isSelfCheckOption("--compact-ui")) << "a modifier selects no check";
    EXPECT_FALSE(isSelfCheckOption("--level"));
}

}  // namespace
}  // namespace morvath::app
