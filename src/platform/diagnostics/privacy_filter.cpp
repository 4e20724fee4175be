/*
 * Hides a home folder and a user name in text by running four case-insensitive replacements one
 * after another. The constructor prepares the patterns, maxScrubbedSize computes how far they can
 * make a text grow, and scrubInto passes the text back and forth between two caller buffers of
 * that size. scrub is the allocating form built on the same two methods.
 */
#include "platform/diagnostics/privacy_filter.h"

#include <algorithm>
#include <cstring>

namespace morvath::plat {
namespace {

// The limit also keeps an empty pattern out of the search, where it would match everywhere without
// advancing, and out of the division in grownSize.
constexpr std::size_t kShortestReplacedPattern = 3;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The caller must ensure that at + pattern.size() does not pass the end of the text.
bool matchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (lowerAscii(text[at + i]) != lowerAscii(pattern[i])) return false;
    return true;
}

// Assumes matches packed end to end: 10 bytes with a 3-byte pattern and a 6-byte replacement give
// 10 + 3 * 3 = 19. A shorter replacement leaves the size unchanged, because a text without matches
// is copied whole.
std::size_t grownSize(std::size_t size, std::string_view pattern, std::string_view replacement) {
    if (pattern.size() < kShortestReplacedPattern || replacement.size() <= pattern.size()) return size;
    return size + size / pattern.size() * (replacement.size() - pattern.size());
}

}  // namespace

// Searches only the source, so inserted text is not matched again within a pass. `out` must not
// overlap `text`. For "xABCy" with pattern "abc" and replacement "~" it puts "x", "~" and then the
// tail "y".
std::size_t replaceCaseInsensitiveInto(std::string_view text, std::string_view pattern, std::string_view replacement,
                                       std::span<char> out) noexcept {
    std::size_t written = 0;
    auto put = [&](std::string_view piece) {
        const std::size_t n = std::min(piece.size(), out.size() - written);
        std::memcpy(out.data() + written, piece.data(), n);
        written += n;
    };
    if (pattern.size() < kShortestReplacedPattern) {
        put(text);
        return written;
    }
    std::size_t copiedUpTo = 0;
    std::size_t at = 0;
    while (at + pattern.size() <= text.size()) {
        if (matchesAt(text, at, pattern)) {
            put(text.substr(copiedUpTo, at - copiedUpTo));
            put(replacement);
            at += pattern.size();
            copiedUpTo = at;
        } else {
            ++at;
        }
    }
    put(text.substr(copiedUpTo));
    return written;
}

std::string replaceCaseInsensitive(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string out(grownSize(text.size(), pattern, replacement), '\0');
    out.resize(replaceCaseInsensitiveInto(text, pattern, replacement, out));
    return out;
}

PrivacyFilter::PrivacyFilter(std::string_view profileFolder, std::string_view userName) {
    // "/home/alice/" must not leave "~game" of "/home/alice/game".
    while (profileFolder.size() > 1 && (profileFolder.back() == '/' || profileFolder.back() == '\\'))
        profileFolder.remove_suffix(1);
    std::string slashed(profileFolder);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string backslashed(profileFolder);
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // The order matters: if the user name went first, "/home/alice" would become "/home/<user>"
    // and the folder patterns would no longer match it.
    passes_[0] = {std::string(profileFolder), kProfileReplacement};
    passes_[1] = {std::move(slashed), kProfileReplacement};
    passes_[2] = {std::move(backslashed), kProfileReplacement};
    passes_[3] = {std::string(userName), kUserReplacement};
}

std::size_t PrivacyFilter::maxScrubbedSize(std::size_t inputSize) const noexcept {
    std::size_t size = inputSize;
    for (const Pass& pass : passes_) size = grownSize(size, pass.pattern, pass.replacement);
    return size;
}

// `text` must not overlap `first`, which the first pass writes while reading it. The buffers then
// alternate, so after four passes the result lies in `second` and stays valid only until that
// buffer is reused.
std::string_view PrivacyFilter::scrubInto(std::string_view text, std::span<char> first,
                                          std::span<char> second) const noexcept {
    std::span<char> buffers[2] = {first, second};
    std::string_view current = text;
    int next = 0;
    for (const Pass& pass : passes_) {
        const std::size_t n = replaceCaseInsensitiveInto(current, pass.pattern, pass.replacement, buffers[next]);
        current = std::string_view(buffers[next].data(), n);
        next ^= 1;
    }
    return current;
}

std::string PrivacyFilter::scrub(std::string_view text) const {
    const std::size_t size = maxScrubbedSize(text.size());
    std::string work(2 * size, '\0');
    const std::string_view result =
        scrubInto(text, std::span<char>(work.data(), size), std::span<char>(work.data() + size, size));
    // Copied because the view points into `work`, which ends with this call.
    return std::string(result);
}

}  // namespace morvath::plat
