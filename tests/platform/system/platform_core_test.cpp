/*
 * Checks small platform helpers that share no state: program paths, calendar time, UTF conversion,
 * system facts, appending to a log and the privacy filter. Most tests run a table of named rows
 * through one pure function, so a new case is a new row. A few ask the real host instead and can
 * only check what holds on any Linux machine, such as a core count above zero. The filter tests
 * build on each other: replaceCaseInsensitive sets the matching rules, and PrivacyFilter's results
 * for profile folder and user name follow them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fixtures/temp_root.h"
#include "platform/system/append_file.h"
#include "platform/system/local_time.h"
#include "platform/diagnostics/privacy_filter.h"
#include "platform/system/process.h"
#include "platform/system/system_facts.h"
#include "platform/system/utf8.h"

namespace morvath::plat {
namespace {

TEST(Process, RootFolderDropsTheLastFourComponents) {
    struct Case {
        const char* name;
        const char* program;
        const char* root;
    } cases[] = {
        {"installed layout", "/games/morvath/decompilation/cpp/build/kelvarin", "/games/morvath"},
        {"exactly four deep", "/a/b/c/kelvarin", "/"},
        {"shallower than four", "/kelvarin", "/"},
    };
    // /a/b/c/kelvarin loses kelvarin, c, b and a, which leaves "/". A shorter path also stops at
    // "/", because the parent of the root is the root.
    for (const Case& c : cases) EXPECT_EQ(rootFolderOf(c.program), std::filesystem::path(c.root)) << c.name;
}

TEST(Process, ExecutablePathIsThisTestProgram) {
    const std::filesystem::path self = executablePath();
    EXPECT_TRUE(self.is_absolute());
    // Tied to the name of the test executable, so renaming that build target breaks this line.
    EXPECT_EQ(self.filename(), "platform_tests");
}

TEST(Process, WholeCommandLineJoinsTheArgumentsProgramFirst) {
    const char* argv[] = {"/opt/game/kelvarin", "--renderer", "software"};
    // The arguments are joined by single blanks with no quoting, so the text is for reading and
    // cannot be split back reliably.
    EXPECT_EQ(wholeCommandLine(argv), "/opt/game/kelvarin --renderer software");
    EXPECT_EQ(wholeCommandLine({}), "");
}

TEST(LocalTime, CalendarFieldsOfEpochSeconds) {
    struct Case {
        const char* name;
        std::int64_t seconds;
        unsigned year, month, day, hour, minute, second;
    } cases[] = {
        {"epoch", 0, 1970, 1, 1, 0, 0, 0},
        {"leap day", 951782400 + 3600 * 13 + 61, 2000, 2, 29, 13, 1, 1},
        {"test stamp", 1767323045, 2026, 1, 2, 3, 4, 5},
        {"before epoch", -1, 1969, 12, 31, 23, 59, 59},
    };
    for (const Case& c : cases) {
        // The milliseconds are passed through untouched. For the leap day, 951782400 is midnight
        // of 29 February 2000, and 13 hours plus 61 seconds give 13:01:01. Second -1 must round
        // down to the previous day, where plain integer division would round towards zero.
        const LocalTime t = calendarTimeOf(c.seconds, 7);
        EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
                  (std::array{c.year, c.month, c.day, c.hour, c.minute, c.second, 7u}))
            << c.name;
    }
}

TEST(LocalTime, SignalSafeReadingAgreesWithTheHostLocalTime) {
    const HostWallClock clock;
    // The ordinary reading has to come first, since the difference below is taken as in-signal
    // minus ordinary.
    const LocalTime ordinary = clock.localTime();
    const LocalTime inSignal = clock.localTimeInSignal();
    // Same zone and, barring a minute boundary between the two reads, the same minute.
    EXPECT_EQ(ordinary.year * 10000 + ordinary.month * 100 + ordinary.day,
              inSignal.year * 10000 + inSignal.month * 100 + inSignal.day);
    // The fields are unsigned, so an in-signal time that lies earlier wraps to a huge number and
    // fails too; only 0 or 1 minute passes.
    EXPECT_LE((inSignal.hour * 60 + inSignal.minute) - (ordinary.hour * 60 + ordinary.minute), 1u);
}

TEST(Utf8, ConvertsUtf16IncludingPairsAndLoneSurrogates) {
    EXPECT_EQ(toUtf8(u""), "");
    EXPECT_EQ(toUtf8(u"C:\\Users\\Zoë"), "C:\\Users\\Zo\xC3\xAB");
    // The euro sign takes three bytes. The emoji is a surrogate pair in UTF-16 and must become one
    // four-byte sequence, not two of three bytes.
    EXPECT_EQ(toUtf8(u"\u20AC\U0001F600"), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A half without its partner becomes U+FFFD (EF BF BD), and the x after it is kept.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Utf8, WideTextBecomesUtf8AndUtf8BecomesUtf16Units) {
    EXPECT_EQ(toUtf8(std::wstring_view(L"Paused \u2014 \U0001F600")), "Paused \xE2\x80\x94 \xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(std::wstring(1, wchar_t(0xDC00))), "\xEF\xBF\xBD");
    // The continuation byte row splits its literal because a b directly after \x80 would be read
    // as another hex digit.
    struct Case {
        const char* name;
        std::string_view utf8;
        std::u16string expected;
    } cases[] = {
        {"ASCII", "Enter", u"Enter"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"a pair for U+1F600", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"cut short", "\xE2\x82", u"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        // A malformed sequence gives one U+FFFD as a whole, not one per byte: the two bytes C0 AF
        // and the four bytes F4 90 80 80 each become a single mark.
        EXPECT_EQ(toUtf16(c.utf8), c.expected) << c.name;
        // Wide text holds the same code points, a pair as one.
        std::wstring wide;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const char16_t unit = c.expected[i];
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // For D83D DE00 the halves give 0x3D << 10 = 0xF400 and 0x200, and with 0x10000
                // that is 0x1F600. The ++i uses up the low half, so a high half in the table must
                // have one after it.
                wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (c.expected[++i] - 0xDC00));
            } else {
                wide += static_cast<wchar_t>(unit);
            }
        }
        EXPECT_EQ(toWide(c.utf8), wide) << c.name;
    }
}

TEST(SystemFacts, SystemBlockLinesEndInCrlf) {
    SystemFacts facts;
    facts.os = "Linux 6.1.0 (#1 SMP) x86_64";
    facts.cpuBrand = "Test CPU 3000";
    facts.logicalCores = 8;
    // Memory is divided by 2^30 although the label says GB: this value prints as 16.1, while
    // dividing by 10^9 would give 17.3.
    facts.physicalMemoryBytes = 17179869184ull + 107374182ull;  // 16.1 GiB
    facts.displayWidth = 1920;
    facts.displayHeight = 1080;
    EXPECT_EQ(describeSystem(facts),
              "OS: Linux 6.1.0 (#1 SMP) x86_64\r\nCPU: Test CPU 3000 (8 logical cores)\r\nRAM: 16.1 GB\r\n"
              "Display: 1920x1080\r\n");
    // The block above had no GPU line because the field was empty; once filled, the line appears
    // between RAM and Display.
    facts.gpu = "llvmpipe";
    EXPECT_NE(describeSystem(facts).find("RAM: 16.1 GB\r\nGPU: llvmpipe\r\nDisplay: "), std::string::npos);
}

TEST(SystemFacts, HostFactsNameTheKernelCoresAndMemory) {
    const SystemFacts facts = hostSystemFacts();
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(facts.os.rfind("Linux ", 0), 0u) << facts.os;
    EXPECT_GT(facts.logicalCores, 0u);
    EXPECT_GT(facts.physicalMemoryBytes, 0u);
}

TEST(AppendFile, AppendsToWhatIsThereAndReadsBackAtOnce) {
    fixtures::TempRoot root;
    const auto path = root.writeText("log.txt", "old\n");
    AppendFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.append("new\n"));
    // Reads through a second handle while the AppendFile is still open, so text held back in a
    // buffer would be missed.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old\nnew\n");
    EXPECT_TRUE(lastWriteTime(path).has_value());
    EXPECT_FALSE(lastWriteTime(root.path() / "missing").has_value());
    // The file would be created, but its missing folder is not.
    EXPECT_FALSE(AppendFile(root.path() / "no" / "folder.txt").isOpen());
    EXPECT_FALSE(writeAndFlush(-1, "x", 1));
}

TEST(PrivacyFilter, ReplaceCaseInsensitiveRules) {
    struct Case {
        const char* name;
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"every match in any case", "Alice met ALICE and alice", "alice", "<user>", "<user> met <user> and <user>"},
        {"search goes on after the replacement", "aaaa", "aaa", "aaab", "aaaba"},
        {"replacement holding the pattern is not replaced again", "xabcx", "abc", "ABCabc", "xABCabcx"},
        {"pattern of two bytes never replaced", "ab ab", "ab", "<user>", "ab ab"},
        {"pattern of three bytes replaced", "bob Bob", "bob", "<user>", "<user> <user>"},
        {"no match", "nothing here", "alice", "<user>", "nothing here"},
        {"only ASCII letters fold", "\xC3\x89VE \xC3\xA9ve", "\xC3\xA9ve", "X", "\xC3\x89VE X"},
    };
    // For "aaaa" with "aaa" to "aaab", the first three letters are replaced and the search resumes
    // behind the new text at the last a, giving "aaaba". Going on behind the replacement also
    // keeps a replacement that holds the pattern from looping. The accented row differs by just
    // the bit that separates ASCII cases (89 and A9), so folding must test for letters first.
    for (const Case& c : cases)
        EXPECT_EQ(replaceCaseInsensitive(c.text, c.pattern, c.replacement), c.expected) << c.name;
}

TEST(PrivacyFilter, HidesTheProfileFolderInEveryFormThenTheUserName) {
    struct Case {
        const char* name;
        const char* profile;
        const char* user;
        const char* text;
        const char* expected;
    } cases[] = {
        {"backslash form", "C:\\Users\\Alice", "alice", "at C:\\Users\\Alice\\x", "at ~\\x"},
        {"slash form", "C:\\Users\\Alice", "alice", "at C:/Users/Alice/x", "at ~/x"},
        {"mixed case", "C:\\Users\\Alice", "alice", "at c:\\USERS\\aLiCe\\x", "at ~\\x"},
        {"home as read", "/home/alice", "alice", "/home/alice/game and /HOME/Alice", "~/game and ~"},
        {"home in backslash form", "/home/alice", "alice", "\\home\\alice\\game", "~\\game"},
        {"user name after the profile", "/home/alice", "alice", "alice on /home/alice", "<user> on ~"},
        {"user name of two bytes stays", "/home/ab", "ab", "ab wrote /home/ab/x", "ab wrote ~/x"},
        {"home with a separator at its end", "/home/alice/", "alice", "/home/alice/game", "~/game"},
        {"nothing known hides nothing", "", "", "/home/alice", "/home/alice"},
    };
    // The folder has to go before the name: replacing alice first would turn /home/alice into
    // /home/<user>, which no longer matches the profile. A two-byte name is too short to be
    // replaced, yet /home/ab is long enough and still becomes ~.
    for (const Case& c : cases) EXPECT_EQ(PrivacyFilter(c.profile, c.user).scrub(c.text), c.expected) << c.name;
}

TEST(PrivacyFilter, ScrubIntoSmallBuffersCutsWithoutOverrunning) {
    const PrivacyFilter filter("/home/bob", "bob");
    char first[10];
    char second[10];
    // The full result would be "x ~/y and <user>"; its first ten bytes end just before the mark,
    // which fills the buffer exactly.
    EXPECT_EQ(filter.scrubInto("x /home/bob/y and bob", first, second), "x ~/y and ");
    // Text can grow: four times bob is 12 bytes, and four times <user> is 24, so the limit for 12
    // bytes must be at least 24.
    EXPECT_GE(filter.maxScrubbedSize(12), filter.scrub("bobbobbobbob").size());
}

}  // namespace
}  // namespace morvath::plat
