#pragma once
// The privacy filter every text passes before it reaches a run's log folder: the user's home
// folder becomes "~", as a shell writes it, and the user name "<user>", matched without regard to
// ASCII letter case. The replacements run one after another over the whole text, home first.

#include <span>
#include <string>
#include <string_view>

namespace morvath::plat {

// Replaces every case-insensitive (ASCII) match of `pattern`, searching on right after each
// inserted replacement. A pattern shorter than 3 bytes is never replaced.
std::string replaceCaseInsensitive(std::string_view text, std::string_view pattern, std::string_view replacement);

// The same into a caller's buffer, for code that must not allocate; the result is cut at the
// buffer's end. Returns the number of bytes written.
std::size_t replaceCaseInsensitiveInto(std::string_view text, std::string_view pattern, std::string_view replacement,
                                       std::span<char> out) noexcept;

class PrivacyFilter {
public:
    static constexpr std::string_view kProfileReplacement = "~";
    static constexpr std::string_view kUserReplacement = "<user>";

    PrivacyFilter() = default;
    // The profile folder is matched as given (less a separator at its end), with `\` turned into
    // `/`, and with `/` turned into `\`; an empty value hides nothing. The user name is hidden
    // when it is longer than 2 bytes.
    PrivacyFilter(std::string_view profileFolder, std::string_view userName);

    std::string scrub(std::string_view text) const;

    // The most bytes `scrub` can make of `inputSize` bytes.
    std::size_t maxScrubbedSize(std::size_t inputSize) const noexcept;

    // Without allocating: `first` and `second` are work buffers of equal size; the result lies
    // in one of them and is cut at their size.
    std::string_view scrubInto(std::string_view text, std::span<char> first, std::span<char> second) const noexcept;

private:
    struct Pass {
        std::string pattern;
        std::string_view replacement;
    };
    Pass passes_[4];
};

}  // namespace morvath::plat
