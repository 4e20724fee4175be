#pragma once
// The game's own text face: glyphs cut from the disc's graphics bundles, measured at a real-valued
// scale and drawn in one colour onto a canvas, as one line, as lines split at line feeds, or
// word-wrapped inside a rectangle. A value: an atlas and five metrics.
//
// Text is wide text, one unit at a time. Units the face has no glyph for are mapped first
// (dashes to "-", curly quotes to straight ones, everything else outside "!".."~" to "?"), and
// measuring and drawing use the same mapping.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "render/canvas.h"
#include "core/form_chunks.h"
#include "world/assets/texture_set.h"

namespace morvath {

class BitmapFont {
public:
    // The large font's bundle and the panel font's, relative to the installation root.
    static constexpr const char* kFontBundle = "GameData/PS1/CD/GFX/FONT1GFX.BND";
    static constexpr const char* kPanelBundle = "GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND";

    TextureSet glyphs;              // one rectangle per glyph slot, images keyed (page << 8) + palette
    std::uint8_t cellBorder = 0;    // 1: each rectangle carries a separator column and row that are never drawn
    std::uint32_t lineHeight = 0;   // source pixels
    std::int32_t glyphIndexBias = 0;  // rectangle of character c: c + bias (unsigned wrap-around)
    std::int32_t letterSpacing = 0;   // added to every glyph's advance
    std::int32_t spaceAdvance = 0;    // advance of a space and of any character without a rectangle

    // The large font from FONT1GFX.BND; throws the texture bundle's errors. A failed load leaves
    // the font as it was.
    void loadFontBundle(const std::filesystem::path& root);
    // The panel font from PNL0GFXU.BND, re-coloured through its fourth palette; the large font
    // when that bundle does not exist. Throws std::out_of_range when TP00 or CL00 is missing and
    // "Truncated texture palettes" when CL00 is too short to hold four palettes.
    void load(const std::filesystem::path& root);
    // The same two loads from a bundle's chunks already read; `bundle` names it in errors.
    void loadFontBundleChunks(const FormChunks& chunks);
    void loadPanelChunks(const FormChunks& chunks, const std::string& bundle);

    // Device pixels: the sum of each character's advance at `scale`, truncated one by one.
    int textWidth(std::wstring_view text, double scale) const;

    // One line with its top-left corner at (x, y).
    void drawLine(Canvas& canvas, std::wstring_view text, int x, int y, double scale, Rgb colour) const;
    // The line in black one shadow offset (trunc(scale), at least 1) right and down, then in the
    // colour at (x, y).
    void drawShadowedLine(Canvas& canvas, std::wstring_view text, int x, int y, double scale, Rgb colour) const;
    // One line per line-feed-separated segment, trunc((lineHeight + 2) x scale) apart (at least 1).
    void drawLines(Canvas& canvas, std::wstring_view text, int x, int y, double scale, Rgb colour) const;
    // Word-wraps into `rect` (clipped to it), each line left-aligned or centred. Words are
    // separated by one space however many blanks or tabs stood between them; a word wider than
    // the rectangle is broken between characters; lines whose top is at or below rect.bottom
    // are not drawn.
    void drawWrapped(Canvas& canvas, std::wstring_view text, const Rect& rect, double scale, Rgb colour,
                     bool centred) const;

    // The character a text unit is drawn and measured as (32..126).
    static char16_t mapCharacter(wchar_t unit);

private:
    struct WrapState;
    // The rectangle index of a mapped character, or -1 when it has none (spaces included).
    long long glyphIndex(char16_t mapped) const;
    int advance(char16_t mapped, double scale) const;
    void flushWrappedLine(WrapState& state) const;
    void emitWrappedLine(WrapState& state) const;
};

}  // namespace morvath
