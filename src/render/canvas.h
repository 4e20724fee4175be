#pragma once
// The 2D drawing surface of everything the game draws flat: HUD, banners, overlays, menus, text
// and photo-mode guides. A 32-bit top-down pixel surface (0xAARRGGBB in one word, so B, G, R, A in
// memory, like a 32-bit DIB section) with the handful of operations the game asks of it.
//
// Pixel rules, one place for all of them:
// - Rectangles are half-open: (left, top, right, bottom) covers columns left..right-1 and rows
//   top..bottom-1. A rectangle with right <= left or bottom <= top covers nothing; it is never
//   turned around.
// - Every operation draws only inside the surface and inside the current clip rectangle.
// - Solid drawing (fillRect, frameRect, line, rectangle) writes the colour with a zero alpha byte,
//   as window-system fills on 32-bit surfaces do; whoever uploads the surface treats a non-zero
//   colour with alpha 0 as opaque.
// - Copies (blitOpaque, stretchNearest) store the source words as they are, alpha byte included.
// - Stretching is nearest-neighbour anchored at the top-left corner: destination column i of a
//   span of D columns takes source column floor(i * S / D) of S columns; rows likewise.
// - Blending rounds once per channel: x / 255 is taken as (x + 127) / 255 in integers, the nearest
//   whole value (255 is odd, so there is never a tie).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvath {

// A colour as three channels, so that 0xRRGGBB and 0x00BBGGRR words cannot be confused.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // From a 0xRRGGBB word (red in bits 16..23).
    static constexpr Rgb fromHex(std::uint32_t rrggbb) {
        return {static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
                static_cast<std::uint8_t>(rrggbb)};
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The surface word of a colour with the given alpha byte.
constexpr std::uint32_t pixelOf(Rgb colour, std::uint8_t alpha = 0) {
    return std::uint32_t{alpha} << 24 | std::uint32_t{colour.r} << 16 | std::uint32_t{colour.g} << 8 | colour.b;
}

// trunc(v) as an int, for positions and sizes worked out in doubles: NaN gives 0 and values past
// the int range are held at its ends.
inline int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect ofSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    // The common part; an empty rectangle when they do not overlap.
    constexpr Rect intersect(const Rect& o) const {
        const Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                     bottom < o.bottom ? bottom : o.bottom};
        return r.empty() ? Rect{} : r;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Read-only 32-bit pixels, rows top first; `stride` counts pixels from one row to the next.
struct ImageView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    // A tightly packed image of width x height words; throws std::invalid_argument when the
    // span is smaller than that or a side is negative.
    static ImageView of(std::span<const std::uint32_t> pixels, int width, int height);
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

class Canvas {
public:
    // A surface of its own, all pixels 0 (transparent black).
    Canvas(int width, int height);
    // Draws into pixels someone else owns (a window surface, a GPU upload buffer); they must
    // outlive the canvas and hold at least stride x height words.
    Canvas(std::span<std::uint32_t> pixels, int width, int height, int stride);

    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * stride_ + x]; }
    std::uint32_t* row(int y) { return pixels_ + static_cast<std::size_t>(y) * stride_; }
    const std::uint32_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }
    ImageView view() const { return {pixels_, width_, height_, stride_}; }
    // Runs work(pixels) on the surface as width x height words with rows back to back: the
    // surface itself when its rows lie so, else a packed copy written back afterwards. For code
    // that works on packed pixels rather than canvases.
    template <typename Work>
    void editPacked(Work&& work);
    Rect bounds() const { return {0, 0, width_, height_}; }

    // Sets every pixel of the surface to `word`, ignoring the clip (a fresh target's clear).
    void clear(std::uint32_t word = 0);

    // --- solid drawing (alpha byte 0) ---
    void fillRect(const Rect& rect, Rgb colour);
    // The one-pixel border just inside the rectangle: rows top and bottom-1, columns left and
    // right-1. A rectangle one pixel wide or high is filled.
    void frameRect(const Rect& rect, Rgb colour);
    // A one-pixel line from `from` up to but not including `to`. Along the longer axis every
    // step sets one pixel; the shorter coordinate of step i (0 <= i < n, n the longer extent) is
    // start + floor((2 * i * m + n) / (2 * n)) toward the end, m the shorter extent: the exact
    // line rounded, halves away from the start. A line whose ends coincide sets nothing.
    void line(Point from, Point to, Rgb colour);
    // Outline with a one-pixel pen on the rectangle's border (as frameRect) and, when `brush` is
    // given, the inside filled with it.
    void rectangle(const Rect& rect, Rgb pen, std::optional<Rgb> brush = std::nullopt);

    // --- copies ---
    // The whole source 1:1 with its top-left corner at `at`.
    void blitOpaque(const ImageView& source, Point at);
    // The whole source stretched (nearest, see above) over `target`.
    void stretchNearest(const ImageView& source, const Rect& target);

    // --- blends ---
    // Source-over of the whole source stretched over `target`, with a constant alpha S and,
    // when `perPixelAlpha`, the source's own premultiplied alpha A:
    //   per pixel:  a = (A * S) / 255,  out = min(255, (c * S + d * (255 - a)) / 255)
    //   constant:   out = (c * S + d * (255 - S)) / 255
    // for each of the four bytes (c source, d destination; the alpha byte is c = A). A colour
    // byte above its alpha breaks the premultiplied promise; the clamp keeps such a pixel at 255.
    void alphaBlend(const ImageView& source, const Rect& target, std::uint8_t constantAlpha, bool perPixelAlpha);
    // A one-colour source (alpha byte 0) blended with constant alpha over `target`: fades and
    // flashes.
    void blendColour(const Rect& target, Rgb colour, std::uint8_t alpha);

    // --- clipping ---
    // The current clip rectangle; initially the whole surface.
    Rect clip() const { return clip_; }
    void saveClip();
    // Narrows the clip to its common part with `rect`.
    void intersectClip(const Rect& rect);
    // Returns to the clip of the matching saveClip; throws std::logic_error without one.
    void restoreClip();

private:
    std::vector<std::uint32_t> owned_;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Rect clip_;
    std::vector<Rect> savedClips_;

    void setClipped(int x, int y, std::uint32_t word);
    void fillClipped(const Rect& rect, std::uint32_t word);
    template <typename PixelOp>
    void forEachStretched(const ImageView& source, const Rect& target, PixelOp op);
    static std::vector<int> stretchColumns(const ImageView& source, const Rect& target, const Rect& clipped);
};

template <typename Work>
void Canvas::editPacked(Work&& work) {
    const auto w = static_cast<std::size_t>(width_);
    const std::size_t count = w * static_cast<std::size_t>(height_);
    if (stride_ == width_) {
        work(std::span<std::uint32_t>(pixels_, count));
        return;
    }
    std::vector<std::uint32_t> packed(count);
    for (int y = 0; y < height_; ++y) std::copy_n(row(y), width_, packed.data() + static_cast<std::size_t>(y) * w);
    work(std::span<std::uint32_t>(packed));
    for (int y = 0; y < height_; ++y) std::copy_n(packed.data() + static_cast<std::size_t>(y) * w, width_, row(y));
}

// One pixel of alphaBlend's per-pixel source-over with constant alpha s (see there).
std::uint32_t blendPerPixel(std::uint32_t source, std::uint32_t destination, std::uint32_t s = 255);

// Saves the canvas's clip for one scope and restores it at the scope's end.
class ClipScope {
public:
    explicit ClipScope(Canvas& canvas) : canvas_(canvas) { canvas_.saveClip(); }
    ~ClipScope() { canvas_.restoreClip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace morvath
