// The software rasteriser on hand-made draw items in small frames: the fade, the colour key,
// depth order, additive saturation, translucency over sprites and the world, the internal size,
// sprites' depth test, the same picture on any number of threads, and the GPU hand-off.
#include "render/raster/software_rasteriser.h"

#include <gtest/gtest.h>

#include <random>

#include "render/gpu/gpu_renderer.h"
#include "render/gpu/recorded_renderer.h"
#include "render/photo/photo_filter.h"

namespace morvath {
namespace {

constexpr std::uint32_t kClear = SoftwareRasteriser::kClearColour;

// The top byte stays 0, as in the world picture: an opaque texel 0xFF408020 is read back from
// there as 0x408020.
std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

// A flat-coloured quad over the rectangle (x0, y0)..(x1, y1) at one depth: untextured, the colour
// given by its corners' shades, no fade.
DrawItem colourQuad(int x0, int y0, int x1, int y1, double z, std::uint32_t colour) {
    DrawItem item;
    // The corners run round the rectangle from (x0, y0), so a fan from corner 0 has its shared
    // diagonal from (x0, y0) to (x1, y1). The checks on pixels drawn once or twice depend on this
    // order.
    const int xs[4] = {x0, x1, x1, x0};
    const int ys[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
        item.x[k] = xs[k];
        item.y[k] = ys[k];
        item.preciseX[k] = xs[k];
        item.preciseY[k] = ys[k];
        item.z[k] = z;
        item.r[k] = colour >> 16 & 0xFF;
        item.g[k] = colour >> 8 & 0xFF;
        item.b[k] = colour & 0xFF;
    }
    item.count = 4;
    item.precise = true;
    item.untexturedShading = true;
    item.perVertexShading = true;
    item.meanDepth = z;
    return item;
}

// The same quad textured with the whole of `page` and lit by the flat light 128 (unchanged).
DrawItem texturedQuad(int x0, int y0, int x1, int y1, double z, const std::vector<std::uint32_t>& page) {
    // The colour is 0 because the corners' shades play no part once both shading flags are off;
    // the flat light takes over.
    DrawItem item = colourQuad(x0, y0, x1, y1, z, 0);
    item.untexturedShading = false;
    item.perVertexShading = false;
    item.flatLight = 0x808080;
    // Over 16 pixels u grows by about 16 a pixel: column 3 reads near u 48 and column 12 near u
    // 191, well to either side of a page split at 128.
    const double us[4] = {0, 255, 255, 0};
    const double vs[4] = {0, 0, 255, 255};
    for (int k = 0; k < 4; ++k) item.u[k] = us[k], item.v[k] = vs[k];
    // The item only views the page, so the vector must outlive every fill that uses the item.
    item.texture = page;
    return item;
}

// A translucent pane without a page: a white texel lit by the flat light, so light 0x40 on every
// channel gives grey 127 ((255 × 64) >> 7).
DrawItem pane(int x0, int y0, int x1, int y1, double z) {
    DrawItem item = colourQuad(x0, y0, x1, y1, z, 0);
    item.untexturedShading = false;
    item.perVertexShading = false;
    item.flatLight = 0x404040;
    item.translucent = true;
    return item;
}
constexpr std::uint32_t kPaneGrey = 0x7F7F7F;

// The order of the members matters: layer looks into layerPixels, so the pixels must be built
// before it. A copied Frame would have a layer that still writes to the pixels of the first one.
struct Frame {
    SoftwareRasteriser rasteriser;
    std::vector<std::uint32_t> layerPixels;
    SpriteLayer layer;
    Canvas target;

    explicit Frame(int w = 16, int h = 16, bool full = true, unsigned threads = 1)
        : rasteriser(threads), layerPixels(static_cast<std::size_t>(w) * h), layer{layerPixels, w, h}, target(w, h) {
        rasteriser.beginFrame(w, h, full);
        rasteriser.prepareLayer(layer);
    }
    // Coordinates are internal pixels, not output pixels. With full false a row is half as long,
    // which is why the index uses internalWidth() and not the width of the target.
    std::uint32_t world(int x, int y) const {
        return rasteriser.colour()[static_cast<std::size_t>(y) * rasteriser.internalWidth() + x];
    }
    // The picture the frame shows; the layer is cleared by it.
    const Canvas& shown() {
        // Good for one look at a frame: presenting empties the layer, so a second call would show
        // the world without its sprites and panes.
        rasteriser.present(layer, target);
        return target;
    }
};

// The expected colours follow a step of (depth - 2040) / 12, rounded down and held at 255, with
// each channel multiplied by (255 - step) and shifted right by 8. At 2052 the step is 1 and red
// 200 becomes 200 × 254 >> 8 = 198; at 5100 the step reaches 255 and nothing is left.
TEST(SoftwareRasteriser, TheFadeStartsAt2040AndIsBlackFrom5100) {
    struct Case {
        double depth;
        std::uint32_t expected;
    } cases[] = {
        {1000, rgb(199, 99, 49)},   // even no fade multiplies by 255/256
        {2040, rgb(199, 99, 49)},
        {2051, rgb(199, 99, 49)},
        {2052, rgb(198, 99, 49)},   // step 1: × 254 / 256
        {5099, rgb(0, 0, 0)},       // step 254: × 1 / 256
        {5100, rgb(0, 0, 0)},
        {40000, rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Frame frame;
        DrawItem item = colourQuad(0, 0, 16, 16, c.depth, rgb(200, 100, 50));
        item.fog = true;
        frame.rasteriser.fill(std::span(&item, 1));
        EXPECT_EQ(frame.world(8, 8), c.expected) << "depth " << c.depth;
        // Depth is stored unfaded, and also where the colour has gone black, so a black surface
        // still hides what is behind it.
        EXPECT_FLOAT_EQ(frame.rasteriser.depth()[8 * 16 + 8], static_cast<float>(c.depth)) << "depth " << c.depth;
    }
}

TEST(SoftwareRasteriser, TheFadeScalesEachChannelAlone) {
    for (int step = 0; step <= 255; ++step) {
        for (const std::uint32_t colour : {0xFFFFFFFFu, 0x80FF0080u, 0x0001FE7Fu, 0x12345678u}) {
            // Worked one channel at a time as the reference, with the alpha byte carried over
            // untouched. The colours put full, empty and nearly full channels side by side, so a
            // carry or borrow from one channel into the next would show.
            const auto channel = [&](int shift) { return (((colour >> shift) & 0xFF) * (255u - step)) >> 8; };
            const std::uint32_t expected = (colour & 0xFF000000) | channel(16) << 16 | channel(8) << 8 | channel(0);
            ASSERT_EQ(fadeColour(colour, step), expected) << step << " " << std::hex << colour;
        }
    }
}

TEST(SoftwareRasteriser, TexelsOfAlphaZeroShowWhatLiesBehind) {
    Frame frame;
    // A page whose left half is the colour key.
    std::vector<std::uint32_t> page(256 * 256);
    // The key texel has alpha 0 but white colour bits, so a hole has to be found by its alpha;
    // comparing the whole texel with 0 would miss it.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) page[static_cast<std::size_t>(y) * 256 + x] = x < 128 ? 0x00FFFFFF : 0xFF408020;
    // The nearer textured quad is filled first. If its holes wrote depth 100, the quad at 500
    // would fail the depth test at (3, 12).
    std::vector<DrawItem> items{texturedQuad(0, 0, 16, 16, 100, page), colourQuad(0, 8, 16, 16, 500, rgb(9, 9, 9))};
    frame.rasteriser.fill(items);
    EXPECT_EQ(frame.world(3, 3), kClear) << "the clear colour behind a hole";
    EXPECT_EQ(frame.world(3, 12), rgb(9, 9, 9)) << "the far quad behind a hole";
    EXPECT_EQ(frame.world(12, 12), rgb(0x40, 0x80, 0x20)) << "an opaque texel at light 128 stays as it is";
    EXPECT_EQ(frame.rasteriser.depth()[3 * 16 + 3], SoftwareRasteriser::kClearDepth) << "a hole writes no depth";

    // Faded all the way to black, the holes still show what lies behind.
    Frame far;
    // Depth 6000 is past 5100, so opaque texels turn to 0 as well. The hole must therefore be
    // decided on the texel before the fade, or the two could not be told apart.
    DrawItem fogged = texturedQuad(0, 0, 16, 16, 6000, page);
    fogged.fog = true;
    far.rasteriser.fill(std::span(&fogged, 1));
    EXPECT_EQ(far.world(3, 3), kClear);
    EXPECT_EQ(far.world(12, 12), 0u);
    EXPECT_FLOAT_EQ(far.rasteriser.depth()[12 * 16 + 12], 6000.0f);
}

TEST(SoftwareRasteriser, AtEqualDepthTheFirstFilledWins) {
    for (const bool redFirst : {true, false}) {
        Frame frame;
        DrawItem red = colourQuad(0, 0, 16, 16, 300, rgb(255, 0, 0));
        DrawItem blue = colourQuad(0, 0, 16, 16, 300, rgb(0, 0, 255));
        // Two separate calls, because within one call the items are put in order of depth. The
        // depths of the first call stay in force for the second, and an equal depth does not pass
        // the test; trying both orders shows that the colour has no say.
        frame.rasteriser.fill(std::span(redFirst ? &red : &blue, 1));
        frame.rasteriser.fill(std::span(redFirst ? &blue : &red, 1));
        EXPECT_EQ(frame.world(8, 8), redFirst ? rgb(255, 0, 0) : rgb(0, 0, 255));
    }
    // In one list the nearer item is filled first, whatever the list's order.
    Frame frame;
    std::vector<DrawItem> items{colourQuad(0, 0, 16, 16, 600, rgb(0, 255, 0)), colourQuad(0, 0, 16, 16, 200, rgb(255, 0, 0))};
    frame.rasteriser.fill(items);
    EXPECT_EQ(frame.world(8, 8), rgb(255, 0, 0));
}

TEST(SoftwareRasteriser, AdditiveItemsAddOverTheClearColourAndSaturate) {
    Frame frame;
    DrawItem glow = colourQuad(0, 0, 16, 16, 100, rgb(250, 248, 100));
    glow.additive = true;
    DrawItem behind = colourQuad(0, 0, 16, 8, 50, rgb(10, 10, 10));  // nearer: the glow stays off it
    std::vector<DrawItem> items{glow, behind};
    frame.rasteriser.fill(items);
    // The clear colour supplies the 3 in red and the 7 in blue; green 248 plus the clear colour's
    // green is held at 255. Pixel (8, 12) lies off the diagonal and so gets the glow once.
    EXPECT_EQ(frame.world(8, 12), rgb(3 + 250, 255, 7 + 100));
    EXPECT_EQ(frame.world(8, 3), rgb(10, 10, 10)) << "additive items are depth-tested";
    EXPECT_FLOAT_EQ(frame.rasteriser.depth()[12 * 16 + 8], SoftwareRasteriser::kClearDepth) << "and write no depth";
    // Rows 9..15 of 16 columns; each fan triangle covers its edges, so the 7 pixels of the shared
    // diagonal are added twice.
    EXPECT_EQ(frame.rasteriser.counters().additivePixels, 16u * 7u + 7u);
    // Red 3 + 250 + 250 stops at 255, blue is 7 + 100 + 100 = 207. The second fill below brings
    // (8, 12) to the same values, since additive light builds up from call to call.
    EXPECT_EQ(frame.world(12, 12), rgb(255, 255, 207)) << "the diagonal, added twice";
    frame.rasteriser.fill(std::span(&glow, 1));
    EXPECT_EQ(frame.world(8, 12), rgb(255, 255, 207)) << "never above 255";
}

TEST(SoftwareRasteriser, TranslucentItemsBlendWithTheSpriteOrElseTheWorld) {
    Frame frame(16, 16, false);  // half resolution: the world pixel is read at (x / 2, y / 2)
    // Item corners are given in output pixels even at half resolution: 0 to 8 here covers world
    // pixels 0 to 4. Output pixel (6, 6) therefore reads the floor at (3, 3), while (12, 12) reads
    // world pixel (6, 6), which is still clear.
    DrawItem floor = colourQuad(0, 0, 8, 8, 1000, rgb(200, 0, 100));
    floor.fog = true;  // at 1000: × 255 / 256
    frame.rasteriser.fill(std::span(&floor, 1));
    const std::vector<std::uint32_t> sprite(4 * 4, 0xFF00C800);
    // At scale 1 the sprite covers output pixels 0 to 3 each way, so (2, 2) is on it and (6, 6) is
    // not. Its depth 800 is in front of the floor at 1000 and behind the pane at 500.
    const SpriteDraw enemy{sprite, 4, 4, 0, 0, 1.0, 800, false, 0, 0, 0};
    frame.rasteriser.drawSprites(frame.layer, std::span(&enemy, 1));
    const DrawItem glass = pane(0, 0, 16, 16, 500);
    frame.rasteriser.drawTranslucent(std::span(&glass, 1), frame.layer, 0);
    const Canvas& shown = frame.shown();
    const std::uint32_t spritePixel = fadeColour(0xFF00C800, 0);  // even step 0 takes 255/256
    EXPECT_EQ(spritePixel, 0xFF00C700u);
    EXPECT_EQ(shown.pixel(2, 2), halfBlend(kPaneGrey, spritePixel)) << "over the sprite";
    EXPECT_EQ(shown.pixel(6, 6), halfBlend(kPaneGrey, rgb(199, 0, 99))) << "over the world at (3, 3)";
    EXPECT_EQ(shown.pixel(12, 12), halfBlend(kPaneGrey, kClear)) << "over the clear world";
    // Both colours are halved before they are added, so odd values lose their last bit: red is 63
    // + 99 = 162 (0xA2), although (127 + 199) / 2 is 163. The result has alpha 0xFF, which marks
    // the layer pixel as drawn.
    EXPECT_EQ(halfBlend(kPaneGrey, rgb(199, 0, 99)), 0xFFA23F70u);
    EXPECT_EQ(frame.layerPixels[2 * 16 + 2], 0u) << "presenting leaves the layer cleared";
}

TEST(SoftwareRasteriser, TranslucentItemsAreDepthTestedAndDrawnOncePerPixel) {
    Frame frame;
    DrawItem wall = colourQuad(0, 0, 16, 8, 100, rgb(20, 20, 20));
    frame.rasteriser.fill(std::span(&wall, 1));
    // Two triangles of one fan share a diagonal: its pixels are blended once.
    const DrawItem glass = pane(0, 0, 16, 16, 500);
    frame.rasteriser.drawTranslucent(std::span(&glass, 1), frame.layer, 0);
    // A layer pixel of 0 means that nothing was drawn there, so the world shows through when the
    // frame is presented.
    EXPECT_EQ(frame.layerPixels[3 * 16 + 3], 0u) << "behind the wall";
    // Starts at 9 because the wall covers its lower edge, row 8, too. A pixel blended twice would
    // hold the pane over its own first result and so come out nearer to the pane's grey; additive
    // items, by contrast, do add twice on the diagonal.
    for (int i = 9; i < 16; ++i)
        EXPECT_EQ(frame.layerPixels[static_cast<std::size_t>(i) * 16 + i], halfBlend(kPaneGrey, kClear)) << i;
    // Far first: the nearer pane ends on top, whatever the list's order.
    Frame twice;
    DrawItem red = pane(0, 0, 16, 16, 200);
    // The light keeps red in its low byte, the reverse of the pixel colours: 0x000080 turns a
    // white texel into 255 × 128 >> 7 = 255 in red and 0 elsewhere.
    red.flatLight = 0x000080;  // red only
    const std::vector<DrawItem> panes{red, glass};
    twice.rasteriser.drawTranslucent(panes, twice.layer, 0);
    // Read from the inside out: the pane at 500 over the clear world, then the red one at 200 over
    // that result. The second pane finds the first in the layer and blends with it instead of the
    // world.
    EXPECT_EQ(twice.layerPixels[5], halfBlend(rgb(255, 0, 0), halfBlend(kPaneGrey, kClear)));
    // With a photo filter the pane's own colour is filtered before the blend.
    Frame filtered;
    filtered.rasteriser.drawTranslucent(std::span(&glass, 1), filtered.layer, 1);
    // Only the pane's side of the blend goes through the filter; the clear colour enters as it is.
    EXPECT_EQ(filtered.layerPixels[5], halfBlend(applyPhotoFilter(kPaneGrey, 1) & 0xFFFFFF, kClear));
}

// (1281 + 1) / 2 = 641. Rounded down, the last output column, 1280, would look up world column 640
// in a row that ends at 639. The second beginFrame shows that one rasteriser can change size and
// resolution between frames.
TEST(SoftwareRasteriser, HalfResolutionRoundsOddSizesUp) {
    SoftwareRasteriser rasteriser(1);
    rasteriser.beginFrame(1281, 721, false);
    EXPECT_EQ(rasteriser.internalWidth(), 641);
    EXPECT_EQ(rasteriser.internalHeight(), 361);
    EXPECT_EQ(rasteriser.scale(), 2);
    rasteriser.beginFrame(1281, 721, true);
    EXPECT_EQ(rasteriser.internalWidth(), 1281);
    EXPECT_EQ(rasteriser.scale(), 1);
}

TEST(SoftwareRasteriser, SpritesAreDepthTestedFadedAndMirrored) {
    Frame frame;
    DrawItem wall = colourQuad(0, 0, 8, 16, 400, rgb(20, 20, 20));
    frame.rasteriser.fill(std::span(&wall, 1));
    // A 2 x 1 sprite: a red and a blue pixel, at 4 pixels a sprite pixel.
    const std::vector<std::uint32_t> pixels{0xFFFF0000, 0x800000FF};
    // The fields after the size are position, scale, depth, mirroring, angle and pivot. The first
    // sprite covers columns 0 to 7, all in front of the wall's area; the second covers columns 8
    // to 15 and rows 8 to 11.
    std::vector<SpriteDraw> sprites{{pixels, 2, 1, 0, 0, 4.0, 2600, false, 0, 0, 0},
                                    {pixels, 2, 1, 8, 8, 4.0, 300, true, 0, 0, 0}};
    frame.rasteriser.drawSprites(frame.layer, sprites);
    const std::vector<std::uint32_t>& layer = frame.layerPixels;
    EXPECT_EQ(layer[0], 0u) << "the wall at 400 hides the sprite at 2600";
    const int fade = fadeStep(2600);
    EXPECT_EQ(layer[9 * 16 + 9], fadeColour(0x800000FF, 0)) << "mirrored: blue on the left, its alpha kept";
    EXPECT_EQ(layer[9 * 16 + 13], fadeColour(0xFFFF0000, 0));
    EXPECT_GT(fade, 0);
    EXPECT_FLOAT_EQ(frame.rasteriser.depth()[9 * 16 + 9], 300.0f) << "a sprite pixel writes its depth";
    // Two sprite pixels of 4 × 4 output pixels each make 32. The hidden sprite adds nothing, so
    // only pixels that pass the depth test are counted.
    EXPECT_EQ(frame.rasteriser.counters().spritePixels, 16u * 2u);
    // Within one unit of a stored depth a sprite still shows (z < stored + 1).
    Frame close;
    DrawItem plane = colourQuad(0, 0, 16, 16, 500, rgb(20, 20, 20));
    close.rasteriser.fill(std::span(&plane, 1));
    // At 500.5 the sprite is half a unit behind the plane and is still drawn, as 500.5 < 500 + 1.
    // A draw item gets no such margin: it already loses at equal depth.
    const SpriteDraw flush{pixels, 2, 1, 0, 0, 1.0, 500.5, false, 0, 0, 0};
    close.rasteriser.drawSprites(close.layer, std::span(&flush, 1));
    EXPECT_NE(close.layerPixels[0], 0u);
}

TEST(SoftwareRasteriser, ATurnedSpriteTurnsAboutItsPivot) {
    // A 4 x 1 bar turned a quarter turn about its left end stands upright on it.
    Frame frame;
    const std::vector<std::uint32_t> bar(4, 0xFFFFFFFF);
    // A positive angle turns counter-clockwise on the screen. The bar's pixel k steps right of the
    // pivot lands k rows above it, so k from 0 to 3 fills rows 8 up to 5 in column 8.
    const SpriteDraw turned{bar, 4, 1, 8, 8, 1.0, 100, false, std::numbers::pi / 2, 8, 8};
    frame.rasteriser.drawSprites(frame.layer, std::span(&turned, 1));
    int drawn = 0, column = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (frame.layerPixels[static_cast<std::size_t>(y) * 16 + x] != 0) ++drawn, column = x;
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(column, 8);
    // White at fade step 0 is 255 × 255 >> 8 = 254 in each channel, with the alpha kept.
    for (int y = 5; y <= 8; ++y) EXPECT_EQ(frame.layerPixels[static_cast<std::size_t>(y) * 16 + 8], 0xFFFEFEFEu) << y;
}

// Many overlapping items of every kind: the picture does not depend on the thread count.
TEST(SoftwareRasteriser, ThePictureIsTheSameOnAnyNumberOfThreads) {
    // The seed is fixed, but the standard leaves the distributions' algorithms to the library, so
    // the scene may differ between platforms. That does no harm, as the pictures are only compared
    // with each other within one run.
    std::mt19937 random(7);
    // The range reaches past all four sides of the 161 × 157 frame, so clipping is exercised too.
    // Adding 40 below brings texture coordinates and shades into 0 to 240.
    std::uniform_int_distribution<int> coordinate(-40, 200);
    std::uniform_real_distribution<double> depth(40, 6000);
    std::vector<std::uint32_t> page(256 * 256);
    // Every seventh texel is a hole. As 256 is not a multiple of 7, the holes shift from row to
    // row instead of standing in columns.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = (i % 7 == 0) ? 0 : 0xFF000000 | static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<DrawItem> items;
    for (int n = 0; n < 400; ++n) {
        DrawItem item;
        item.count = 3 + n % 3;
        for (std::uint32_t k = 0; k < item.count; ++k) {
            item.x[k] = coordinate(random);
            item.y[k] = coordinate(random);
            item.z[k] = depth(random);
            item.u[k] = coordinate(random) + 40;
            item.v[k] = coordinate(random) + 40;
            item.r[k] = item.x[k] + 40;
            item.g[k] = 128;
            item.b[k] = item.y[k] + 40;
            item.meanDepth += item.z[k] / item.count;
        }
        item.texture = n % 4 == 0 ? std::span<const std::uint32_t>() : std::span<const std::uint32_t>(page);
        // The flags repeat at different periods, so they meet in many combinations: items 0, 143
        // and 286, for example, are both additive and translucent.
        item.perVertexShading = n % 2 == 0;
        item.untexturedShading = n % 5 == 0;
        item.fog = n % 3 != 0;
        item.additive = n % 11 == 0;
        item.translucent = n % 13 == 0;
        item.flatLight = 0x60A0C0;
        items.push_back(item);
    }
    const std::vector<std::uint32_t> sprite(6 * 9, 0xFF336699);
    std::vector<SpriteDraw> sprites;
    for (int n = 0; n < 20; ++n) sprites.push_back({sprite, 6, 9, n * 8.5, n * 7.25, 1.5, 100.0 + 200 * n, n % 2 == 0, n * 0.3, n * 8.0, n * 7.0});

    const auto draw = [&](unsigned threads, bool full) {
        // Odd sides make the half-resolution frame round up, to 81 × 79, so its last column and
        // row are only partly covered by output pixels.
        Frame frame(161, 157, full, threads);
        frame.rasteriser.fill(items);
        frame.rasteriser.drawSprites(frame.layer, sprites);
        frame.rasteriser.drawTranslucent(items, frame.layer, 3);
        frame.rasteriser.present(frame.layer, frame.target);
        std::vector<std::uint32_t> picture(frame.target.view().pixels, frame.target.view().pixels + 161 * 157);
        const RasterCounters c = frame.rasteriser.counters();
        // The counters are compared along with the picture: a pixel worked twice where two bands
        // meet could leave the colour as it was but would change a count.
        return std::tuple(picture, c.additivePixels, c.trailPixels, c.spritePixels);
    };
    for (const bool full : {true, false}) {
        const auto one = draw(1, full);
        EXPECT_EQ(draw(4, full), one) << "full " << full;
        EXPECT_EQ(draw(16, full), one) << "full " << full;
    }
}

TEST(SoftwareRasteriser, DrawItemsBecomeGpuTrianglesWithTheirFlags) {
    testing::RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    rig.renderer->beginFrame(320, 240);
    const std::vector<std::uint32_t> page(256 * 256, 0xFF808080);
    DrawItem face = texturedQuad(10, 10, 60, 40, 300, page);
    face.preciseX[0] = 10.25;
    face.flatLight = 0x204080;  // red 0x80, green 0x40, blue 0x20
    face.fog = true;
    DrawItem pane = face;
    pane.translucent = true;
    pane.flatLight = 0x808080;
    DrawItem trail = colourQuad(0, 0, 5, 5, 700, rgb(255, 51, 0));
    trail.precise = false;
    // A marker value: if the precise corners were read in spite of the flag, the search for (0, 0)
    // below would find nothing.
    trail.preciseX[0] = 99;  // not read: the item has no precise corners
    std::vector<DrawItem> items{face, pane, trail};
    handDrawItemsToGpu(items, *rig.renderer);
    rig.renderer->endFrame(false, 255);
    std::vector<GpuVertex> opaque, translucent;
    for (const auto* draw : rig.lastFrame().drawsOn(GpuRenderer::kWorldView)) {
        // The vertices are sorted by blend state and later looked up by position, so the test does
        // not depend on how the renderer orders or groups its draws. It also keeps face and pane
        // apart, which share the same corners.
        const bool sorted = (draw->state & gpu::state::kBlendAlpha) != 0;
        (sorted ? translucent : opaque).insert((sorted ? translucent : opaque).end(), draw->vertices.begin(),
                                               draw->vertices.end());
    }
    ASSERT_EQ(opaque.size(), 12u) << "two quads as fans of two triangles";
    ASSERT_EQ(translucent.size(), 6u);
    const auto find = [&](const std::vector<GpuVertex>& list, float x, float y) -> const GpuVertex* {
        for (const GpuVertex& v : list)
            if (v.x == x && v.y == y) return &v;
        return nullptr;
    };
    const GpuVertex* corner = find(opaque, 10.25f, 10);
    ASSERT_NE(corner, nullptr) << "the precise corner";
    // Half a texel is added before dividing by the page size, so corners sit on texel centres: u 0
    // gives 0.5 / 256 and u 255 gives 255.5 / 256.
    EXPECT_FLOAT_EQ(corner->u, 0.5f / 256);
    // Light is divided by 128, so 0x80 leaves a texel unchanged and 0x40 halves it. Untextured
    // shades are colours themselves and are divided by 255 instead: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(corner->r, 0x80 / 128.0f);
    EXPECT_FLOAT_EQ(corner->g, 0x40 / 128.0f);
    EXPECT_FLOAT_EQ(corner->b, 0x20 / 128.0f);
    EXPECT_FLOAT_EQ(corner->a, 1.0f);
    const GpuVertex* far = find(opaque, 60, 40);
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->u, 255.5f / 256);
    EXPECT_FLOAT_EQ(far->z, 300.0f);
    const GpuVertex* trailCorner = find(opaque, 0, 0);
    ASSERT_NE(trailCorner, nullptr) << "integer corners without precise ones";
    EXPECT_FLOAT_EQ(trailCorner->r, 1.0f) << "untextured shading divides by 255";
    EXPECT_FLOAT_EQ(trailCorner->g, 0.2f);
    // Alpha 0.5 is the GPU's counterpart of the half blend that the software path uses for panes.
    EXPECT_FLOAT_EQ(translucent[0].a, 0.5f);
}

}  // namespace
}  // namespace morvath
