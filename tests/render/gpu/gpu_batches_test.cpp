// The renderer's batches, textures and passes, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures/error_of.h"
#include "recorded_renderer.h"
#include "render/gpu/gpu_renderer.h"
#include "render/gpu/gpu_texture_cache.h"

namespace morvath {
namespace {

using gpu::RecordingDevice;
using testing::errorOf;
using testing::RecordedRenderer;
using testing::vertexAt;
namespace state = gpu::state;
using Draws = std::vector<const RecordingDevice::DrawRecord*>;

std::vector<std::uint32_t> page(std::uint32_t word) { return std::vector<std::uint32_t>(256 * 256, word); }

// A started renderer in a frame of 320 x 240.
struct Framed : RecordedRenderer {
    Framed() {
        EXPECT_TRUE(start());
        renderer->beginFrame(320, 240);
    }
    Draws worldDraws() {
        renderer->endFrame(false, 255);
        return lastFrame().drawsOn(GpuRenderer::kWorldView);
    }
    float uniform(const RecordingDevice::DrawRecord& draw, std::string_view name, int index) const {
        const gpu::Vec4* value = draw.uniform(*device, name);
        return value != nullptr ? (*value)[static_cast<std::size_t>(index)] : -1.0f;
    }
};

std::vector<float> depthsOf(const RecordingDevice::DrawRecord& draw) {
    std::vector<float> depths;
    for (const GpuVertex& v : draw.vertices) depths.push_back(v.z);
    return depths;
}

TEST(GpuBatches, OpaqueBatchesGoByTextureWithTheFoggedOnesFirst) {
    Framed rig;
    const auto pageA = page(0xFF0000FF);
    const auto pageB = page(0xFF00FF00);
    const std::vector triangle{vertexAt(0, 0), vertexAt(10, 0), vertexAt(0, 10)};
    rig.renderer->addPolygon(pageA, triangle, true);
    rig.renderer->addPolygon(pageB, triangle, false);
    rig.renderer->addPolygon(pageB, triangle, true);
    rig.renderer->addPolygon(pageA, triangle, true);
    const Draws draws = rig.worldDraws();
    ASSERT_EQ(draws.size(), 3u);
    const gpu::TextureHandle a = rig.renderer->uploadTexture(pageA, 256, 256);
    const gpu::TextureHandle b = rig.renderer->uploadTexture(pageB, 256, 256);
    EXPECT_EQ(draws[0]->textures.at(0).texture, a);
    EXPECT_EQ(draws[0]->vertices.size(), 6u) << "both of A's fogged triangles in one call";
    EXPECT_EQ(draws[1]->textures.at(0).texture, b);
    EXPECT_EQ(draws[2]->textures.at(0).texture, b);
    EXPECT_EQ(rig.uniform(*draws[1], "u_screen", 2), 1.0f) << "fogged";
    EXPECT_EQ(rig.uniform(*draws[2], "u_screen", 2), 0.0f) << "the unfogged batch comes last";
    for (const auto* draw : draws) {
        EXPECT_EQ(draw->state, state::kWriteRgb | state::kWriteA | state::kWriteZ | state::kDepthTestLess | state::kMsaa);
        EXPECT_EQ(rig.uniform(*draw, "u_screen", 0), 320.0f);
        EXPECT_EQ(rig.uniform(*draw, "u_screen", 1), 240.0f);
    }
}

TEST(GpuBatches, PolygonsBecomeFansAndShortOnesDrawNothing) {
    Framed rig;
    const auto texture = page(0xFF808080);
    std::vector<GpuVertex> pentagon;
    for (int i = 0; i < 5; ++i) pentagon.push_back(vertexAt(static_cast<float>(i), 0, 100 + static_cast<float>(i)));
    rig.renderer->addPolygon(texture, pentagon, true);
    rig.renderer->addPolygon(texture, std::vector{vertexAt(0, 0), vertexAt(1, 1)}, false);
    const Draws draws = rig.worldDraws();
    ASSERT_EQ(draws.size(), 1u) << "a two-vertex polygon makes an empty batch, which is not drawn";
    EXPECT_EQ(depthsOf(*draws[0]), (std::vector<float>{100, 101, 102, 100, 102, 103, 100, 103, 104}));
}

TEST(GpuBatches, TranslucentTrianglesAreDrawnFarFirstInRunsOfOneLook) {
    Framed rig;
    const auto glass = page(0x80FFFFFF);
    const auto glow = page(0xFFFF8000);
    const auto tri = [](float z, float x) {
        return std::array{vertexAt(x, 0, z), vertexAt(x + 1, 0, z), vertexAt(x, 1, z)};
    };
    rig.renderer->addTriangle(glass, tri(100, 0), true, false, true);
    rig.renderer->addTriangle(glass, tri(300, 0), true, false, true);
    rig.renderer->addTriangle(glass, tri(200, 0), true, false, true);
    rig.renderer->addTriangle(glass, tri(200, 5), true, false, true);  // equal depth: after the first 200
    rig.renderer->addTriangle(glow, tri(250, 0), false, true, true);   // additive and translucent: additive
    rig.renderer->addTriangle(glass, tri(50, 0), false, false, true);
    rig.renderer->addTriangle(glass, tri(400, 0), true, false, false);  // opaque after all
    const Draws draws = rig.worldDraws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(depthsOf(*draws[0]), std::vector<float>(3, 400)) << "the opaque batch first";
    EXPECT_EQ(depthsOf(*draws[1]), std::vector<float>(3, 300));
    EXPECT_EQ(depthsOf(*draws[2]), std::vector<float>(3, 250));
    EXPECT_EQ(depthsOf(*draws[3]), (std::vector<float>{200, 200, 200, 200, 200, 200, 100, 100, 100}));
    EXPECT_EQ(draws[3]->vertices[0].x, 0.0f) << "equal depths keep their order";
    EXPECT_EQ(draws[3]->vertices[3].x, 5.0f);
    EXPECT_EQ(depthsOf(*draws[4]), std::vector<float>(3, 50));

    const std::uint64_t translucent =
        state::kWriteRgb | state::kWriteA | state::kDepthTestLess | state::kBlendAlpha | state::kMsaa;
    const std::uint64_t additive = state::kWriteRgb | state::kWriteA | state::kDepthTestLess | state::kBlendAdd | state::kMsaa;
    EXPECT_EQ(draws[1]->state, translucent);
    EXPECT_EQ(draws[2]->state, additive);
    EXPECT_EQ(rig.uniform(*draws[2], "u_screen", 2), 0.0f);
    EXPECT_EQ(draws[3]->state, translucent);
    EXPECT_EQ(rig.uniform(*draws[4], "u_screen", 2), 0.0f) << "unfogged run of the same texture";
}

TEST(GpuBatches, SpritesAreTwoFoggedTrianglesTurnedAboutTheirPivot) {
    Framed rig;
    const std::vector<std::uint32_t> image(4 * 2, 0xFFFFFFFF);
    rig.renderer->addSprite(image, 4, 2, 10, 20, 2, 150, true, 0, 0, 0);
    rig.renderer->addSprite(image, 4, 2, 10, 20, 1, 150, false, std::numbers::pi_v<float> / 2, 10, 20);
    const Draws draws = rig.worldDraws();
    ASSERT_EQ(draws.size(), 1u) << "the same texture, always fogged";
    EXPECT_EQ(rig.uniform(*draws[0], "u_screen", 2), 1.0f);
    const auto& v = draws[0]->vertices;
    ASSERT_EQ(v.size(), 12u);
    // Mirrored: u = 1 at the left edge.
    EXPECT_EQ(v[0], (GpuVertex{10, 20, 150, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(v[2], (GpuVertex{18, 24, 150, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(v[5], (GpuVertex{10, 24, 150, 1, 1, 1, 1, 1, 1}));
    // A quarter turn about its top-left corner: (x, y) -> (x0 + dy, y0 - dx).
    EXPECT_NEAR(v[7].x, 10, 1e-5);
    EXPECT_NEAR(v[7].y, 16, 1e-5);
    EXPECT_NEAR(v[8].x, 12, 1e-5);
    EXPECT_NEAR(v[8].y, 16, 1e-5);
    EXPECT_EQ(v[7].u, 1.0f);
}

TEST(GpuBatches, WorldSamplersFollowTheFilteringSettingAndOverlaysUseTheirOwn) {
    for (const bool filtering : {false, true}) {
        SCOPED_TRACE(filtering ? "bilinear" : "point");
        Framed rig;
        rig.renderer->setTextureFiltering(filtering);
        rig.renderer->setPhotoFilter(3);
        rig.renderer->addPolygon(page(0xFF000000), std::vector{vertexAt(0, 0), vertexAt(1, 0), vertexAt(0, 1)}, true);
        const Draws world = rig.worldDraws();
        std::uint32_t expected = gpu::sampler::kClampU | gpu::sampler::kClampV | gpu::sampler::kMipPoint;
        if (!filtering) expected |= gpu::sampler::kMinPoint | gpu::sampler::kMagPoint;
        EXPECT_EQ(world.at(0)->textures.at(0).flags, expected);
        EXPECT_EQ(rig.uniform(*world[0], "u_screen", 3), 3.0f) << "the photo filter reaches world batches";
        const Draws hud = rig.lastFrame().drawsOn(GpuRenderer::kHudView);
        EXPECT_EQ(hud.at(0)->textures.at(0).flags, gpu::sampler::kFromTexture);
        EXPECT_EQ(rig.uniform(*hud[0], "u_screen", 3), 0.0f) << "but not the HUD";
    }
}

TEST(GpuBatches, DepthOfFieldDrawsTheOpaqueWorldAgainThenTheComposite) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    rig.renderer->setDepthOfField(0.75f);
    rig.renderer->beginFrame(640, 360, 320, 180);
    rig.renderer->addPolygon(page(0xFF000000), std::vector{vertexAt(0, 0), vertexAt(1, 0), vertexAt(0, 1)}, true);
    rig.renderer->addTriangle(page(0x80000000), {vertexAt(0, 0), vertexAt(1, 0), vertexAt(0, 1)}, true, false, true);
    rig.renderer->endFrame(false, 255);
    const auto& frame = rig.lastFrame();

    const Draws depth = frame.drawsOn(GpuRenderer::kPhotoDepthView);
    ASSERT_EQ(depth.size(), 1u) << "opaque batches only";
    EXPECT_EQ(rig.device->programs.at(depth[0]->program.index).fragmentSource, "shader fs_photo_depth");
    EXPECT_EQ((*depth[0]->uniform(*rig.device, "u_screen"))[2], 0.0f) << "no fog in the depth pass";
    EXPECT_EQ(depth[0]->state, state::kWriteRgb | state::kWriteA | state::kWriteZ | state::kDepthTestLess | state::kMsaa);

    const Draws composite = frame.drawsOn(GpuRenderer::kCompositeView);
    ASSERT_EQ(composite.size(), 1u);
    const auto& pass = *composite[0];
    EXPECT_EQ(rig.device->programs.at(pass.program.index).fragmentSource, "shader fs_photo_dof");
    EXPECT_EQ(pass.state, state::kWriteRgb | state::kWriteA);
    EXPECT_EQ(*pass.uniform(*rig.device, "u_photoDof"), (gpu::Vec4{1 / 640.0f, 1 / 360.0f, 0.75f, 360}));
    EXPECT_EQ(*pass.uniform(*rig.device, "u_screen"), (gpu::Vec4{320, 180, 0, 0}));
    ASSERT_EQ(pass.textures.size(), 2u);
    EXPECT_EQ(pass.textures[0].texture, rig.device->frameBuffers.at(frame.views.at(1).frameBuffer.index).colour);
    EXPECT_EQ(pass.textures[0].flags, gpu::sampler::kClampPoint);
    EXPECT_EQ(pass.textures[1].stage, 1);
    EXPECT_EQ(pass.textures[1].texture, rig.device->frameBuffers.at(frame.views.at(2).frameBuffer.index).colour);
    EXPECT_EQ(pass.vertices[4], (GpuVertex{320, 180, 32, 1, 1, 1, 1, 1, 1}));
}

TEST(GpuBatches, TransparentTexelsTakeTheMeanColourOfTheirOpaqueNeighbours) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::vector<std::uint32_t> image, expected;
    } cases[] = {
        {"only a diagonal neighbour", 3, 3,
         {0xFF102030, 0, 0, 0, 0, 0, 0, 0, 0},
         {0xFF102030, 0x102030, 0, 0x102030, 0x102030, 0, 0, 0, 0}},
        {"two neighbours, truncated mean", 2, 1, {0xFF0A0B0C, 0x00FFFFFF}, {0xFF0A0B0C, 0x000A0B0C}},
        {"mean of three", 3, 1, {0xFF000001, 0x7F000000, 0xFF000004}, {0xFF000001, 0x7F000000, 0xFF000004}},
        {"bleeds one texel only", 4, 1, {0xFF646464, 0, 0, 0}, {0xFF646464, 0x646464, 0, 0}},
        {"alone and transparent", 1, 1, {0x00ABCDEF}, {0}},
        {"averages only opaque sources", 3, 1, {0xFF000002, 0x00000000, 0xFF000006}, {0xFF000002, 0x4, 0xFF000006}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out;
        bleedIntoTransparent(c.image, c.width, c.height, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(GpuBatches, FingerprintsTellApartPicturesThatDifferAnywhere) {
    std::vector<std::uint32_t> base(256 * 256 + 1);
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const std::uint64_t original = pixelFingerprint(base);
    EXPECT_EQ(pixelFingerprint(std::vector<std::uint32_t>(base)), original) << "same pixels, same fingerprint";
    for (const std::size_t at : {std::size_t{0}, std::size_t{17}, base.size() / 2, base.size() - 2, base.size() - 1}) {
        std::vector<std::uint32_t> changed = base;
        changed[at] ^= 1;
        EXPECT_NE(pixelFingerprint(changed), original) << "one bit at pixel " << at;
    }
    std::vector<std::uint32_t> swapped = base;
    std::swap_ranges(swapped.begin(), swapped.begin() + 16, swapped.begin() + 16);
    EXPECT_NE(pixelFingerprint(swapped), original) << "the same pixels in another order";
    std::vector<std::uint32_t> mirrored(base.rbegin(), base.rend());
    EXPECT_NE(pixelFingerprint(mirrored), original);
    EXPECT_NE(pixelFingerprint(std::span(base).first(base.size() - 1)), original) << "one pixel fewer";
}

TEST(GpuBatches, TexturesAreMadeOncePerImageAndRefreshedWhenTheImageIsReplaced) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    GpuRenderer& renderer = *rig.renderer;
    std::vector<std::uint32_t> image(256 * 256, 0xFF112233);
    image[1] = 0;  // a transparent texel: the upload carries its bled colour

    renderer.beginFrame(64, 64);
    const gpu::TextureHandle first = renderer.uploadTexture(image, 256, 256);
    const auto& record = rig.device->texture(first);
    EXPECT_EQ(record.desc.sampler, gpu::sampler::kClampPoint | gpu::sampler::kMipPoint);
    EXPECT_EQ(record.pixels[1], 0x00112233u);
    image[0] = 0xFF445566;  // changed within the frame: taken as it is
    EXPECT_EQ(renderer.uploadTexture(image, 256, 256), first);
    EXPECT_EQ(rig.device->texture(first).uploads, 1u);

    // A later frame: the same address now holds another picture (a freed and remade image).
    renderer.beginFrame(64, 64);
    EXPECT_EQ(renderer.uploadTexture(image, 256, 256), first);
    EXPECT_EQ(rig.device->texture(first).uploads, 2u);
    EXPECT_EQ(rig.device->texture(first).pixels[0], 0xFF445566u) << "never the stale picture";
    renderer.beginFrame(64, 64);
    EXPECT_EQ(renderer.uploadTexture(image, 256, 256), first);
    EXPECT_EQ(rig.device->texture(first).uploads, 2u) << "unchanged: no upload";

    // The same address with another size is another texture.
    const gpu::TextureHandle smaller = renderer.uploadTexture(image, 16, 16);
    EXPECT_NE(smaller, first);
    EXPECT_FALSE(rig.device->texture(first).alive);

    const gpu::TextureHandle white = renderer.uploadTexture({}, 256, 256);
    EXPECT_EQ(rig.device->texture(white).pixels, std::vector<std::uint32_t>{0xFFFFFFFF}) << "no image: white";
    renderer.clearTextureCache();
    EXPECT_FALSE(rig.device->texture(smaller).alive);
    EXPECT_EQ(renderer.cachedTextures(), 0u);
}

TEST(GpuBatches, ImagesThatCannotBecomeTexturesThrow) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    rig.renderer->beginFrame(64, 64);
    const std::vector<std::uint32_t> image(256 * 256, 0xFF000000);
    EXPECT_EQ(errorOf([&] { rig.renderer->uploadTexture(std::span(image).first(100), 256, 256); }), "invalid_argument")
        << "fewer pixels than its size";
    rig.device->failTextures = true;
    EXPECT_EQ(errorOf([&] { rig.renderer->addPolygon(image, std::vector<GpuVertex>(3), true); }),
              "GPU texture allocation failed");
}

TEST(GpuBatches, AFrameBeyondTheVertexBudgetThrowsAtTheFirstBatchThatDoesNotFit) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    rig.renderer->beginFrame(64, 64);
    const auto pageA = page(0xFF000001);
    const auto pageB = page(0xFF000002);
    constexpr std::uint32_t kBudget = GpuRenderer::kTransientVertexBytes / sizeof(GpuVertex);  // 932,067
    const std::vector<GpuVertex> triangle(3);
    for (std::uint32_t i = 0; i < kBudget / 3 / 2 + 1; ++i) {
        rig.renderer->addTriangle(pageA, {triangle[0], triangle[1], triangle[2]}, true, false, false);
        rig.renderer->addTriangle(pageB, {triangle[0], triangle[1], triangle[2]}, true, false, false);
    }
    EXPECT_EQ(errorOf([&] { rig.renderer->endFrame(false, 255); }), "GPU frame vertex budget exceeded");
    EXPECT_EQ(rig.device->pending.draws.size(), 1u) << "the first batch was queued";
    EXPECT_TRUE(rig.device->frames.empty());
}

}  // namespace
}  // namespace morvath
