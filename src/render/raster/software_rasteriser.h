#pragma once
// The software rasteriser: fills the frame composer's draw items into a 32-bit colour buffer
// with a float depth buffer, at the output size or at half of it, then shows the result
// stretched over the output with the sprite layer (the enemy display buffer) blended over it.
// The console game's look: perspective-correct texels from 256 × 256 pages with a colour key,
// light 128 meaning "unchanged", a fade to black with distance, additive glows and 50 %
// translucency.
//
// One frame:
//   beginFrame(w, h, fullResolution);
//   fill(items);                      // opaque and additive, sorted near to far
//   filterColour(photoFilter);        // photo mode only
//   prepareLayer(layer); drawSprite(layer, ...)...; drawTranslucent(items, layer, photoFilter);
//   ...the weapon and the HUD draw into the layer...
//   present(layer, target);           // the world stretched, the layer over it; the layer ends cleared
//
// The work is split into bands of rows over the band workers; every pixel's result depends only
// on the items in their order, so the picture is the same for any number of threads.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/raster/band_workers.h"
#include "render/raster/draw_item.h"

namespace morvath {

class GpuRenderer;
struct RasterTriangle;

// The frame's pixel counts, as the performance checks read them.
struct RasterCounters {
    std::uint64_t additivePixels = 0;
    std::uint64_t trailPixels = 0;   // pixels of untextured, corner-shaded items (trails)
    std::uint64_t spritePixels = 0;  // enemy sprite pixels
};

// The enemy display buffer: width × height ARGB words, rows top first, 0 = transparent. Enemy
// sprites, translucent faces, the weapon and the HUD's panel draw into it before it is laid over
// the world.
struct SpriteLayer {
    std::span<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    // A canvas over the same pixels, for drawing code that works on canvases.
    Canvas canvas() const { return Canvas(pixels, width, height, width); }
};

// One enemy sprite on screen.
struct SpriteDraw {
    std::span<const std::uint32_t> pixels;  // width × height ARGB, 0 = transparent
    int width = 0;
    int height = 0;
    double left = 0;   // screen position of the unturned sprite's top-left corner
    double top = 0;
    double scale = 1;  // screen pixels per sprite pixel
    double depth = 0;  // camera depth, for the depth test and the fade
    bool mirror = false;
    double roll = 0;   // radians, turned about the pivot
    double pivotX = 0;
    double pivotY = 0;
};

// The distance fade step at a depth: clamp(floor(z / 12) − 170, 0, 255).
int fadeStep(double depth);
// One 0x..RRGGBB colour faded by a step: each channel × (255 − step) >> 8; the top byte kept.
inline std::uint32_t fadeColour(std::uint32_t colour, int step) {
    // Red and blue share one multiplication: each product stays within its 16 bits.
    const auto keep = static_cast<std::uint32_t>(255 - step);
    const std::uint32_t redBlue = (((colour & 0x00FF00FF) * keep) >> 8) & 0x00FF00FF;
    const std::uint32_t green = (((colour >> 8 & 0xFF) * keep) >> 8) << 8;
    return (colour & 0xFF000000) | redBlue | green;
}
// The 50 % blend of the translucent pass, made opaque.
constexpr std::uint32_t halfBlend(std::uint32_t colour, std::uint32_t destination) {
    return (((colour & 0xFEFEFE) + (destination & 0xFEFEFE)) >> 1) | 0xFF000000;
}

class SoftwareRasteriser {
public:
    static constexpr std::uint32_t kClearColour = 0x00030707;
    static constexpr float kClearDepth = 1.0e30f;

    // `threads` as for BandWorkers (0: the machine's).
    explicit SoftwareRasteriser(unsigned threads = 0);
    ~SoftwareRasteriser();

    void setThreads(unsigned threads);
    unsigned threads() const { return workers_->threads(); }
    BandWorkers& workers() { return *workers_; }

    // A frame of width × height output pixels (both at least 1): internal size the same with
    // `fullResolution`, else (width + 1) / 2 × (height + 1) / 2. Clears colour and depth and the
    // counters. At full resolution the world may be filled straight into `picture` (width ×
    // height words, rows back to back: the target present will be given), which then need not
    // be copied.
    void beginFrame(int width, int height, bool fullResolution, std::span<std::uint32_t> picture = {});

    int width() const { return width_; }
    int height() const { return height_; }
    int internalWidth() const { return internalWidth_; }
    int internalHeight() const { return internalHeight_; }
    int scale() const { return scale_; }  // 1 or 2
    std::span<std::uint32_t> colour() { return colour_; }
    std::span<const std::uint32_t> colour() const { return colour_; }
    std::span<const float> depth() const { return depth_; }
    const RasterCounters& counters() const { return counters_; }

    // Sorts the items (additive last, then near to far) and fills every item that is not
    // translucent. The items themselves are not reordered.
    void fill(std::span<const DrawItem> items);
    // Photo mode: every colour-buffer pixel through the filter (0: nothing happens).
    void filterColour(std::uint32_t filter);

    // Makes the layer ready for a frame: all 0. It is cleared here only when the last frame did
    // not reach present or blendLayer (which leave it cleared) or it is a new layer.
    void prepareLayer(const SpriteLayer& layer);
    // Enemy sprites into the layer in order, each depth-tested against (and writing) the depth
    // buffer at the internal resolution, its colour faded by its depth, its alpha byte kept.
    void drawSprites(const SpriteLayer& layer, std::span<const SpriteDraw> sprites);
    // Photo mode: every drawn layer pixel through the filter, its alpha byte kept.
    void filterLayer(const SpriteLayer& layer, std::uint32_t filter);
    // The translucent items, far to near, 50 % over the layer or, where it is empty, the world.
    void drawTranslucent(std::span<const DrawItem> items, const SpriteLayer& layer, std::uint32_t filter);

    // The world stretched over the whole target (nearest), the layer blended over it with its
    // per-pixel alpha; the layer is left cleared for the next frame.
    void present(const SpriteLayer& layer, Canvas& target);
    // The GPU path's version: only the layer over the target, then cleared.
    void blendLayer(const SpriteLayer& layer, Canvas& target);

private:
    static constexpr int kBandRows = 32;
    // The bands `rows` rows split into (edges on multiples of `alignment`), and band b's rows.
    int bandCount(int rows, int alignment = 1) const;
    static std::pair<int, int> bandRows(int band, int count, int units, int rows, int alignment);
    // Runs work(band, first row, end row) for every band, on all threads.
    template <typename Work>
    void bands(Work&& work, int rows, int alignment = 1);
    void clearRows(int first, int end);
    // Clears colour and depth unless fill has done it this frame.
    void ensureCleared();
    struct SortKey {
        std::uint64_t key;      // the order: additive last, then by depth
        std::uint32_t item;
        std::uint32_t corners;  // 3..8
    };
    // The items to draw (translucent ones or the others) in their order, into sortKeys_.
    void collectKeys(std::span<const DrawItem> items, bool translucent);
    void buildTriangles(std::span<const DrawItem> items, std::span<const SortKey> order, int divisor,
                        int boundWidth, int boundHeight);
    void drawSpriteRows(const SpriteLayer& layer, const SpriteDraw& sprite, int firstRow, int endRow,
                        std::uint64_t& drawn);
    // Per-band counters for a job, gathered into the frame's by addBandCounters.
    std::span<RasterCounters> freshBandCounters(int bands);
    void addBandCounters();
    void composite(const SpriteLayer& layer, Canvas& target, bool withWorld);

    std::unique_ptr<BandWorkers> workers_;
    int width_ = 0, height_ = 0;
    int internalWidth_ = 0, internalHeight_ = 0;
    int scale_ = 1;
    std::vector<std::uint32_t> ownColour_;
    std::span<std::uint32_t> colour_;  // ownColour_, or the picture beginFrame was given
    std::vector<float> depth_;
    std::vector<std::uint32_t> stamps_;
    std::uint32_t stampBase_ = 0;
    RasterCounters counters_;
    std::vector<RasterTriangle> triangles_;
    std::vector<std::size_t> firstSlot_;
    std::vector<RasterCounters> bandCounters_;  // one per band of the job under way
    std::vector<int> columnMap_;
    std::vector<std::pair<int, int>> rowSpans_;  // each triangle's first and last row
    std::vector<SortKey> sortKeys_;
    std::vector<SortKey> sortSpare_;
    std::vector<std::vector<SortKey>> chunkKeys_;
    std::vector<std::uint32_t> digitCounts_;
    bool cleared_ = false;
    const std::uint32_t* cleanLayer_ = nullptr;  // the layer the last composite left all 0
};

// Makes the draw items triangles of the GPU renderer: each item a fan, with its page, fog,
// additive and translucent flags; x, y precise where the item has them; u, v = (texel + 0.5) /
// 256; colours the corner shades (per-vertex shading) or the flat light, / 255 for untextured
// shading and / 128 otherwise; alpha 0.5 for translucent items.
void handDrawItemsToGpu(std::span<const DrawItem> items, GpuRenderer& renderer);

// A picture scaled nearest-neighbour into the layer, pixels of 0 left out (the weapon, the
// panel's pieces): sprite column int((x − left) / scale) for screen column x. Returns the lowest
// screen row written, or −1.
int drawScaledImage(const SpriteLayer& layer, std::span<const std::uint32_t> pixels, int width, int height,
                    double left, double top, double scale);

}  // namespace morvath
