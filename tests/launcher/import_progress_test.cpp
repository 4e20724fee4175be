/*
 * Checks how raw progress bytes become a percentage and a display text. The first line gives the
 * number, held to 0 to 100, and what follows the first line feed is the text; until that line feed
 * arrives there is no result at all.
 */
#include <gtest/gtest.h>

#include "launcher/import_progress.h"

namespace morvath::launcher {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ImportProgress, TheFirstLineIsReadAsStoiReadsItAndClamped) {
    // A number too big for int gives 0, not 100: the read fails before there is a value to clamp,
    // as it does for letters.
    struct Case {
        const char* name;
        std::string_view bytes;
        int percent;
        const char* text;
    } cases[] = {
        {"a carriage return before the line feed", "42\r\nReading", 42, "Reading"},
        {"above 100", "150\nCopying", 100, "Copying"},
        {"below 0", "-5\nstill shown", 0, "still shown"},
        {"letters", "abc\nshown too", 0, "shown too"},
        {"white space, a sign and trailing text", " \t+7 percent\nA\nB", 7, "A\nB"},
        {"out of the int range", "99999999999\nbig", 0, "big"},
        {"an empty first line", "\nno number", 0, "no number"},
        {"no text", "100\n", 100, ""},
        {"only the first line feed splits", "3\n\n\nx", 3, "\n\nx"},
        {"UTF-8 text kept, broken bytes replaced", "9\nCaf\xC3\xA9 \xC3", 9, "Caf\xC3\xA9 \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const std::optional<ImportProgress> progress = parseImportProgress(bytesOf(c.bytes));
        ASSERT_TRUE(progress.has_value()) << c.name;
        EXPECT_EQ(progress->percent, c.percent) << c.name;
        EXPECT_EQ(progress->text, c.text) << c.name;
    }
}

TEST(ImportProgress, NothingUntilTheFirstLineIsComplete) {
    // A carriage return alone does not end the line, so 42 followed by one still gives nothing.
    for (std::string_view bytes : {"", "42", "42\r", "100 Done"})
        EXPECT_FALSE(parseImportProgress(bytesOf(bytes)).has_value()) << bytes;
}

}  // namespace
}  // namespace morvath::launcher
