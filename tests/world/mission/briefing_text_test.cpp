/*
 * Checks how a mission code becomes a dotted key and how the block under that key is cut out of a
 * text stream. The title follows the key on its line; the text starts after the next line holding
 * a lone * and runs to the following one or to the end of the stream.
 */
#include "world/mission/briefing_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace morvath {
namespace {

TEST(BriefingText, KeyJoinsTheCodeWithDots) {
    EXPECT_EQ(briefingKey("111"), "1.1.1");
    EXPECT_EQ(briefingKey("3"), "3");
    EXPECT_EQ(briefingKey(""), "");
}

TEST(BriefingText, ReadsTheBlockOfTheKey) {
    struct Case {
        const char* name;
        std::string file;
        bool found;
        std::wstring title;
        std::wstring marked;
        std::wstring plain;
    } cases[] = {
        {"plain block, CRLF lines", "1.1.2 Other\r\n*\r\nno\r\n*\r\n1.1.1 Landing Zone\r\nskipped\r\n*\r\nGo in.\r\n*\r\nafter\r\n",
         true, L"Landing Zone", L"Go in.\n", L"Go in.\n"},
        {"# stands for an empty line", "1.1.1 T\n*\nA\n#\nB\n*\n", true, L"T", L"A\n\nB\n", L"A\n\nB\n"},
        {"markers &0 and &1", "1.1.1 T\n*\n&0Red&1 text & more &2\n*\n", true, L"T", L"\x02Red\x01 text & more &2\n",
         L"Red text & more &2\n"},
        {"no second * reads to the end", "1.1.1 T\n*\nA\nB", true, L"T", L"A\nB\n", L"A\nB\n"},
        {"no text before the first *", "1.1.1 T\nskipped\n", true, L"T", L"", L""},
        {"key must be followed by a blank", "1.1.11 Wrong\n*\nX\n*\n1.1.1\n", false, L"", L"", L""},
        {"empty title after the blank", "1.1.1 \n*\nX\n*\n", true, L"", L"X\n", L"X\n"},
        {"UTF-8 text becomes wide", "1.1.1 Caf\xC3\xA9\n*\n\xE2\x82\xAC\n*\n", true, L"Caf\u00E9", L"\u20AC\n", L"\u20AC\n"},
        {"a lone * line inside the text after the first closes it", "1.1.1 T\n*\nA\n*\n*\nB\n", true, L"T", L"A\n", L"A\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.file);
        // The code "111" is searched as "1.1.1" plus a blank, so "1.1.11 Wrong" and a bare "1.1.1"
        // both miss and leave the texts empty.
        const BriefingBlock block = parseBriefingBlock(in, "111");
        EXPECT_EQ(block.found, c.found);
        EXPECT_EQ(block.name, c.title);
        // Marked text turns &0 into \x02 and &1 into \x01, plain text drops both, and &2 or a lone
        // & stays as written in either.
        EXPECT_EQ(block.markedText, c.marked);
        EXPECT_EQ(block.plainText, c.plain);
    }
}

}  // namespace
}  // namespace morvath
