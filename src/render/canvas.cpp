/*
 * Draws fills, lines, stretched images and blends in software onto 32-bit pixels, either owned or
 * lent by the caller. Apart from clear, the drawing operations confine themselves to clip_, which
 * starts as the whole canvas and is narrowed by intersectClip. Pixel writes make no other bounds
 * check, so clip_ must stay inside the canvas. Image operations map target pixels to the nearest
 * source pixel and differ in how they combine the two words.
 */
#include "render/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace morvath {

namespace {

// Rounds to nearest: 127 gives 0 and 128 gives 1.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

constexpr std::uint32_t byteAt(std::uint32_t word, int shift) { return (word >> shift) & 0xFFu; }

// Mixes all four bytes, alpha included, by one weight. The weights add up to 255, so a result fits
// its byte without clamping: 200 over 100 at weight 128 is 38300 / 255, giving 150.
std::uint32_t blendConstant(std::uint32_t src, std::uint32_t dst, std::uint32_t s) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= div255(byteAt(src, shift) * s + byteAt(dst, shift) * (255 - s)) << shift;
    }
    return out;
}

}  // namespace

// Expects colour bytes already multiplied by their alpha, so the source is scaled by s alone and
// the destination by what the alpha leaves. A byte 64 with alpha 128 over 100 at s = 255 gives
// (16320 + 12700) / 255, rounded to 114.
std::uint32_t blendPerPixel(std::uint32_t src, std::uint32_t dst, std::uint32_t s) {
    // The two common cases the formula gives exactly: nothing covered, and fully covered.
    if (src == 0) return dst;
    if (s == 255 && src >> 24 == 255) return src;
    const std::uint32_t a = div255(byteAt(src, 24) * s);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t v = div255(byteAt(src, shift) * s + byteAt(dst, shift) * (255 - a));
        // A colour byte larger than its alpha can push the sum above 255; the clamp keeps it from
        // spilling into the next channel.
        out |= std::min<std::uint32_t>(v, 255) << shift;
    }
    return out;
}

// The view only points at the pixels, so they must outlive it. Rows are taken as packed, with the
// stride equal to the width.
ImageView ImageView::of(std::span<const std::uint32_t> pixels, int width, int height) {
    if (width < 0 || height < 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("Image smaller than its size");
    }
    return {pixels.data(), width, height, width};
}

Canvas::Canvas(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("Canvas size must not be negative");
    owned_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    // Points into owned_, so that vector must not be resized while the canvas draws.
    pixels_ = owned_.data();
    width_ = width;
    height_ = height;
    stride_ = width;
    clip_ = bounds();
}

// Borrows the caller's memory, which must outlive the canvas. The last row needs no padding: with
// stride 8, width 5 and height 3, 8 * 2 + 5 = 21 words are enough.
Canvas::Canvas(std::span<std::uint32_t> pixels, int width, int height, int stride) {
    if (width < 0 || height < 0 || stride < width ||
        (height > 0 && pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                                           static_cast<std::size_t>(width))) {
        throw std::invalid_argument("Canvas pixels smaller than its size");
    }
    pixels_ = pixels.data();
    width_ = width;
    height_ = height;
    stride_ = stride;
    clip_ = bounds();
}

// Ignores the clip, and leaves the padding between width and stride untouched.
void Canvas::clear(std::uint32_t word) {
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, word);
}

void Canvas::setClipped(int x, int y, std::uint32_t word) {
    if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) row(y)[x] = word;
}

void Canvas::fillClipped(const Rect& rect, std::uint32_t word) {
    const Rect r = rect.intersect(clip_);
    for (int y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, word);
}

void Canvas::fillRect(const Rect& rect, Rgb colour) { fillClipped(rect, pixelOf(colour)); }

// All four edges lie inside the rectangle. Each is clipped on its own, so a frame partly outside
// the clip gets no false edge at the border. Corners are written twice, which is harmless with an
// opaque word.
void Canvas::frameRect(const Rect& rect, Rgb colour) {
    if (rect.empty()) return;
    const std::uint32_t word = pixelOf(colour);
    fillClipped({rect.left, rect.top, rect.right, rect.top + 1}, word);
    fillClipped({rect.left, rect.bottom - 1, rect.right, rect.bottom}, word);
    fillClipped({rect.left, rect.top, rect.left + 1, rect.bottom}, word);
    fillClipped({rect.right - 1, rect.top, rect.right, rect.bottom}, word);
}

// Steps along the longer axis and rounds the other one to the nearest pixel. The end point is not
// drawn, so a line between equal points draws nothing.
void Canvas::line(Point from, Point to, Rgb colour) {
    const std::uint32_t word = pixelOf(colour);
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    const int sx = to.x >= from.x ? 1 : -1;
    const int sy = to.y >= from.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const long long n = xMajor ? dx : dy;
    const long long m = xMajor ? dy : dx;
    for (long long i = 0; i < n; ++i) {
        // From (0,0) to (4,2), n is 4 and m is 2, giving minor steps 0, 1, 1, 2. n is not zero
        // here because the loop would not have run.
        const long long minor = (2 * i * m + n) / (2 * n);
        const long long x = from.x + sx * (xMajor ? i : minor);
        const long long y = from.y + sy * (xMajor ? minor : i);
        if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) {
            row(static_cast<int>(y))[x] = word;
        }
    }
}

void Canvas::rectangle(const Rect& rect, Rgb pen, std::optional<Rgb> brush) {
    if (rect.empty()) return;
    // The fill leaves out the one-pixel border that the pen draws; without a brush the inside
    // keeps its pixels.
    if (brush) fillRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, *brush);
    frameRect(rect, pen);
}

// Nearest source column of each target column of the clipped span: one division per column per
// call instead of one per pixel.
std::vector<int> Canvas::stretchColumns(const ImageView& source, const Rect& target, const Rect& clipped) {
    std::vector<int> columns(static_cast<std::size_t>(std::max(0, clipped.width())));
    const long long tw = target.width();
    for (int x = clipped.left; x < clipped.right; ++x) {
        // Measured from the unclipped target, so clipping hides part of the picture without
        // shifting it. Four columns stretched to ten read 0,0,0,1,1,2,2,2,3,3. The target must not
        // be empty, as its width is the divisor.
        columns[static_cast<std::size_t>(x - clipped.left)] =
            static_cast<int>((x - target.left) * static_cast<long long>(source.width) / tw);
    }
    return columns;
}

// Calls op with the source and destination words for each visible pixel and stores what it
// returns. The column table is built only when columns need real scaling.
template <typename PixelOp>
void Canvas::forEachStretched(const ImageView& source, const Rect& target, PixelOp op) {
    if (source.empty() || target.empty()) return;
    const Rect r = target.intersect(clip_);
    if (r.empty()) return;
    const long long th = target.height();
    const bool sameWidth = target.width() == source.width;
    const bool oneColumn = source.width == 1;  // a single colour stretched: fades, flashes
    const std::vector<int> columns = sameWidth || oneColumn ? std::vector<int>{} : stretchColumns(source, target, r);
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = static_cast<int>((y - target.top) * static_cast<long long>(source.height) / th);
        std::uint32_t* out = row(y);
        const std::uint32_t* in = source.pixels + static_cast<std::size_t>(sy) * source.stride;
        if (sameWidth) {  // 1:1 columns, the common case of text and blits
            for (int x = r.left; x < r.right; ++x) out[x] = op(in[x - target.left], out[x]);
        } else if (oneColumn) {
            const std::uint32_t src = in[0];
            for (int x = r.left; x < r.right; ++x) out[x] = op(src, out[x]);
        } else {
            const int* sx = columns.data() - r.left;
            for (int x = r.left; x < r.right; ++x) out[x] = op(in[sx[x]], out[x]);
        }
    }
}

void Canvas::blitOpaque(const ImageView& source, Point at) {
    stretchNearest(source, Rect::ofSize(at.x, at.y, source.width, source.height));
}

void Canvas::stretchNearest(const ImageView& source, const Rect& target) {
    if (source.empty() || target.empty()) return;
    const Rect r = target.intersect(clip_);
    if (r.empty()) return;
    if (target.width() == source.width) {
        // Equal widths need no column table, so the shared loop handles them with an op that
        // ignores the destination.
        forEachStretched(source, target, [](std::uint32_t src, std::uint32_t) { return src; });
        return;
    }
    // A row that takes the same source row as the row above it is a copy of that row.
    const std::vector<int> columns = stretchColumns(source, target, r);
    const long long th = target.height();
    // No source row is -1, so the first visible row is always built from the source.
    int previous = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = static_cast<int>((y - target.top) * static_cast<long long>(source.height) / th);
        std::uint32_t* out = row(y) + r.left;
        if (sy == previous) {
            // Valid only because pixels are replaced, not blended. Two source rows stretched to
            // six are built twice and copied four times.
            std::copy_n(row(y - 1) + r.left, r.width(), out);
            continue;
        }
        const std::uint32_t* in = source.pixels + static_cast<std::size_t>(sy) * source.stride;
        for (std::size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
        previous = sy;
    }
}

void Canvas::alphaBlend(const ImageView& source, const Rect& target, std::uint8_t constantAlpha, bool perPixelAlpha) {
    const std::uint32_t s = constantAlpha;
    if (perPixelAlpha) {
        forEachStretched(source, target, [s](std::uint32_t src, std::uint32_t dst) { return blendPerPixel(src, dst, s); });
    } else {
        forEachStretched(source, target, [s](std::uint32_t src, std::uint32_t dst) { return blendConstant(src, dst, s); });
    }
}

void Canvas::blendColour(const Rect& target, Rgb colour, std::uint8_t alpha) {
    // The constant rule, two bytes at a time: each 16-bit lane holds c × S + d × (255 - S) + 128
    // (at most 65153), and (t + (t >> 8)) >> 8 is (x + 127) / 255 exactly for such a t = x + 128.
    const std::uint32_t word = pixelOf(colour);
    const std::uint32_t s = alpha;
    const std::uint32_t keep = 255 - s;
    // The added 128 per lane is the rounding term, folded in once so the pixel loop needs one
    // multiplication per pair.
    const std::uint32_t addEven = (word & 0x00FF00FFu) * s + 0x00800080u;
    const std::uint32_t addOdd = ((word >> 8) & 0x00FF00FFu) * s + 0x00800080u;
    const auto blendLanes = [keep](std::uint32_t lanes, std::uint32_t add) {
        const std::uint32_t t = lanes * keep + add;
        // The inner mask keeps the upper lane's low byte out of the lower lane. For 200 over 100
        // at alpha 128, t is 38428, and (38428 + 150) >> 8 gives 150, the same as blendConstant.
        return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    const Rect r = target.intersect(clip_);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* out = row(y);
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t d = out[x];
            out[x] = blendLanes(d & 0x00FF00FFu, addEven) | blendLanes((d >> 8) & 0x00FF00FFu, addOdd) << 8;
        }
    }
}

// Saves nest: each restoreClip returns to the most recent one.
void Canvas::saveClip() { savedClips_.push_back(clip_); }

void Canvas::intersectClip(const Rect& rect) { clip_ = clip_.intersect(rect); }

void Canvas::restoreClip() {
    // An unmatched restore throws before the clip is changed.
    if (savedClips_.empty()) throw std::logic_error("Canvas clip restored without a save");
    clip_ = savedClips_.back();
    savedClips_.pop_back();
}

}  // namespace morvath
