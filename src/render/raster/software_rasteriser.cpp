#include "render/raster/software_rasteriser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "render/gpu/gpu_renderer.h"
#include "render/photo/photo_filter.h"

namespace morvath {

int fadeStep(double depth) { return static_cast<int>(std::clamp(std::floor(depth / 12.0) - 170.0, 0.0, 255.0)); }

// The per-pixel helpers must be inlined into the fill loops; the compiler's own judgement leaves
// some of them as calls.
#define MORVATH_PIXEL_INLINE [[gnu::always_inline]] inline

namespace {

// What decides how a triangle is filled; one fill loop is compiled for every combination.
enum FillKind : unsigned {
    kTextured = 1,
    kPerVertex = 2,   // only with kTextured
    kUntextured = 4,  // colour from the corner shades
    kFog = 8,
    kAdditive = 16,
    kKinds = 32,
};

unsigned fillKindOf(const DrawItem& item) {
    unsigned kind = 0;
    if (!item.texture.empty()) {
        kind |= kTextured;
        if (item.perVertexShading) kind |= kPerVertex;
    }
    if (item.untexturedShading) kind |= kUntextured;
    if (item.fog) kind |= kFog;
    if (item.additive) kind |= kAdditive;
    return kind;
}

// The smallest x with p x + q >= 0, for p > 0. The quotient in doubles, truncated, is off by at
// most one for these magnitudes (below 2^53); the integer checks settle it exactly.
std::int64_t firstAtLeast(std::int64_t p, std::int64_t q) {
    auto x = static_cast<std::int64_t>(-static_cast<double>(q) / static_cast<double>(p));
    while (p * x + q < 0) ++x;
    while (p * (x - 1) + q >= 0) --x;
    return x;
}
// The largest x with q − p x >= 0, for p > 0.
std::int64_t lastAtMost(std::int64_t p, std::int64_t q) {
    auto x = static_cast<std::int64_t>(static_cast<double>(q) / static_cast<double>(p));
    while (p * x > q) --x;
    while (p * (x + 1) <= q) ++x;
    return x;
}

MORVATH_PIXEL_INLINE int channelOf(double value) { return static_cast<int>(std::min(std::max(value, 0.0), 255.0)); }

// (texel channel × light) >> 7, 255 once the product reaches 32640.
MORVATH_PIXEL_INLINE int modulate(int texel, int light) { return std::min((texel * light) >> 7, 255); }

}  // namespace

// The values that run linearly across the screen: 1 / z, u / z, v / z and the three shades.
enum Interpolant { kQ, kUw, kVw, kR, kG, kB, kInterpolants };

// A fan triangle ready to fill. Its edge functions are exact integers: e_i(x, y) = ea x + eb y +
// ec, the barycentric weight of corner i is e_i / area, and a pixel is inside when all three
// weights are >= 0 (both windings). The interpolants are worked out exactly at the first pixel of
// each row and stepped from there along it, the same way whichever band the row falls in.
struct RasterTriangle {
    std::int64_t ea[3], eb[3], ec[3];
    std::int64_t sign;
    double inverseArea;
    int minX, maxX, minY, maxY;  // the bounding box inside the target, maxY < minY: nothing
    double corner[kInterpolants][3];
    double step[kInterpolants];  // change per column
    std::uint32_t flatLight;
    const std::uint32_t* texture;
    std::uint32_t sequence;  // place in the fill order
    unsigned kind;

    // The columns of row y inside the triangle and its bounding box; false when none.
    bool span(int y, int& first, int& last) const {
        std::int64_t lo = minX, hi = maxX;
        for (int i = 0; i < 3; ++i) {
            const std::int64_t p = sign * ea[i];
            const std::int64_t q = sign * (eb[i] * y + ec[i]);
            if (p > 0) {
                lo = std::max(lo, firstAtLeast(p, q));
            } else if (p < 0) {
                hi = std::min(hi, lastAtMost(-p, q));
            } else if (q < 0) {
                return false;
            }
        }
        if (lo > hi) return false;
        first = static_cast<int>(lo);
        last = static_cast<int>(hi);
        return true;
    }

    // The interpolants at pixel (x, y).
    void at(int x, int y, double out[kInterpolants]) const {
        double b[3];
        for (int i = 0; i < 3; ++i) b[i] = static_cast<double>(ea[i] * x + eb[i] * y + ec[i]) * inverseArea;
        for (int k = 0; k < kInterpolants; ++k) out[k] = b[0] * corner[k][0] + b[1] * corner[k][1] + b[2] * corner[k][2];
    }

    // Three light or colour channels: the interpolated shades or the flat light.
    struct Channels {
        int r, g, b;
        MORVATH_PIXEL_INLINE std::uint32_t word() const {
            return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
        }
    };

    // What a pixel's colour is made from, taken out of the triangle once for its whole walk so
    // the fill loops keep it in registers (the buffers they write could otherwise alias it).
    struct Look {
        const std::uint32_t* texture;
        Channels flat;

        template <bool Interpolated>
        MORVATH_PIXEL_INLINE Channels channels(double r, double g, double b) const {
            if constexpr (Interpolated) return {channelOf(r), channelOf(g), channelOf(b)};
            return flat;
        }

        // The page's texel at texture coordinates over z, uw and vw, at depth z.
        MORVATH_PIXEL_INLINE std::uint32_t texelAt(double uw, double vw, float z) const {
            const double zd = z;
            const int u = static_cast<int>(std::min(std::max(uw * zd, 0.0), 255.0));
            const int t = static_cast<int>(std::min(std::max(vw * zd, 0.0), 255.0));
            return texture[t * 256 + u];
        }

        // The colour of a pixel before the fade from its texture coordinates over z and its
        // shades at depth z; false for a texel of the colour key. Without a page a textured kind
        // is not asked.
        template <unsigned Kind>
        MORVATH_PIXEL_INLINE bool shade(double uw, double vw, double r, double g, double b, float z,
                                        std::uint32_t& out) const {
            if constexpr ((Kind & kTextured) == 0) {
                out = channels<(Kind & kUntextured) != 0>(r, g, b).word();
                return true;
            } else {
                const std::uint32_t texel = texelAt(uw, vw, z);
                if ((texel >> 24) == 0) return false;
                out = modulated(texel, channels<(Kind & kPerVertex) != 0>(r, g, b));
                return true;
            }
        }
    };
    Look look() const {
        return {texture, {static_cast<int>(flatLight & 0xFF), static_cast<int>(flatLight >> 8 & 0xFF),
                          static_cast<int>(flatLight >> 16 & 0xFF)}};
    }

    // A texel times a light, 128 = unchanged.
    MORVATH_PIXEL_INLINE static std::uint32_t modulated(std::uint32_t texel, Channels light) {
        return Channels{modulate(static_cast<int>(texel >> 16 & 0xFF), light.r),
                        modulate(static_cast<int>(texel >> 8 & 0xFF), light.g),
                        modulate(static_cast<int>(texel & 0xFF), light.b)}
            .word();
    }
};

namespace {

using Triangle = RasterTriangle;

bool sameShades(const Triangle& t) {
    for (const int a : {kR, kG, kB})
        if (t.corner[a][0] != t.corner[a][1] || t.corner[a][0] != t.corner[a][2]) return false;
    return true;
}
using BandCounters = RasterCounters;

constexpr double kSurelyBehind = 1.0 - 1e-5;

// The fade step of a depth, in integers: floor(z / 12) = floor(floor(z) / 12) for z >= 0.
MORVATH_PIXEL_INLINE int fadeStepOf(float z) {
    if (!(z < 8192.0f)) return 255;
    return std::clamp(static_cast<int>(z) / 12 - 170, 0, 255);
}

// Walks the rows first..end-1 of a triangle: pixels.row(y) for each row that has pixels in the
// triangle, then pixels(x, q, u/z, v/z, r, g, b) for each of them, the interpolants stepped along
// the row from their exact values at its first pixel.
template <typename Pixels>
void walkTriangle(const Triangle& t, int firstRow, int endRow, Pixels& pixels) {
    const int top = std::max(firstRow, t.minY);
    const int bottom = std::min(endRow - 1, t.maxY);
    double v[kInterpolants];
    for (int y = top; y <= bottom; ++y) {
        int first, last;
        if (!t.span(y, first, last)) continue;
        t.at(first, y, v);
        double q = v[kQ], uw = v[kUw], vw = v[kVw], r = v[kR], g = v[kG], b = v[kB];
        const double dq = t.step[kQ], duw = t.step[kUw], dvw = t.step[kVw];
        const double dr = t.step[kR], dg = t.step[kG], db = t.step[kB];
        pixels.row(y);
        for (int x = first; x <= last; ++x, q += dq, uw += duw, vw += dvw, r += dr, g += dg, b += db)
            pixels(x, q, uw, vw, r, g, b);
    }
}

// One triangle's pixels into the colour and depth buffers.
template <unsigned Kind>
struct FillPixels {
    const Triangle::Look look;
    std::uint32_t* colour;
    float* depth;
    int stride;
    BandCounters& counters;
    std::uint32_t* colourRow = nullptr;
    float* depthRow = nullptr;

    void row(int y) {
        colourRow = colour + static_cast<std::size_t>(y) * stride;
        depthRow = depth + static_cast<std::size_t>(y) * stride;
    }
    MORVATH_PIXEL_INLINE void operator()(int x, double q, double uw, double vw, double r, double g, double b) {
        if (!(q > 0)) return;
        // 1 / q < d means q d > 1; a pixel clearly behind skips the division, the rest is decided
        // exactly below.
        if (q * depthRow[x] < kSurelyBehind) return;
        const float z = static_cast<float>(1.0 / q);
        if (!(z < depthRow[x])) return;
        std::uint32_t c;
        if constexpr ((Kind & kFog) != 0) {
            const int step = fadeStepOf(z);
            if (step == 255) {
                // Faded to black whatever its colour: only the colour key is left to decide.
                if constexpr ((Kind & kTextured) != 0)
                    if ((look.texelAt(uw, vw, z) >> 24) == 0) return;
                c = 0;
            } else {
                if (!look.shade<Kind>(uw, vw, r, g, b, z, c)) return;
                c = fadeColour(c, step);
            }
        } else {
            if (!look.shade<Kind>(uw, vw, r, g, b, z, c)) return;
        }
        if constexpr ((Kind & kUntextured) != 0) ++counters.trailPixels;
        if constexpr ((Kind & kAdditive) != 0) {
            const std::uint32_t d = colourRow[x];
            const std::uint32_t sr = std::min<std::uint32_t>(255, (d >> 16 & 0xFF) + (c >> 16 & 0xFF));
            const std::uint32_t sg = std::min<std::uint32_t>(255, (d >> 8 & 0xFF) + (c >> 8 & 0xFF));
            const std::uint32_t sb = std::min<std::uint32_t>(255, (d & 0xFF) + (c & 0xFF));
            colourRow[x] = (d & 0xFF000000) | sr << 16 | sg << 8 | sb;
            ++counters.additivePixels;
        } else {
            colourRow[x] = c;
            depthRow[x] = z;
        }
    }
};

template <unsigned Kind>
void fillRows(const Triangle& t, int firstRow, int endRow, std::uint32_t* colour, float* depth, int stride,
              BandCounters& counters) {
    FillPixels<Kind> pixels{t.look(), colour, depth, stride, counters};
    walkTriangle(t, firstRow, endRow, pixels);
}

using FillRows = void (*)(const Triangle&, int, int, std::uint32_t*, float*, int, BandCounters&);

template <std::size_t... Kinds>
constexpr std::array<FillRows, sizeof...(Kinds)> fillTable(std::index_sequence<Kinds...>) {
    return {&fillRows<static_cast<unsigned>(Kinds)>...};
}
constexpr auto kFillRows = fillTable(std::make_index_sequence<kKinds>{});

// The translucent pass's pixels of one triangle: full output resolution, the depth buffer read
// at the internal resolution and never written, each pixel once per item, 50 % over the layer or
// the world.
struct TranslucentTarget {
    const SpriteLayer* layer;
    const std::uint32_t* world;
    const float* depth;
    std::uint32_t* stamps;
    int internalWidth;
    int scale;
    std::uint32_t filter;
};

// One translucent triangle's pixels 50 % over the layer or, where it is empty, the world.
template <unsigned Kind>
struct BlendPixels {
    const Triangle::Look look;
    const TranslucentTarget& target;
    std::uint32_t stamp;
    BandCounters& counters;
    std::uint32_t* layerRow = nullptr;
    std::uint32_t* stampRow = nullptr;
    const float* depthRow = nullptr;
    const std::uint32_t* worldRow = nullptr;

    void row(int y) {
        layerRow = target.layer->row(y);
        stampRow = target.stamps + static_cast<std::size_t>(y) * target.layer->width;
        const std::size_t internalRow = static_cast<std::size_t>(y / target.scale) * target.internalWidth;
        depthRow = target.depth + internalRow;
        worldRow = target.world + internalRow;
    }
    MORVATH_PIXEL_INLINE void operator()(int x, double q, double uw, double vw, double r, double g, double b) {
        if (stampRow[x] == stamp) return;
        const int k = target.scale;
        if (!(q > 0)) return;
        if (q * depthRow[x / k] < kSurelyBehind) return;
        const float z = static_cast<float>(1.0 / q);
        if (!(z < depthRow[x / k])) return;
        std::uint32_t c;
        if constexpr ((Kind & kTextured) != 0) {
            if (!look.shade<Kind>(uw, vw, r, g, b, z, c)) return;
        } else {
            // No page: a white texel, modulated as a textured one would be.
            c = Triangle::modulated(0xFFFFFF, look.channels<(Kind & kUntextured) != 0>(r, g, b));
        }
        if constexpr ((Kind & kUntextured) != 0) ++counters.trailPixels;
        if constexpr ((Kind & kFog) != 0) c = fadeColour(c, fadeStepOf(z));
        if (target.filter != 0) c = applyPhotoFilter(c, target.filter) & 0xFFFFFF;
        const std::uint32_t under = layerRow[x] != 0 ? layerRow[x] : worldRow[x / k];
        layerRow[x] = halfBlend(c, under);
        stampRow[x] = stamp;
    }
};

template <unsigned Kind>
void blendRows(const Triangle& t, int firstRow, int endRow, const TranslucentTarget& target, std::uint32_t stamp,
               BandCounters& counters) {
    BlendPixels<Kind> pixels{t.look(), target, stamp, counters};
    walkTriangle(t, firstRow, endRow, pixels);
}

using BlendRows = void (*)(const Triangle&, int, int, const TranslucentTarget&, std::uint32_t, BandCounters&);

template <std::size_t... Kinds>
constexpr std::array<BlendRows, sizeof...(Kinds)> blendTable(std::index_sequence<Kinds...>) {
    return {&blendRows<static_cast<unsigned>(Kinds)>...};
}
constexpr auto kBlendRows = blendTable(std::make_index_sequence<kKinds>{});

}  // namespace

SoftwareRasteriser::SoftwareRasteriser(unsigned threads) : workers_(std::make_unique<BandWorkers>(threads)) {}

SoftwareRasteriser::~SoftwareRasteriser() = default;

void SoftwareRasteriser::setThreads(unsigned threads) {
    if (threads == 0 || threads != workers_->threads()) workers_ = std::make_unique<BandWorkers>(threads);
}

int SoftwareRasteriser::bandCount(int rows, int alignment) const {
    if (rows <= 0) return 0;
    // Bands small enough for their rows of colour and depth to stay in a core's cache, and at
    // least three per thread, so the threads stay evenly busy when the picture's parts differ.
    const int units = (rows + alignment - 1) / alignment;
    const int byCache = (rows + kBandRows - 1) / kBandRows;
    const int byThreads = static_cast<int>(workers_->threads()) * 3;
    return std::max(1, std::min(units, std::max(byCache, byThreads)));
}

template <typename Work>
void SoftwareRasteriser::bands(Work&& work, int rows, int alignment) {
    const int count = bandCount(rows, alignment);
    if (count == 0) return;
    const int units = (rows + alignment - 1) / alignment;
    workers_->run(static_cast<std::size_t>(count), [&](std::size_t band) {
        const int b = static_cast<int>(band);
        const auto [first, end] = bandRows(b, count, units, rows, alignment);
        if (first < end) work(b, first, end);
    });
}

std::pair<int, int> SoftwareRasteriser::bandRows(int band, int count, int units, int rows, int alignment) {
    const auto edge = [&](int b) {
        return std::min(rows, static_cast<int>(static_cast<std::int64_t>(units) * b / count) * alignment);
    };
    return {edge(band), edge(band + 1)};
}

void SoftwareRasteriser::beginFrame(int width, int height, bool fullResolution, std::span<std::uint32_t> picture) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    scale_ = fullResolution ? 1 : 2;
    internalWidth_ = fullResolution ? width_ : (width_ + 1) / 2;
    internalHeight_ = fullResolution ? height_ : (height_ + 1) / 2;
    const std::size_t size = static_cast<std::size_t>(internalWidth_) * internalHeight_;
    if (fullResolution && picture.size() == size) {
        colour_ = picture;
    } else {
        ownColour_.resize(size);
        colour_ = ownColour_;
    }
    depth_.resize(size);
    counters_ = {};
    cleared_ = false;  // fill clears each band just before it fills it, while its rows are at hand
}

void SoftwareRasteriser::clearRows(int first, int end) {
    const auto from = static_cast<std::ptrdiff_t>(first) * internalWidth_;
    const auto to = static_cast<std::ptrdiff_t>(end) * internalWidth_;
    std::fill(colour_.begin() + from, colour_.begin() + to, kClearColour);
    std::fill(depth_.begin() + from, depth_.begin() + to, kClearDepth);
}

void SoftwareRasteriser::ensureCleared() {
    if (cleared_) return;
    bands([&](int, int first, int end) { clearRows(first, end); }, internalHeight_);
    cleared_ = true;
}


void SoftwareRasteriser::buildTriangles(std::span<const DrawItem> items, std::span<const SortKey> order,
                                        int divisor, int boundWidth, int boundHeight) {
    // Each item's fan gets its slots first, so the triangles can be made on all threads at once
    // and still stand in the items' order.
    std::vector<std::size_t>& firstSlot = firstSlot_;
    std::vector<Triangle>& out = triangles_;
    firstSlot.assign(order.size() + 1, 0);
    for (std::size_t i = 0; i < order.size(); ++i) firstSlot[i + 1] = firstSlot[i] + order[i].corners - 2;
    out.resize(firstSlot.back());
    rowSpans_.resize(firstSlot.back());
    const int chunks = static_cast<int>(std::min<std::size_t>(order.size(), workers_->threads() * 4));
    workers_->run(static_cast<std::size_t>(std::max(chunks, 0)), [&](std::size_t chunk) {
        const std::size_t from = order.size() * chunk / static_cast<std::size_t>(chunks);
        const std::size_t to = order.size() * (chunk + 1) / static_cast<std::size_t>(chunks);
        for (std::size_t i = from; i < to; ++i) {
            const DrawItem& item = items[order[i].item];
            const unsigned kind = fillKindOf(item);
            std::size_t slot = firstSlot[i];
            for (std::size_t c = 1; slot < firstSlot[i + 1]; ++c, ++slot) {
                Triangle& t = out[slot];
                const std::size_t corner[3] = {0, c, c + 1};
                std::int64_t x[3], y[3];
                for (int k = 0; k < 3; ++k) {
                    x[k] = item.x[corner[k]] / divisor;
                    y[k] = item.y[corner[k]] / divisor;
                }
                const std::int64_t area = (y[2] - y[0]) * (x[1] - x[0]) - (x[2] - x[0]) * (y[1] - y[0]);
                t.minY = 0;
                t.maxY = -1;
                rowSpans_[slot] = {0, -1};
                if (area == 0) continue;  // |area| < 0.01 on integer corners
                t.ea[1] = y[2] - y[0];
                t.eb[1] = -(x[2] - x[0]);
                t.ec[1] = -(y[2] - y[0]) * x[0] + (x[2] - x[0]) * y[0];
                t.ea[2] = -(y[1] - y[0]);
                t.eb[2] = x[1] - x[0];
                t.ec[2] = -y[0] * (x[1] - x[0]) + x[0] * (y[1] - y[0]);
                t.ea[0] = -t.ea[1] - t.ea[2];
                t.eb[0] = -t.eb[1] - t.eb[2];
                t.ec[0] = area - t.ec[1] - t.ec[2];
                t.sign = area > 0 ? 1 : -1;
                t.inverseArea = 1.0 / static_cast<double>(area);
                t.minX = static_cast<int>(std::max<std::int64_t>(0, std::min({x[0], x[1], x[2]})));
                t.maxX = static_cast<int>(std::min<std::int64_t>(boundWidth - 1, std::max({x[0], x[1], x[2]})));
                t.minY = static_cast<int>(std::max<std::int64_t>(0, std::min({y[0], y[1], y[2]})));
                t.maxY = static_cast<int>(std::min<std::int64_t>(boundHeight - 1, std::max({y[0], y[1], y[2]})));
                if (t.maxX < t.minX) t.maxY = -1;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t n = corner[k];
                    const double w = 1.0 / item.z[n];
                    t.corner[kQ][k] = w;
                    t.corner[kUw][k] = item.u[n] * w;
                    t.corner[kVw][k] = item.v[n] * w;
                    t.corner[kR][k] = item.r[n];
                    t.corner[kG][k] = item.g[n];
                    t.corner[kB][k] = item.b[n];
                }
                for (int a = 0; a < kInterpolants; ++a) {
                    t.step[a] = (t.ea[0] * t.corner[a][0] + t.ea[1] * t.corner[a][1] + t.ea[2] * t.corner[a][2]) *
                                t.inverseArea;
                }
                rowSpans_[slot] = {t.minY, t.maxY};
                t.flatLight = item.flatLight;
                t.texture = item.texture.empty() ? nullptr : item.texture.data();
                t.sequence = static_cast<std::uint32_t>(i);
                t.kind = kind;
                // Corners of one shade light every pixel alike: that shade becomes the flat light.
                if ((kind & kPerVertex) != 0 && (kind & kUntextured) == 0 && sameShades(t)) {
                    t.flatLight = static_cast<std::uint32_t>(channelOf(t.corner[kR][0])) |
                                  static_cast<std::uint32_t>(channelOf(t.corner[kG][0])) << 8 |
                                  static_cast<std::uint32_t>(channelOf(t.corner[kB][0])) << 16;
                    t.kind = kind & ~static_cast<unsigned>(kPerVertex);
                }
            }
        }
    });
}

void SoftwareRasteriser::collectKeys(std::span<const DrawItem> items, bool translucent) {
    // The items lie far apart in memory: each thread reads a stretch of them once, and the keys
    // are sorted side by side.
    const std::size_t chunks = workers_->threads() * 4;
    chunkKeys_.resize(chunks);
    workers_->run(chunks, [&](std::size_t chunk) {
        std::vector<SortKey>& keys = chunkKeys_[chunk];
        keys.clear();
        const std::size_t end = items.size() * (chunk + 1) / chunks;
        for (std::size_t i = items.size() * chunk / chunks; i < end; ++i) {
            const DrawItem& item = items[i];
            if (item.count < 3 || item.translucent != translucent) continue;
            // A positive double's bits sort as the number does.
            const double depth = item.meanDepth >= 0 ? item.meanDepth : 0.0;
            std::uint64_t key = std::bit_cast<std::uint64_t>(depth);
            if (translucent) key = ~key;                  // far first
            if (item.additive) key |= std::uint64_t{1} << 63;  // additive last
            keys.push_back({key, static_cast<std::uint32_t>(i), std::min<std::uint32_t>(item.count, kMaxDrawItemCorners)});
        }
    });
    sortKeys_.clear();
    for (const std::vector<SortKey>& keys : chunkKeys_) sortKeys_.insert(sortKeys_.end(), keys.begin(), keys.end());
    // Least significant digit first, 16 bits at a time: stable, and no comparisons.
    sortSpare_.resize(sortKeys_.size());
    std::vector<std::uint32_t>& counts = digitCounts_;
    for (int shift = 0; shift < 64; shift += 16) {
        counts.assign(65537, 0);
        for (const SortKey& k : sortKeys_) ++counts[((k.key >> shift) & 0xFFFF) + 1];
        if (sortKeys_.empty() || counts[((sortKeys_[0].key >> shift) & 0xFFFF) + 1] == sortKeys_.size()) continue;
        for (std::size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
        for (const SortKey& k : sortKeys_) sortSpare_[counts[(k.key >> shift) & 0xFFFF]++] = k;
        sortKeys_.swap(sortSpare_);
    }
}

void SoftwareRasteriser::fill(std::span<const DrawItem> items) {
    collectKeys(items, false);
    buildTriangles(items, sortKeys_, scale_, internalWidth_, internalHeight_);

    const bool clear = !cleared_;
    const std::span<RasterCounters> perBand = freshBandCounters(bandCount(internalHeight_, 1));
    bands(
        [&](int band, int first, int end) {
            if (clear) clearRows(first, end);
            // Counted on the band's own stack: neighbouring bands' counters share cache lines.
            RasterCounters counters;
            // The rows each triangle covers lie side by side, so a band finds its own quickly.
            for (std::size_t n = 0; n < rowSpans_.size(); ++n) {
                if (rowSpans_[n].second < first || rowSpans_[n].first >= end) continue;
                const Triangle& t = triangles_[n];
                kFillRows[t.kind](t, first, end, colour_.data(), depth_.data(), internalWidth_, counters);
            }
            perBand[static_cast<std::size_t>(band)] = counters;
        },
        internalHeight_);
    cleared_ = true;
    addBandCounters();
}

std::span<RasterCounters> SoftwareRasteriser::freshBandCounters(int bands) {
    bandCounters_.assign(static_cast<std::size_t>(std::max(bands, 0)), RasterCounters{});
    return bandCounters_;
}

void SoftwareRasteriser::addBandCounters() {
    for (const RasterCounters& c : bandCounters_) {
        counters_.additivePixels += c.additivePixels;
        counters_.trailPixels += c.trailPixels;
        counters_.spritePixels += c.spritePixels;
    }
    bandCounters_.clear();
}

void SoftwareRasteriser::filterColour(std::uint32_t filter) {
    ensureCleared();
    if (filter == 0) return;
    bands(
        [&](int, int first, int end) {
            const std::size_t to = static_cast<std::size_t>(end) * internalWidth_;
            for (std::size_t i = static_cast<std::size_t>(first) * internalWidth_; i < to; ++i)
                colour_[i] = applyPhotoFilter(colour_[i], filter);
        },
        internalHeight_);
}

void SoftwareRasteriser::prepareLayer(const SpriteLayer& layer) {
    if (cleanLayer_ != layer.pixels.data()) {
        bands(
            [&](int, int first, int end) {
                std::fill(layer.row(first), layer.row(first) + static_cast<std::size_t>(end - first) * layer.width, 0u);
            },
            layer.height);
    }
    cleanLayer_ = nullptr;  // in use until the frame's composite clears it again
}

void SoftwareRasteriser::drawSprites(const SpriteLayer& layer, std::span<const SpriteDraw> sprites) {
    ensureCleared();
    if (sprites.empty()) return;
    const std::span<RasterCounters> perBand = freshBandCounters(bandCount(layer.height, scale_));
    // Bands of whole internal rows: the two output rows of an internal row share its depths.
    bands(
        [&](int band, int first, int end) {
            std::uint64_t drawn = 0;
            for (const SpriteDraw& sprite : sprites) drawSpriteRows(layer, sprite, first, end, drawn);
            perBand[static_cast<std::size_t>(band)].spritePixels = drawn;
        },
        layer.height, scale_);
    addBandCounters();
}

void SoftwareRasteriser::drawSpriteRows(const SpriteLayer& layer, const SpriteDraw& sprite, int firstRow, int endRow,
                                        std::uint64_t& drawn) {
    if (sprite.width <= 0 || sprite.height <= 0 || !(sprite.scale > 0) ||
        sprite.pixels.size() < static_cast<std::size_t>(sprite.width) * sprite.height)
        return;
    const double spanX = sprite.width * sprite.scale;
    const double spanY = sprite.height * sprite.scale;
    const double rollCos = std::cos(sprite.roll);
    const double rollSin = std::sin(sprite.roll);
    const bool rolled = sprite.roll != 0;
    // The screen box the sprite covers: its own rectangle, or the turned rectangle's bounds.
    double left = sprite.left, top = sprite.top, right = sprite.left + spanX, bottom = sprite.top + spanY;
    if (rolled) {
        left = top = std::numeric_limits<double>::max();
        right = bottom = std::numeric_limits<double>::lowest();
        for (int corner = 0; corner < 4; ++corner) {
            const double dx = sprite.left + (corner & 1 ? spanX : 0) - sprite.pivotX;
            const double dy = sprite.top + (corner & 2 ? spanY : 0) - sprite.pivotY;
            const double x = dx * rollCos + dy * rollSin + sprite.pivotX;
            const double y = -dx * rollSin + dy * rollCos + sprite.pivotY;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const auto limit = [](double value, int low, int high) {
        return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    // Unturned, the pixels from ceil(left) up to (not including) left + width × scale; turned,
    // the box is widened by a pixel each way and each pixel's own test decides.
    const double margin = rolled ? 1.0 : 0.0;
    const int x0 = limit(std::ceil(left - margin), 0, layer.width);
    const int x1 = limit(std::ceil(right + margin), 0, layer.width);
    const int y0 = std::max(limit(std::ceil(top - margin), 0, layer.height), firstRow);
    const int y1 = std::min(limit(std::ceil(bottom + margin), 0, layer.height), endRow);
    const int fade = fadeStep(sprite.depth);
    const float depth = static_cast<float>(sprite.depth);
    const int k = scale_;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* out = layer.row(y);
        float* depthRow = depth_.data() + static_cast<std::size_t>(y / k) * internalWidth_;
        for (int x = x0; x < x1; ++x) {
            double sx = x, sy = y;
            if (rolled) {
                const double dx = x - sprite.pivotX;
                const double dy = y - sprite.pivotY;
                sx = dx * rollCos - dy * rollSin + sprite.pivotX;
                sy = dx * rollSin + dy * rollCos + sprite.pivotY;
            }
            const double fx = (sx - sprite.left) / sprite.scale;
            const double fy = (sy - sprite.top) / sprite.scale;
            if (!(fx >= 0 && fx < sprite.width && fy >= 0 && fy < sprite.height)) continue;
            int column = static_cast<int>(fx);
            const int row = static_cast<int>(fy);
            if (sprite.mirror) column = sprite.width - 1 - column;
            const std::uint32_t texel = sprite.pixels[static_cast<std::size_t>(row) * sprite.width + column];
            if (texel == 0) continue;
            float& stored = depthRow[x / k];
            if (!(depth < stored + 1.0f)) continue;
            stored = depth;
            out[x] = fadeColour(texel, fade);
            ++drawn;
        }
    }
}

void SoftwareRasteriser::filterLayer(const SpriteLayer& layer, std::uint32_t filter) {
    if (filter == 0) return;
    bands(
        [&](int, int first, int end) {
            for (int y = first; y < end; ++y) {
                std::uint32_t* row = layer.row(y);
                for (int x = 0; x < layer.width; ++x)
                    if (row[x] != 0) row[x] = applyPhotoFilter(row[x], filter);
            }
        },
        layer.height);
}

void SoftwareRasteriser::drawTranslucent(std::span<const DrawItem> items, const SpriteLayer& layer,
                                         std::uint32_t filter) {
    collectKeys(items, true);
    if (sortKeys_.empty()) return;
    ensureCleared();
    buildTriangles(items, sortKeys_, 1, layer.width, layer.height);

    // Stamps name the item that wrote a pixel; numbers run on from frame to frame, so the
    // buffer needs clearing only when it is new or the numbers wrap.
    const std::size_t pixels = static_cast<std::size_t>(layer.width) * layer.height;
    if (stamps_.size() != pixels || stampBase_ > std::numeric_limits<std::uint32_t>::max() - sortKeys_.size() - 1) {
        stamps_.assign(pixels, 0);
        stampBase_ = 0;
    }
    const TranslucentTarget target{&layer, colour_.data(), depth_.data(), stamps_.data(), internalWidth_, scale_,
                                   filter};
    const std::uint32_t base = stampBase_ + 1;  // the first item's number
    stampBase_ += static_cast<std::uint32_t>(sortKeys_.size());

    const std::span<RasterCounters> perBand = freshBandCounters(bandCount(layer.height, 1));
    bands(
        [&](int band, int first, int end) {
            RasterCounters counters;
            for (std::size_t n = 0; n < rowSpans_.size(); ++n) {
                if (rowSpans_[n].second < first || rowSpans_[n].first >= end) continue;
                const Triangle& t = triangles_[n];
                kBlendRows[t.kind & ~static_cast<unsigned>(kAdditive)](t, first, end, target, base + t.sequence,
                                                                       counters);
            }
            perBand[static_cast<std::size_t>(band)] = counters;
        },
        layer.height);
    addBandCounters();
}

void SoftwareRasteriser::composite(const SpriteLayer& layer, Canvas& target, bool withWorld) {
    if (withWorld) ensureCleared();
    const int w = std::min(target.width(), layer.width);
    const int h = std::min(target.height(), layer.height);
    const bool sameSize = internalWidth_ == target.width() && internalHeight_ == target.height();
    if (withWorld && !sameSize) {
        // Nearest stretching as the canvas does it: column i of D takes floor(i × S / D).
        columnMap_.resize(static_cast<std::size_t>(target.width()));
        for (int x = 0; x < target.width(); ++x)
            columnMap_[x] = static_cast<int>(static_cast<std::int64_t>(x) * internalWidth_ / target.width());
    }
    bands(
        [&](int, int first, int end) {
            for (int y = first; y < end; ++y) {
                std::uint32_t* out = target.row(y);
                if (withWorld) {
                    const int source = static_cast<int>(static_cast<std::int64_t>(y) * internalHeight_ / target.height());
                    const std::uint32_t* world = colour_.data() + static_cast<std::size_t>(source) * internalWidth_;
                    if (sameSize) {
                        if (world != out) std::copy(world, world + target.width(), out);
                    } else if (2 * internalWidth_ == target.width()) {
                        for (int x = 0; x < internalWidth_; ++x) out[2 * x] = out[2 * x + 1] = world[x];
                    } else {
                        for (int x = 0; x < target.width(); ++x) out[x] = world[columnMap_[x]];
                    }
                }
                if (y >= h) continue;
                // The layer over it, two pixels at a time past the empty stretches; each pixel
                // taken is cleared for the next frame.
                std::uint32_t* over = layer.row(y);
                int x = 0;
                for (; x + 1 < w; x += 2) {
                    if ((over[x] | over[x + 1]) == 0) continue;
                    for (int k = x; k < x + 2; ++k) {
                        if (over[k] == 0) continue;
                        out[k] = blendPerPixel(over[k], out[k]);
                        over[k] = 0;
                    }
                }
                if (x < w && over[x] != 0) {
                    out[x] = blendPerPixel(over[x], out[x]);
                    over[x] = 0;
                }
            }
        },
        target.height());
    // Rows or columns of the layer beyond the target would stay; a layer of the target's size
    // (always, from the composer) is now all 0.
    cleanLayer_ = (w == layer.width && h == layer.height) ? layer.pixels.data() : nullptr;
}

void SoftwareRasteriser::present(const SpriteLayer& layer, Canvas& target) { composite(layer, target, true); }

void SoftwareRasteriser::blendLayer(const SpriteLayer& layer, Canvas& target) { composite(layer, target, false); }

void handDrawItemsToGpu(std::span<const DrawItem> items, GpuRenderer& renderer) {
    for (const DrawItem& item : items) {
        if (item.count < 3) continue;
        const std::uint32_t n = std::min<std::uint32_t>(item.count, kMaxDrawItemCorners);
        const float divisor = item.untexturedShading ? 255.0f : 128.0f;
        const float alpha = item.translucent ? 0.5f : 1.0f;
        const auto vertex = [&](std::uint32_t i) {
            GpuVertex v;
            v.x = static_cast<float>(item.precise ? item.preciseX[i] : item.x[i]);
            v.y = static_cast<float>(item.precise ? item.preciseY[i] : item.y[i]);
            v.z = static_cast<float>(item.z[i]);
            v.u = static_cast<float>((item.u[i] + 0.5) / 256.0);
            v.v = static_cast<float>((item.v[i] + 0.5) / 256.0);
            if (item.perVertexShading) {
                v.r = static_cast<float>(item.r[i]) / divisor;
                v.g = static_cast<float>(item.g[i]) / divisor;
                v.b = static_cast<float>(item.b[i]) / divisor;
            } else {
                v.r = static_cast<float>(item.flatLight & 0xFF) / divisor;
                v.g = static_cast<float>(item.flatLight >> 8 & 0xFF) / divisor;
                v.b = static_cast<float>(item.flatLight >> 16 & 0xFF) / divisor;
            }
            v.a = alpha;
            return v;
        };
        const GpuVertex first = vertex(0);
        for (std::uint32_t i = 1; i + 1 < n; ++i)
            renderer.addTriangle(item.texture, {first, vertex(i), vertex(i + 1)}, item.fog, item.additive,
                                 item.translucent);
    }
}

int drawScaledImage(const SpriteLayer& layer, std::span<const std::uint32_t> pixels, int width, int height,
                    double left, double top, double scale) {
    if (width <= 0 || height <= 0 || !(scale > 0) || pixels.size() < static_cast<std::size_t>(width) * height) return -1;
    const auto limit = [](double value, int high) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(high)));
    };
    const int x0 = limit(std::ceil(left), layer.width);
    const int x1 = limit(std::ceil(left + width * scale), layer.width);
    const int y0 = limit(std::ceil(top), layer.height);
    const int y1 = limit(std::ceil(top + height * scale), layer.height);
    int lowest = -1;
    for (int y = y0; y < y1; ++y) {
        const int row = std::min(height - 1, static_cast<int>((y - top) / scale));
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(row) * width;
        std::uint32_t* out = layer.row(y);
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t texel = source[std::min(width - 1, static_cast<int>((x - left) / scale))];
            if (texel == 0) continue;
            out[x] = texel;
            lowest = y;
        }
    }
    return lowest;
}

}  // namespace morvath
