/*
 * Loads a glyph atlas with its metrics and turns text into pixels on a canvas. Both loaders fill a
 * local font and move it into place as their last step, so an exception midway leaves the current
 * face intact. Measuring and drawing share one path, from mapCharacter to glyphIndex to a
 * truncated advance. drawLine renders a whole line into its own buffer and blends it once; the
 * shadowed, multi-line and wrapped variants all end in it. Wrapping collects words in a WrapState,
 * moves them to the current line and emits that line when the next piece would overflow.
 */
#include "render/bitmap_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/little_endian.h"

namespace morvath {

namespace {

// Large font: rectangle 0 is the space slot, 1..94 are "!".."~".
constexpr std::int32_t kLargeBias = -32;
// Source pixels, not yet scaled.
constexpr std::int32_t kLargeSpace = 8;
// Only these slots are measured for the line height, so slot 0 has no say in it.
constexpr std::uint32_t kLargeGlyphFirst = 1;
constexpr std::uint32_t kLargeGlyphLast = 94;

// Panel font: rectangles 24..117 are "!".."~"; a fixed line height.
constexpr std::int32_t kPanelBias = -9;
constexpr std::int32_t kPanelSpacing = -1;
// Narrower than the large font's space; scaled and truncated like a glyph's advance.
constexpr std::int32_t kPanelSpace = 4;
constexpr std::uint32_t kPanelLineHeight = 9;

// The panel glyph page and its palettes: the colours of the fourth 16-entry palette behind the
// chunk's 4-byte header; nibbles 0 and 3 are transparent.
constexpr const char* kPanelPage = "TP00";
constexpr const char* kPanelPalettes = "CL00";
// 4 + 96 = 100, so the chunk must hold at least 132 bytes for the fourth palette to be complete.
constexpr std::size_t kPanelPaletteOffset = 4 + 3 * 16 * 2;
constexpr std::size_t kPanelPalettesMinimum = kPanelPaletteOffset + 16 * 2;

// Gives c * 255 / 31 rounded down for c in 0..31 without a division: 1 becomes 8, 16 becomes 131
// and 31 becomes 255. Larger inputs would spill out of the byte, so callers mask with 31 first.
constexpr std::uint32_t widen5(std::uint32_t c) { return (c * 2156535u) >> 18; }

// Sums are kept in 64 bits and held at the int limits here, so very long text saturates instead of
// wrapping to a negative width.
int heldToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Working state of one drawWrapped call. It holds references to the caller's canvas and rectangle,
// so it must not outlive that call. `lineWidth` must match the scaled advances of `line`, and `y`
// is the top of the line still being built. drawWrapped initialises the members by position, so
// their order matters.
struct BitmapFont::WrapState {
    Canvas& canvas;
    const Rect& rect;
    double scale;
    Rgb colour;
    bool centred;
    int y;
    int step;
    std::wstring line;
    long long lineWidth = 0;
    std::wstring word;
};

char16_t BitmapFont::mapCharacter(wchar_t unit) {
    switch (unit) {
        case 0x2013:
        case 0x2014: return u'-';
        case 0x2018:
        case 0x2019: return u'\'';
        case 0x201C:
        case 0x201D: return u'"';
        default: break;
    }
    // The space passes through unchanged and is told apart later by glyphIndex. Control
    // characters, line feeds included, fall to the question mark, so callers split lines before
    // drawing.
    if (unit >= 0x20 && unit <= 0x7E) return static_cast<char16_t>(unit);
    return u'?';
}

long long BitmapFont::glyphIndex(char16_t mapped) const {
    if (mapped == u' ' || glyphs.rectangles.empty()) return -1;
    // The negative bias becomes a large unsigned number and the sum wraps back: "!" is 33, giving
    // 1 with the bias -32 and 24 with -9. A character below the bias would wrap to a huge index,
    // which the size check turns into -1.
    const std::uint32_t index = static_cast<std::uint32_t>(mapped) + static_cast<std::uint32_t>(glyphIndexBias);
    return index < glyphs.rectangles.size() ? static_cast<long long>(index) : -1;
}

int BitmapFont::advance(char16_t mapped, double scale) const {
    const long long index = glyphIndex(mapped);
    if (index < 0) return truncToInt(spaceAdvance * scale);
    const TextureRect& r = glyphs.rectangles[static_cast<std::size_t>(index)];
    // The separator column counts in the rectangle's width, so the last term adds a pixel only for
    // faces without one. A large glyph 9 wide draws 8 columns and advances 9; a panel glyph 8 wide
    // draws 7 and, with spacing -1, advances 7.
    const double source = static_cast<double>(r.width) + letterSpacing + (1 - cellBorder);
    return truncToInt(source * scale);
}

void BitmapFont::loadFontBundle(const std::filesystem::path& root) { loadFontBundleChunks(readFormChunks(root / kFontBundle)); }

void BitmapFont::loadFontBundleChunks(const FormChunks& chunks) {
    BitmapFont font;
    font.glyphIndexBias = kLargeBias;
    font.letterSpacing = 0;
    font.spaceAdvance = kLargeSpace;
    // Set before the height loop, which subtracts it from each rectangle.
    font.cellBorder = 1;
    font.glyphs.load(chunks, 0);
    font.lineHeight = 1;
    // The line height becomes that of the tallest printable glyph without its separator row. The
    // second bound lets a shorter atlas load, and the starting value of 1 stays if it has none of
    // these slots.
    for (std::uint32_t i = kLargeGlyphFirst; i <= kLargeGlyphLast && i < font.glyphs.rectangles.size(); ++i) {
        font.lineHeight = std::max(font.lineHeight, font.glyphs.rectangles[i].height - font.cellBorder);
    }
    *this = std::move(font);
}

void BitmapFont::load(const std::filesystem::path& root) {
    const auto path = root / kPanelBundle;
    // Only a missing file selects the large font; a panel bundle that exists but fails to load
    // throws to the caller.
    if (!std::filesystem::exists(path)) {
        loadFontBundle(root);
        return;
    }
    loadPanelChunks(readFormChunks(path), path.string());
}

void BitmapFont::loadPanelChunks(const FormChunks& chunks, const std::string& bundle) {
    BitmapFont font;
    font.glyphs.load(chunks, 0);
    const auto page = chunks.find(kPanelPage);
    if (page == chunks.end()) throw std::out_of_range(std::string("Panel font without ") + kPanelPage + ": " + bundle);
    const auto palettes = chunks.find(kPanelPalettes);
    if (palettes == chunks.end()) throw std::out_of_range(std::string("Panel font without ") + kPanelPalettes + ": " + bundle);
    // The bundle loader has already held TP00 to a whole 4- or 8-bit page; the palettes may
    // still be too short for a fourth palette.
    if (palettes->second.size() < kPanelPalettesMinimum) throw std::runtime_error("Truncated texture palettes");

    std::vector<std::uint32_t> recoloured(TextureSet::kPixels);
    const std::uint8_t* colours = palettes->second.data() + kPanelPaletteOffset;
    for (std::uint32_t k = 0; k < TextureSet::kPixels; ++k) {
        const std::uint8_t both = page->second[k / 2];
        // Two pixels share a byte, the low nibble being the left one: 0x21 gives palette entry 1,
        // then 2.
        const std::uint32_t n = (k % 2 == 0) ? (both & 0x0F) : (both >> 4);
        if (n == 0 || n == 3) {
            recoloured[k] = 0;
            continue;
        }
        // Colours are 16-bit words with red in the low five bits, then green, then blue; the top
        // bit is ignored. 0x001F becomes 0xFFFF0000 and 0x7C00 becomes 0xFF0000FF.
        const std::uint32_t c = le::u16(colours + 2 * n);
        recoloured[k] = 0xFF000000u | widen5(c & 31u) << 16 | widen5((c >> 5) & 31u) << 8 | widen5((c >> 10) & 31u);
    }
    // Every image key receives the same recoloured page, so a glyph looks the same whichever key
    // its rectangle names.
    for (auto& [key, image] : font.glyphs.images) image = recoloured;

    font.cellBorder = 1;
    font.lineHeight = kPanelLineHeight;
    font.glyphIndexBias = kPanelBias;
    font.letterSpacing = kPanelSpacing;
    font.spaceAdvance = kPanelSpace;
    *this = std::move(font);
}

int BitmapFont::textWidth(std::wstring_view text, double scale) const {
    long long width = 0;
    // Truncation happens per character, so the sum can be less than the scaled total: three
    // advances of 4.5 give 12, not 13. drawLine moves its pen by the same steps, which keeps the
    // buffer width and the glyph positions in agreement.
    for (const wchar_t unit : text) width += advance(mapCharacter(unit), scale);
    return heldToInt(width);
}

void BitmapFont::drawLine(Canvas& canvas, std::wstring_view text, int x, int y, double scale, Rgb colour) const {
    // At least one pixel each way, so that empty text still gives a valid, fully transparent
    // image. The height is rounded up, 9 at scale 1.5 giving 14, while glyph rows are rounded
    // down.
    const int w = std::max(1, textWidth(text, scale));
    const int h = std::max(1, truncToInt(std::ceil(lineHeight * scale)));
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    const int border = cellBorder;
    constexpr int kLast = static_cast<int>(TextureSet::kSide) - 1;

    // The premultiplied word of each coverage value: a << 24 | a * R / 255 << 16 | ... .
    std::array<std::uint32_t, 256> inked{};
    for (std::uint32_t a = 0; a < 256; ++a) {
        // Rounding down keeps each channel at or below the alpha, as premultiplied blending needs.
        // For colour (255, 128, 0) and coverage 128 the word is 0x80804000.
        inked[a] = a << 24 | (a * colour.r / 255) << 16 | (a * colour.g / 255) << 8 | (a * colour.b / 255);
    }
    std::vector<int> pageColumns;

    long long pen = 0;
    for (const wchar_t unit : text) {
        const char16_t mapped = mapCharacter(unit);
        const long long index = glyphIndex(mapped);
        if (index < 0) {
            pen += truncToInt(spaceAdvance * scale);
            continue;
        }
        const TextureRect& g = glyphs.rectangles[static_cast<std::size_t>(index)];
        const int rw = static_cast<int>(g.width);
        const int rh = static_cast<int>(g.height);
        // A pen left of the buffer (only with a negative scale) has no column to draw into.
        if (pen >= 0 && pen < w) {
            // A tiny scale still leaves one row, and a glyph taller than the line is cut at the
            // buffer's end.
            const int rows = std::min(std::max(1, truncToInt((rh - border) * scale)), h);
            const int columns = truncToInt((rw - border) * scale);
            const int count = static_cast<int>(std::max<long long>(1, std::min<long long>(columns, w - pen)));
            // Nearest source column of each drawn column, clamped to the page as texel reads are.
            pageColumns.resize(static_cast<std::size_t>(count));
            for (int c = 0; c < count; ++c) {
                // At scale 1.5 the drawn columns 0, 1, 2, 3 read source columns 0, 0, 1, 2. The
                // minimum stops short of the separator column.
                const int sx = std::min(rw - border - 1, truncToInt(c / scale));
                pageColumns[static_cast<std::size_t>(c)] = std::clamp(static_cast<int>(g.x) + sx, 0, kLast);
            }
            const auto image = glyphs.images.find(g.key);
            const std::uint32_t* page = image == glyphs.images.end() ? nullptr : image->second.data();
            for (int r = 0; r < rows; ++r) {
                const int sy = std::min(rh - border - 1, truncToInt(r / scale));
                const std::uint32_t* source = page ? page + std::clamp(static_cast<int>(g.y) + sy, 0, kLast) * TextureSet::kSide
                                                   : nullptr;
                std::uint32_t* out = buffer.data() + static_cast<std::size_t>(r) * w + pen;
                for (int c = 0; c < count; ++c) {
                    // An image key without an image reads as opaque magenta, as TextureSet::pixel gives.
                    const std::uint32_t texel = source ? source[pageColumns[static_cast<std::size_t>(c)]]
                                                       : TextureSet::kUnknownImagePixel;
                    // Coverage is the brightest channel; the texel's alpha byte plays no part.
                    out[c] = inked[std::max({(texel >> 16) & 0xFFu, (texel >> 8) & 0xFFu, texel & 0xFFu})];
                }
            }
        }
        // Must stay equal to what advance() returns for this glyph; otherwise the pen would run
        // past the measured width, or stop short of it.
        pen += truncToInt((static_cast<double>(rw) + letterSpacing + 1 - border) * scale);
    }
    canvas.alphaBlend(ImageView::of(buffer, w, h), Rect::ofSize(x, y, w, h), 255, true);
}

void BitmapFont::drawShadowedLine(Canvas& canvas, std::wstring_view text, int x, int y, double scale,
                                  Rgb colour) const {
    // The shadow goes down first so that the coloured text covers it where they overlap.
    const int offset = std::max(1, truncToInt(scale));
    drawLine(canvas, text, x + offset, y + offset, scale, Rgb{});
    drawLine(canvas, text, x, y, scale, colour);
}

void BitmapFont::drawLines(Canvas& canvas, std::wstring_view text, int x, int y, double scale, Rgb colour) const {
    const int step = std::max(1, truncToInt((lineHeight + 2.0) * scale));
    std::size_t start = 0;
    while (start < text.size()) {
        // Without another line feed, find returns npos and the minimum turns it into the end of
        // the text. An empty segment still moves y down one step, while a line feed at the very
        // end adds no line.
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        drawLine(canvas, text.substr(start, end - start), x, y, scale, colour);
        y += step;
        start = end + 1;
    }
}

void BitmapFont::emitWrappedLine(WrapState& s) const {
    // A line below the rectangle is skipped, but the position and the line state still move on, so
    // wrapping proceeds the same way whether or not lines are visible.
    if (s.y < s.rect.bottom) {
        int x = s.rect.left;
        if (s.centred) x = heldToInt(s.rect.left + (s.rect.right - s.rect.left - s.lineWidth) / 2);
        drawLine(s.canvas, s.line, x, s.y, s.scale, s.colour);
    }
    s.y += s.step;
    s.line.clear();
    s.lineWidth = 0;
}

// Widths are sums of per-character advances, so the line's width is kept as a running sum
// instead of measuring the grown line again for each character.
void BitmapFont::flushWrappedLine(WrapState& s) const {
    if (s.word.empty()) return;
    const long long limit = static_cast<long long>(s.rect.right) - s.rect.left;
    const long long space = advance(u' ', s.scale);
    // With a limit of 100, a line of 60 and a space of 8, a word of 30 stays (98) and one of 33
    // starts a new line (101). After the emit the line is empty, so no space is put in front of
    // the word.
    if (!s.line.empty() && s.lineWidth + space + textWidth(s.word, s.scale) > limit) emitWrappedLine(s);
    if (!s.line.empty()) {
        s.line.push_back(L' ');
        s.lineWidth += space;
    }
    for (const wchar_t unit : s.word) {
        const long long width = advance(mapCharacter(unit), s.scale);
        // Breaks only words wider than the rectangle, since a word that fits passed the test
        // above. A character always goes onto an empty line, even one wider than the limit, so
        // every character is placed.
        if (!s.line.empty() && s.lineWidth + width > limit) emitWrappedLine(s);
        s.line.push_back(unit);
        s.lineWidth += width;
    }
    s.word.clear();
}

void BitmapFont::drawWrapped(Canvas& canvas, std::wstring_view text, const Rect& rect, double scale, Rgb colour,
                             bool centred) const {
    ClipScope clip(canvas);
    // Narrows whatever clip is already in force, so a caller's smaller clip still holds.
    canvas.intersectClip(rect);
    WrapState s{canvas, rect, scale, colour, centred, rect.top, std::max(1, truncToInt((lineHeight + 2.0) * scale)),
                {}, 0, {}};
    for (const wchar_t unit : text) {
        switch (unit) {
            case L'\r': break;
            case L' ':
            case L'\t': flushWrappedLine(s); break;
            case L'\n':
                flushWrappedLine(s);
                // Emitted even when the line is empty, so consecutive line feeds leave blank
                // lines.
                emitWrappedLine(s);
                break;
            default: s.word.push_back(unit);
        }
    }
    flushWrappedLine(s);
    // The last line has no line feed to emit it; text ending in one leaves nothing here.
    if (!s.line.empty()) emitWrappedLine(s);
}

}  // namespace morvath
