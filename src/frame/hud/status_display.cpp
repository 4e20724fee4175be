#include "frame/hud/status_display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/hud/hud_scale.h"
#include "original/level/level_grid.h"
#include "render/geometry/camera_space.h"

namespace morvath {

namespace {

constexpr int kPanelWidth = static_cast<int>(KelvarinWeapons::kPanelWidth);
constexpr int kPanelHeight = static_cast<int>(KelvarinWeapons::kPanelHeight);
constexpr int kLeftHalfColumns = 145;   // panel columns 0..144 stay on the left edge
constexpr int kRightHalfColumns = 105;  // and 215..319 on the right edge

// The tracker's centre in panel pixels and the box of tracker units it shows.
constexpr double kTrackerCentreFromRight = 56.0;  // panel column 264
constexpr double kTrackerCentreY = 192.0;
constexpr double kTrackerHalfWidth = 39.0;
constexpr double kTrackerHalfHeight = 31.0;
constexpr double kTrackerFrameFromRight = 320.0 - KelvarinWeapons::kTrackerX;  // 97

constexpr std::uint32_t kBlipColour = 0xFFFFFFFF;
constexpr std::uint32_t kTagColour = 0xFF40FF40;
constexpr double kTagSizeInside = 4.0;
constexpr double kTagSizeOnEdge = 3.0;
constexpr double kLeastTagOffset = 1e-6;

constexpr double kLeaperZoom = 4.0;  // the grip overlay is drawn at four times the panel scale

constexpr double kPartnerMarkerRise = 1536.0;  // the marker floats this far above the partner's feet

// One screen column per source column: the nearest-neighbour map of one row of a copy.
struct ColumnSpan {
    int first = 0;  // screen columns first..last-1
    int last = 0;
};

// Lays the non-zero pixels of `source` row `sourceRow`, screen column x taking source column
// columns[x - span.first], over screen row `y`: an opaque pixel replaces what the layer holds, one
// with less alpha (the tracker's 128) is blended over it, so a translucent face or a sprite
// already in the layer shows through it as the world does. Returns the pixels copied.
std::uint64_t copyRow(Canvas& layer, int y, const std::uint32_t* sourceRow, ColumnSpan span, const int* columns) {
    std::uint32_t* out = layer.row(y);
    std::uint64_t copied = 0;
    for (int x = span.first; x < span.last; ++x) {
        const std::uint32_t p = sourceRow[columns[x - span.first]];
        if (p == 0) continue;
        out[x] = blendPerPixel(p, out[x]);
        ++copied;
    }
    return copied;
}

// Fills the square [left, left + side) × [top, top + side) inside the clip.
void fillSquare(Canvas& layer, int left, int top, int side, std::uint32_t word) {
    const Rect r = Rect{left, top, left + side, top + side}.intersect(layer.clip());
    for (int y = r.top; y < r.bottom; ++y) std::fill(layer.row(y) + r.left, layer.row(y) + r.right, word);
}

// A sprite scaled by `scale` with its top-left at (left, top): the rows and columns it covers end
// at the ceiling of its scaled size past the origin; each takes the nearest source pixel.
std::uint64_t drawScaledSprite(Canvas& layer, const SpriteImage& sprite, double left, double top, double scale) {
    if (sprite.empty() || scale <= 0.0 || sprite.pixels.size() < std::size_t{sprite.width} * sprite.height) return 0;
    const Rect clip = layer.clip();
    const double right = std::ceil(left + sprite.width * scale);
    const double bottom = std::ceil(top + sprite.height * scale);
    const int x0 = std::max(clip.left, truncToInt(std::floor(left)));
    const int x1 = std::min(clip.right, truncToInt(right));
    const int y0 = std::max(clip.top, truncToInt(std::floor(top)));
    const int y1 = std::min(clip.bottom, truncToInt(bottom));
    if (x0 >= x1 || y0 >= y1) return 0;
    const int lastColumn = static_cast<int>(sprite.width) - 1;
    const int lastRow = static_cast<int>(sprite.height) - 1;
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        columns[static_cast<std::size_t>(x - x0)] = std::clamp(truncToInt(std::floor((x - left) / scale)), 0, lastColumn);
    }
    std::uint64_t copied = 0;
    for (int y = y0; y < y1; ++y) {
        const int row = std::clamp(truncToInt(std::floor((y - top) / scale)), 0, lastRow);
        copied += copyRow(layer, y, sprite.pixels.data() + static_cast<std::size_t>(row) * sprite.width, {x0, x1},
                          columns.data());
    }
    return copied;
}

// The first and one past the last non-zero column of a panel row within [from, to), or an empty
// range.
ColumnSpan opaqueColumns(const std::uint32_t* row, int from, int to) {
    int first = from;
    while (first < to && row[first] == 0) ++first;
    int last = to;
    while (last > first && row[last - 1] == 0) --last;
    return {first, last};
}

// The screen columns of [first, last) whose source column lies in [from, to): the map is
// non-decreasing, so both ends are found by search.
ColumnSpan screenColumnsFor(const std::vector<int>& columns, int first, ColumnSpan sources) {
    const auto lo = std::lower_bound(columns.begin(), columns.end(), sources.first);
    const auto hi = std::lower_bound(columns.begin(), columns.end(), sources.last);
    return {first + static_cast<int>(lo - columns.begin()), first + static_cast<int>(hi - columns.begin())};
}

}  // namespace

std::uint64_t drawStatusPanel(Canvas& layer, const SpriteImage& panel) {
    if (panel.width != KelvarinWeapons::kPanelWidth || panel.height != KelvarinWeapons::kPanelHeight ||
        panel.pixels.size() != std::size_t{KelvarinWeapons::kPanelWidth} * KelvarinWeapons::kPanelHeight) {
        return 0;
    }
    const int w = layer.width();
    const int h = layer.height();
    const double s = panelScale(h);
    const Rect clip = layer.clip();
    if (s <= 0.0 || clip.empty()) return 0;

    // The two halves' column maps, one source column per screen column.
    const int leftEnd = std::min(w, truncToInt(kLeftHalfColumns * s));
    const int rightStart = std::max(0, truncToInt(w - kRightHalfColumns * s));
    std::vector<int> leftColumns(static_cast<std::size_t>(std::max(0, leftEnd)));
    for (int x = 0; x < leftEnd; ++x) leftColumns[static_cast<std::size_t>(x)] = truncToInt(x / s);
    std::vector<int> rightColumns(static_cast<std::size_t>(std::max(0, w - rightStart)));
    for (int x = rightStart; x < w; ++x) {
        rightColumns[static_cast<std::size_t>(x - rightStart)] = truncToInt(kPanelWidth - (w - x) / s);
    }

    // Truncation can reach a column or so left of 215 at the right half's first screen column.
    const int rightFirstColumn =
        rightColumns.empty() ? kPanelWidth : std::clamp(rightColumns.front(), 0, kPanelWidth - kRightHalfColumns);

    std::uint64_t copied = 0;
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int panelRow = std::min(kPanelHeight - 1, truncToInt(y / s));
        const std::uint32_t* source = panel.pixels.data() + static_cast<std::size_t>(panelRow) * kPanelWidth;
        // Only the stretch of each half that holds non-zero pixels is walked.
        const ColumnSpan leftOpaque = opaqueColumns(source, 0, kLeftHalfColumns);
        if (leftOpaque.first < leftOpaque.last) {
            ColumnSpan span = screenColumnsFor(leftColumns, 0, leftOpaque);
            span = {std::max(span.first, clip.left), std::min(span.last, clip.right)};
            if (span.first < span.last) copied += copyRow(layer, y, source, span, leftColumns.data() + span.first);
        }
        const ColumnSpan rightOpaque = opaqueColumns(source, rightFirstColumn, kPanelWidth);
        if (rightOpaque.first < rightOpaque.last) {
            ColumnSpan span = screenColumnsFor(rightColumns, rightStart, rightOpaque);
            span = {std::max(span.first, clip.left), std::min(span.last, clip.right)};
            if (span.first < span.last) {
                copied += copyRow(layer, y, source, span, rightColumns.data() + (span.first - rightStart));
            }
        }
    }
    return copied;
}

std::uint64_t drawTrackerFrame(Canvas& layer, const SpriteImage& frame) {
    const double s = panelScale(layer.height());
    return drawScaledSprite(layer, frame, layer.width() - kTrackerFrameFromRight * s, KelvarinWeapons::kTrackerY * s, s);
}

void drawTrackerBlips(Canvas& layer, std::span<const TrackerBlip> blips) {
    const double s = panelScale(layer.height());
    const int side = std::max(1, truncToInt(2.0 * s));
    const double centreX = layer.width() - kTrackerCentreFromRight * s;
    const double centreY = kTrackerCentreY * s;
    for (const TrackerBlip& blip : blips) {
        if (std::abs(blip.x) > kTrackerHalfWidth || std::abs(blip.y) > kTrackerHalfHeight) continue;
        fillSquare(layer, truncToInt(centreX + blip.x * s), truncToInt(centreY + blip.y * s), side, kBlipColour);
    }
}

void drawTagMarkers(Canvas& layer, std::span<const TrackerBlip> tags) {
    const double s = panelScale(layer.height());
    const double centreX = layer.width() - kTrackerCentreFromRight * s;
    const double centreY = kTrackerCentreY * s;
    for (TrackerBlip tag : tags) {
        double size = kTagSizeInside;
        if (std::abs(tag.x) > kTrackerHalfWidth || std::abs(tag.y) > kTrackerHalfHeight) {
            const double pull = std::min(kTrackerHalfHeight / std::max(std::abs(tag.y), kLeastTagOffset),
                                         kTrackerHalfWidth / std::max(std::abs(tag.x), kLeastTagOffset));
            tag.x *= pull;
            tag.y *= pull;
            size = kTagSizeOnEdge;
        }
        int side = truncToInt(size * s);
        if (side < 4) side = 3;
        const int half = side == 3 ? 1 : side / 2;
        fillSquare(layer, truncToInt(centreX + tag.x * s) - half, truncToInt(centreY + tag.y * s) - half, side,
                   kTagColour);
    }
}

std::uint64_t drawLeaperOverlay(Canvas& layer, const SpriteImage& sprite, std::int32_t gripStruggle) {
    if (sprite.empty()) return 0;
    const int w = layer.width();
    const int h = layer.height();
    const double scale = kLeaperZoom * panelScale(h);
    const double top = std::max(0, truncToInt(h * (4.0 * sprite.y + gripStruggle) / 240.0));
    const double left = w / 2 + sprite.x * scale;
    return drawScaledSprite(layer, sprite, left, top, scale);
}

std::vector<TrackerBlip> tagMarkerPositions(const Scene& scene) {
    std::vector<TrackerBlip> positions;
    const std::uint32_t width = scene.grid.width;
    if (width == 0) return positions;
    const auto partOf = [&](std::uint32_t cell) -> std::uint8_t {
        return cell < scene.deckParts.size() ? scene.deckParts[cell] : 0;
    };
    const std::uint8_t playerPart = partOf(scene.player.cellIndex);
    const TrackerTurn turn(scene.playerYaw);
    for (const ExterminationTag& tag : scene.exterminationTags) {
        if (tag.recovered != 0 || partOf(tag.cellIndex) != playerPart) continue;
        const double x = (tag.cellIndex % width) * 512.0 + 256.0 - scene.player.offsetX;
        const double z = (tag.cellIndex / width) * 512.0 + 256.0 - scene.player.offsetZ;
        positions.push_back(turn(scene.player.x - x, scene.player.z - z));
    }
    return positions;
}

std::size_t drawPartner(Canvas& layer, const Scene& scene, const HudCamera& camera) {
    if (!scene.coopSessionActive) return 0;
    const CoopPlayerLocation& other = scene.coopPlayers[1 - (scene.coopLocalRole & 1)];
    if (!other.present()) return 0;
    const RenderVertex v = worldToCameraRolled(other.x, other.y + kPartnerMarkerRise, other.z, camera.x, camera.y,
                                               camera.z, camera.yaw, camera.pitch, camera.roll);
    const int w = layer.width();
    const int h = layer.height();
    const PartnerMarker marker = projectPartnerMarker(v.x, v.y, v.z, camera.focalLength, w, h);
    std::size_t written = 0;
    layer.editPacked([&](std::span<std::uint32_t> pixels) { written = drawPartnerMarker(pixels, w, h, marker); });
    return written;
}

std::uint64_t drawHudPictures(Canvas& layer, Scene& scene, const HudCamera& camera) {
    const bool photo = scene.photo.active;
    std::uint64_t copied = 0;
    if (!photo && !visorBroken(scene)) {
        KelvarinWeapons& weapons = scene.weapons;
        copied += drawStatusPanel(layer, weapons.composeStatusPanel());
        drawTrackerFrame(layer, weapons.trackerFrames[weapons.trackerStep % KelvarinWeapons::kTrackerFrameCount]);
        if (scene.enemies) {
            const std::vector<TrackerBlip> blips = weapons.trackerBlips(
                scene.image(), scene.enemies->activeEnemyList(), scene.player.x, scene.player.y, scene.player.z,
                scene.playerYaw);
            drawTrackerBlips(layer, blips);
        }
        if (scene.exterminationStage != 0) drawTagMarkers(layer, tagMarkerPositions(scene));
    }
    if (!photo && scene.enemies && scene.enemies->latchedLeaper != 0) {
        for (const std::uint32_t slot : {0u, 1u}) {
            copied += drawLeaperOverlay(layer, scene.enemies->overlaySprite(slot), scene.enemies->gripStruggle);
        }
    }
    if (!photo) drawPartner(layer, scene, camera);
    return copied;
}

}  // namespace morvath
