/*
 * Lays out and paints a centred row of pad-button prompts. The row is first measured from glyph
 * and label widths, shrunk if it is too wide, then painted left to right with x carrying the
 * running position. Strokes are made of stamped squares, while circles and rounded boxes share one
 * inside test per pixel. Measuring and painting have to add up the same widths, or the row drifts
 * off centre.
 */
#include "render/controller_hints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvath {

namespace {

constexpr Rgb kNameColour{224, 240, 224};
constexpr Rgb kLabelColour{232, 255, 232};

// Clamped before the cast, since converting a double outside the int range is undefined.
int trunc(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); }

bool isRoundGlyph(std::uint32_t code) { return code <= PadButtonCode::North || code == PadButtonCode::DirectionPad; }

// A pen of `width` pixels: square stamps along the line from `from` up to `to`.
void penLine(Canvas& canvas, Point from, Point to, int width, Rgb colour) {
    // Widened to 64 bits so that the subtraction cannot overflow for far-apart ends.
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    const long long dy = std::llabs(static_cast<long long>(to.y) - from.y);
    const int sx = to.x >= from.x ? 1 : -1;
    const int sy = to.y >= from.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    // At least 1, so coinciding ends still give one stamp and the division below never has a zero
    // divisor.
    const long long n = std::max<long long>(1, xMajor ? dx : dy);
    const long long m = xMajor ? dy : dx;
    const int half = width / 2;
    for (long long i = 0; i < n; ++i) {
        // Rounds i * m / n to the nearest whole step, halves upward. With n = 4 and m = 2 the
        // minor offsets are 0, 1, 1, 2.
        const long long minor = (2 * i * m + n) / (2 * n);
        const long long x = from.x + sx * (xMajor ? i : minor);
        const long long y = from.y + sy * (xMajor ? minor : i);
        // The stamp is centred on the point for odd widths: width 3 covers x-1 to x+1. Width 2
        // covers x-1 and x. fillRect does the clipping.
        canvas.fillRect(Rect::ofSize(static_cast<int>(x) - half, static_cast<int>(y) - half, width, width), colour);
    }
}

// Whether a pixel centre lies inside the box with its corners rounded by ellipses of radii rx, ry
// (a whole ellipse when they are half the box).
bool insideRounded(double px, double py, const Rect& box, double rx, double ry) {
    if (box.empty() || px < box.left || px > box.right || py < box.top || py > box.bottom) return false;
    if (rx <= 0.0 || ry <= 0.0) return true;
    // The nearest point of the inner box that holds the corner centres. Away from the corners at
    // least one difference is zero and the test passes; in a corner it becomes the ellipse
    // equation. The radii must not exceed half the box, because std::clamp needs its lower bound
    // no greater than its upper.
    const double cx = std::clamp(px, box.left + rx, box.right - rx);
    const double cy = std::clamp(py, box.top + ry, box.bottom - ry);
    const double u = (px - cx) / rx;
    const double v = (py - cy) / ry;
    return u * u + v * v <= 1.0;
}

// The outline, `pen` pixels thick, of a box with rounded corners, lying inside the box.
void roundedOutline(Canvas& canvas, const Rect& box, double rx, double ry, int pen, Rgb colour) {
    const Rect inner{box.left + pen, box.top + pen, box.right - pen, box.bottom - pen};
    // The radii shrink with the box so the ring keeps its thickness round the corners; a pen
    // thicker than the radius leaves square inner corners.
    const double irx = std::max(0.0, rx - pen);
    const double iry = std::max(0.0, ry - pen);
    const std::uint32_t word = pixelOf(colour);
    // The pixels are written straight into the rows, past the canvas's own clipping, so the loop
    // has to be limited to the clip here.
    const Rect area = box.intersect(canvas.clip());
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            if (insideRounded(px, py, box, rx, ry) && !insideRounded(px, py, inner, irx, iry)) canvas.row(y)[x] = word;
        }
    }
}

void ellipseOutline(Canvas& canvas, const Rect& box, int pen, Rgb colour) {
    roundedOutline(canvas, box, box.width() / 2.0, box.height() / 2.0, pen, colour);
}

void rectangleOutline(Canvas& canvas, const Rect& box, int pen, Rgb colour) {
    // Nested one-pixel frames growing inward, so the box's outer size does not depend on the pen.
    for (int k = 0; k < pen; ++k) canvas.frameRect({box.left + k, box.top + k, box.right - k, box.bottom - k}, colour);
}

}  // namespace

int hintGlyphWidth(const BitmapFont& font, std::uint32_t code, std::uint8_t family, double scale) {
    const int box = trunc(scale * 20);
    if (isRoundGlyph(code)) return box;
    // The name is measured at 0.8 of the scale, as it is drawn, plus padding for both sides. At
    // scale 1 a name 30 pixels wide gives 38, a name 10 wide stays at 20.
    return std::max(box, font.textWidth(gamepadButtonName(code, family), scale * 0.8) + trunc(scale * 8));
}

int drawControllerHints(Canvas& canvas, const BitmapFont& font, const std::vector<ControllerHint>& hints,
                        std::uint8_t family, int width, int y, double scale) {
    const auto rowWidth = [&](double s) {
        long long total = 0;
        for (const ControllerHint& hint : hints) {
            // The 22 covers the 6 between glyph and label and the 16 after the label. The last
            // hint's trailing gap counts too.
            total += hintGlyphWidth(font, hint.code, family, s) + font.textWidth(hint.label, s) + trunc(s * 22);
        }
        return total;
    };
    double s = scale;
    long long total = rowWidth(s);
    // Leaves 8 pixels free on each side. In a width of 640, a row of 780 is scaled by 624 / 780 =
    // 0.8 and total becomes 624, which then serves for both centring and the return value.
    if (total > width - 16 && total > 0) {
        s *= static_cast<double>(width - 16) / static_cast<double>(total);
        total = width - 16;
    }
    int x = static_cast<int>((width - total) / 2);
    // The lower limits keep glyphs drawable at small scales: at 0.4 the pen would truncate to 0
    // and stamp nothing.
    const int box = std::max(10, trunc(s * 20));
    const int inset = std::max(2, trunc(s * 4));
    const int pen = std::max(1, trunc(s * 1.5));
    for (const ControllerHint& hint : hints) {
        const int glyph = hintGlyphWidth(font, hint.code, family, s);
        const Rgb colour = gamepadButtonColour(hint.code, family);
        const std::wstring name = gamepadButtonName(hint.code, family);
        // Has to come before the general face-button branch, which would otherwise draw these
        // codes as lettered circles.
        if (hint.code <= PadButtonCode::North && family == PadFamily::PlayStation) {
            const Rect in{x + inset, y + inset, x + box - inset, y + box - inset};
            switch (hint.code) {
                case PadButtonCode::South:  // a cross
                    penLine(canvas, {in.left, in.top}, {in.right, in.bottom}, pen, colour);
                    penLine(canvas, {in.right, in.top}, {in.left, in.bottom}, pen, colour);
                    break;
                case PadButtonCode::East: ellipseOutline(canvas, in, pen, colour); break;
                case PadButtonCode::West: rectangleOutline(canvas, in, pen, colour); break;
                // Only North gets here, since the enclosing test limits the code to 0..3.
                default: {  // a triangle
                    const Point top{x + box / 2, y + inset};
                    const Point right{x + box - inset, y + box - inset};
                    const Point left{x + inset, y + box - inset};
                    // Each stroke leaves out its end point and the next one starts exactly there,
                    // so going round in one direction closes all three corners.
                    penLine(canvas, top, right, pen, colour);
                    penLine(canvas, right, left, pen, colour);
                    penLine(canvas, left, top, pen, colour);
                }
            }
        } else if (hint.code <= PadButtonCode::North) {
            ellipseOutline(canvas, {x, y, x + box, y + box}, pen, colour);
            font.drawLine(canvas, name, x + (box - font.textWidth(name, s * 0.8)) / 2, y + trunc(s * 3), s * 0.8, colour);
        } else if (hint.code == PadButtonCode::DirectionPad) {
            penLine(canvas, {x + box / 2, y + inset}, {x + box / 2, y + box - inset}, pen, colour);
            penLine(canvas, {x + inset, y + box / 2}, {x + box - inset, y + box / 2}, pen, colour);
        } else {
            roundedOutline(canvas, {x, y, x + glyph, y + box}, inset / 2.0, inset / 2.0, pen, colour);
            // The inset of 4 at scale 1 is half of the 8 that hintGlyphWidth adds, which leaves
            // equal space on both sides of the name.
            font.drawLine(canvas, name, x + inset, y + trunc(s * 3), s * 0.8, kNameColour);
        }
        const int label = font.textWidth(hint.label, s);
        font.drawLine(canvas, hint.label, x + glyph + trunc(s * 6), y + trunc(2 * s), s, kLabelColour);
        // The same three terms as in rowWidth; change them together.
        x += glyph + label + trunc(s * 22);
    }
    return static_cast<int>(total);
}

}  // namespace morvath
