#pragma once
// The small progress files (campaign slots, the Extermination files beside them, achievements and
// the Survival history) are text of blank-separated fields. Their readers accept exactly the
// stated ranges and treat anything else as absent, so an unsigned field takes decimal digits
// only: "-1", "+1" and "2x" are no numbers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvath {

// A progress file is a few hundred bytes; a larger one is not read at all.
inline constexpr std::size_t kProgressFileLimit = 64 * 1024;

// The player's save folder below a user root: decompilation/user/saves.
std::filesystem::path saveFolderBelow(const std::filesystem::path& userRoot);

// The whole file when it opens, is a regular file and holds at most `limit` bytes.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit = kProgressFileLimit);

// Reads the fields of a text in order; each read past a failure fails too.
class ProgressFields {
public:
    explicit ProgressFields(std::string_view text) : rest_(text) {}

    // The next run of characters between white space (blank, tab, line end, vertical tab, form
    // feed); nothing at the end of the text.
    std::optional<std::string_view> token();
    // The next token as an unsigned decimal below 2^32.
    std::optional<std::uint32_t> number();
    // The same below 2^64.
    std::optional<std::uint64_t> number64();
    // The next field as a quoted text: after any white space a double quote, then characters up
    // to the next double quote that no backslash escapes; a backslash takes the character after
    // it as it stands. Gives the characters without the quotes and escapes.
    std::optional<std::string> quoted();

private:
    std::optional<std::uint64_t> digits(std::uint64_t limit);

    std::string_view rest_;
};

}  // namespace morvath
