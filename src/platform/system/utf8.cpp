/*
 * Converts text between UTF-8, UTF-16 and wide strings by way of single code points. Both
 * conversions from UTF-8 share one decoder and differ only in how they store what it emits; both
 * conversions to UTF-8 share one encoder. Malformed input never stops a conversion: U+FFFD takes
 * its place and the rest of the text follows.
 */
#include "platform/system/utf8.h"

namespace morvath::plat {
namespace {

// Expects a valid code point, as the callers replace bad ones first. The lead byte tells the
// length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // The 20 bits left after the subtraction are split in two halves of ten: U+1F600 leaves
        // F600 and gives D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// Calls `emit` with each code point of UTF-8 text, U+FFFD for each malformed sequence.
template <typename Emit>
void decodeUtf8(std::string_view text, Emit emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        // The smallest value that needs this length. It rejects overlong forms: C0 80 would decode
        // to 0, below 0x80.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1, c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        // A length of 0 means the byte cannot start a sequence; the second test keeps the loop
        // below from reading past the end.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            valid = isContinuation(byte);
            c = (c << 6) | (byte & 0x3F);
        }
        // Surrogates and values above 0x10FFFF are no characters, even when their bytes are well
        // formed.
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            emit(char32_t{0xFFFD});
            // Skips the bad lead and the continuation bytes after it, so one broken sequence gives
            // one U+FFFD: E2 82 41 gives U+FFFD and then A.
            ++i;
            while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i]))) ++i;
            continue;
        }
        emit(c);
        i += length;
    }
}

}  // namespace

std::string toUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t unit : text) {
        const auto c = static_cast<char32_t>(unit);
        // Each wide unit is taken as a whole code point, so surrogates are replaced, not paired.
        appendCodePoint(out, (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? char32_t{0xFFFD} : c);
    }
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    decodeUtf8(text, [&](char32_t c) { appendUtf16(out, c); });
    return out;
}

std::wstring toWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    decodeUtf8(text, [&](char32_t c) { out += static_cast<wchar_t>(c); });
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts only with a low one right after it: D83D DE00 joins to U+1F600,
        // and the extra step passes the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendCodePoint(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner is replaced alone; the next unit is still read on
            // its own.
            appendCodePoint(out, 0xFFFD);
        } else {
            appendCodePoint(out, unit);
        }
    }
    return out;
}

}  // namespace morvath::plat
