/*
 * Cuts a text into fields by consuming a view from its front. A failed read empties the view, so
 * the reads after it fail too and a caller can read a whole row before checking it. The view owns
 * nothing: the text must outlive the reader and the tokens it hands out.
 */
#include "modes/progress_fields.h"

#include <limits>
#include <utility>

#include "platform/system/read_file.h"

namespace morvath {

namespace {

// A fixed set, so the result does not vary with the locale as std::isspace can.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::filesystem::path saveFolderBelow(const std::filesystem::path& userRoot) {
    return userRoot / "decompilation" / "user" / "saves";
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
    plat::FileRead file = plat::readRegularFile(path, limit);
    if (file.status != plat::FileReadStatus::read) return std::nullopt;
    return std::move(file.text);
}

// From "  12 x" this gives "12" and leaves " x"; the next call skips that blank.
std::optional<std::string_view> ProgressFields::token() {
    std::size_t start = 0;
    while (start < rest_.size() && isBlank(rest_[start])) ++start;
    std::size_t end = start;
    while (end < rest_.size() && !isBlank(rest_[end])) ++end;
    if (start == end) {
        rest_ = {};
        return std::nullopt;
    }
    const std::string_view field = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
    return field;
}

std::optional<std::uint32_t> ProgressFields::number() {
    const auto value = digits(std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> ProgressFields::number64() { return digits(std::numeric_limits<std::uint64_t>::max()); }

std::optional<std::uint64_t> ProgressFields::digits(std::uint64_t limit) {
    const auto field = token();
    if (!field) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : *field) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With limit 4294967295 and value 429496729, digit
        // 5 still fits, but digit 6 gives (limit - 6) / 10 = 429496728 and is refused.
        if (c < '0' || c > '9' || value > (limit - digit) / 10) {
            rest_ = {};
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// From "a\"b" 7 this gives a"b and leaves the blank and the 7. An empty pair of quotes is an empty
// text, not a failure.
std::optional<std::string> ProgressFields::quoted() {
    std::size_t at = 0;
    while (at < rest_.size() && isBlank(rest_[at])) ++at;
    if (at == rest_.size() || rest_[at] != '"') {
        rest_ = {};
        return std::nullopt;
    }
    std::string text;
    for (++at; at < rest_.size(); ++at) {
        if (rest_[at] == '"') {
            rest_.remove_prefix(at + 1);
            return text;
        }
        // Steps onto the escaped character, so a quote there does not end the text. A backslash at
        // the very end has nothing to escape and fails like a missing closing quote.
        if (rest_[at] == '\\' && ++at == rest_.size()) break;
        text += rest_[at];
    }
    rest_ = {};
    return std::nullopt;
}

}  // namespace morvath
