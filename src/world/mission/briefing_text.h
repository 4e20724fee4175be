#pragma once
// The mission block of the disc's language file (MISSIONU.TXT): a title line keyed by the level
// code with dots ("1.1.1 Title"), then the briefing between two lines "*".

#include <istream>
#include <string>
#include <string_view>

namespace morvath {

struct BriefingBlock {
    bool found = false;         // a title line for the key was seen
    std::wstring name;          // the rest of the title line after the key and its blank
    std::wstring markedText;    // "&0" -> 0x02, "&1" -> 0x01; each line ends in a line feed
    std::wstring plainText;     // the same lines with the markers removed
};

// "111" -> "1.1.1".
std::string briefingKey(std::string_view levelCode);

// Reads lines (a trailing carriage return dropped) until the block's second "*" or the end.
// Before the first "*" the block's lines are skipped; after it "#" stands for an empty line.
BriefingBlock parseBriefingBlock(std::istream& lines, std::string_view levelCode);

}  // namespace morvath
