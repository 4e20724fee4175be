/*
 * Tests two launcher helpers: readFileBytes on files under a temporary root, and decodeUtf8 on
 * byte strings held in memory. Neither reports an error: a file that cannot be read gives an empty
 * vector, and bad UTF-8 gives replacement characters.
 */
#include <gtest/gtest.h>

#include "fixtures/temp_root.h"
#include "launcher/text_files.h"

namespace morvath::launcher {
namespace {

TEST(TextFiles, AWholeFileIsReadAndAMissingOneGivesNothing) {
    fixtures::TempRoot root;
    std::vector<std::uint8_t> bytes(10000);
    // The cast keeps the low eight bits, so byte 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(readFileBytes(root.write("progress.txt", bytes)), bytes) << "three pieces: 4096, 4096 and 1808";
    EXPECT_TRUE(readFileBytes(root.write("empty.txt", {})).empty());
    EXPECT_TRUE(readFileBytes(root.path() / "missing.txt").empty());
    EXPECT_TRUE(readFileBytes(root.path()).empty()) << "a folder";
}

TEST(TextFiles, InvalidUtf8BecomesTheReplacementCharacter) {
    // U+FFFD in UTF-8. Bad bytes are replaced one by one, not per sequence: the cut-off E2 82
    // gives two, the surrogate ED A0 80 three.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain text", "Import failed", "Import failed"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xBF", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xBF"},
        {"a stray continuation byte", "a\x80z", "a" + r + "z"},
        {"a cut-off sequence at the end", "a\xE2\x82", "a" + r + r},
        {"an overlong slash", "\xC0\xAF", r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"a NUL byte", std::string("a\0b", 3), "a" + r + "b"},
        {"CR LF kept", "a\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace morvath::launcher
