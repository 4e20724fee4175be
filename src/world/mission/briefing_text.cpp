/*
 * Pulls one level's title and briefing out of a text stream. The dotted key finds the title line,
 * and the lines between the two "*" are then converted to wide text and appended to two parallel
 * strings, with and without marker characters.
 */
#include "world/mission/briefing_text.h"

#include "world/assets/utf8_text.h"

namespace morvath {

std::string briefingKey(std::string_view levelCode) {
    std::string key;
    for (char c : levelCode) {
        if (!key.empty()) key.push_back('.');
        key.push_back(c);
    }
    return key;
}

namespace {

void appendBriefingLine(BriefingBlock& block, std::string_view line) {
    const std::wstring wide = utf8ToWide(line);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // An "&" at the end of the line, or before another character, stays as ordinary text in
        // both strings.
        if (wide[i] == L'&' && i + 1 < wide.size() && (wide[i + 1] == L'0' || wide[i + 1] == L'1')) {
            block.markedText.push_back(wide[i + 1] == L'0' ? wchar_t{0x02} : wchar_t{0x01});
            ++i;
            continue;
        }
        block.markedText.push_back(wide[i]);
        block.plainText.push_back(wide[i]);
    }
    block.markedText.push_back(L'\n');
    block.plainText.push_back(L'\n');
}

}  // namespace

BriefingBlock parseBriefingBlock(std::istream& lines, std::string_view levelCode) {
    // The blank ends the key, so "1.1.1 " does not match a line that starts with "1.1.12".
    const std::string prefix = briefingKey(levelCode) + " ";
    BriefingBlock block;
    bool textOpen = false;
    std::string line;
    while (std::getline(lines, line)) {
        // Mission::load opens the file in binary mode; a carriage return left here would defeat
        // the "*" and "#" comparisons.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!block.found) {
            if (line.starts_with(prefix)) {
                block.found = true;
                block.name = utf8ToWide(std::string_view(line).substr(prefix.size()));
            }
            continue;
        }
        if (line == "*") {
            if (textOpen) break;
            textOpen = true;
            continue;
        }
        if (!textOpen) continue;
        appendBriefingLine(block, line == "#" ? std::string_view() : std::string_view(line));
    }
    return block;
}

}  // namespace morvath
