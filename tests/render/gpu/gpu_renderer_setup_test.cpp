// The renderer's set-up, frame and targets, on the recording device.
#include "render/gpu/gpu_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixtures/error_of.h"
#include "recorded_renderer.h"

namespace morvath {
namespace {

using gpu::RecordingDevice;
using testing::errorOf;
using testing::RecordedRenderer;
using testing::vertexAt;
namespace state = gpu::state;

// Binary mode keeps line endings exactly as they were written, so the result can be compared byte
// for byte. A file that cannot be opened gives an empty string, not an exception, and then fails
// the comparison in the calling test.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Follows the handle's index to the recorded frame buffer and from there to its colour texture.
// Looking the index up with at() makes an index outside the list throw instead of reading past its
// end.
const RecordingDevice::TextureRecord& colourOf(const RecordingDevice& device, gpu::FrameBufferHandle fb) {
    return device.texture(device.frameBuffers.at(fb.index).colour);
}

const RecordingDevice::TextureRecord& depthOf(const RecordingDevice& device, gpu::FrameBufferHandle fb) {
    return device.texture(device.frameBuffers.at(fb.index).depth);
}

// One page of 65536 equal texels shared by the polygon tests. No test here looks at its texels;
// only the batches, triangles and cached textures it leads to are checked.
const std::vector<std::uint32_t> kPage(256 * 256, 0xFF112233);

// The smallest polygon that yields a world batch. The tests call it between beginFrame and
// endFrame, and look at the recorded frame only after endFrame.
void oneTriangle(GpuRenderer& renderer) {
    renderer.addPolygon(kPage, std::vector{vertexAt(0, 0), vertexAt(10, 0), vertexAt(0, 10)}, true);
}

TEST(GpuRendererSetUp, InitBackendStartsTheDeviceAndLoadsTheShaders) {
    RecordedRenderer rig;
    // Text from an earlier run is put there first because the check below compares the whole file:
    // a log that was appended to, instead of started afresh, would fail.
    rig.root.writeText("decompilation/reports/gpu-backend.log", "an older run\n");
    ASSERT_TRUE(rig.start(2, false));

    EXPECT_EQ(fileText(rig.root.path() / "decompilation/reports/gpu-backend.log"), "Initializing backend 2\n");
    // These are the values handed over at start, before a frame has told the renderer a client
    // size. The vertex budget is 32 * 1024 * 1024 = 33554432 bytes. The callbacks are compared by
    // address, so the device has to receive the renderer's own object and not a copy.
    const gpu::InitParams& params = rig.device->initParams;
    EXPECT_EQ(params.width, 1280u);
    EXPECT_EQ(params.height, 800u);
    EXPECT_FALSE(params.vsync);
    EXPECT_EQ(params.transientVertexBytes, 33554432u);
    EXPECT_EQ(params.callbacks, &rig.renderer->callbacks());

    ASSERT_EQ(rig.device->programs.size(), 3u);
    const char* fragments[] = {"shader fs_world", "shader fs_photo_depth", "shader fs_photo_dof"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.device->programs[i].vertexSource, "shader vs_world");
        EXPECT_EQ(rig.device->programs[i].fragmentSource, fragments[i]);
    }
    std::vector<std::string> uniforms;
    for (const auto& uniform : rig.device->uniforms) uniforms.push_back(uniform.name);
    EXPECT_EQ(uniforms, (std::vector<std::string>{"s_photoDepth", "u_photoDof", "u_screen", "s_tex"}));
    // Only the 1 x 1 white texture exists at this point. The HUD texture is not made until
    // beginFrame, when its size is known.
    ASSERT_EQ(rig.device->textures.size(), 1u);
    EXPECT_EQ(rig.device->textures[0].desc.width, 1);
    EXPECT_EQ(rig.device->textures[0].pixels, std::vector<std::uint32_t>{0xFFFFFFFF}) << "the white texture";
    EXPECT_EQ(rig.renderer->rendererName(), "Recording");
}

TEST(GpuRendererSetUp, ADeviceThatCannotStartLeavesNothingBehind) {
    RecordedRenderer rig;
    // This has to be set before start(), which calls initBackend. The refusal comes back as false
    // and not as an exception, and it must come before programs or textures are made.
    rig.device->failInit = true;
    EXPECT_FALSE(rig.start());
    EXPECT_TRUE(rig.device->programs.empty());
    EXPECT_TRUE(rig.device->textures.empty());
    EXPECT_EQ(rig.renderer->msaaChoices(), std::vector<std::uint32_t>{0});
    // The renderer is destroyed while the recording device, a separate member of the rig, lives on
    // to be questioned. A shutdown has to pair with a successful start, so none is expected here.
    rig.renderer.reset();
    EXPECT_EQ(rig.device->shutdowns, 0u) << "never started, never stopped";
}

// Each case either leaves one shader file out or lets the device refuse one program. Unlike a
// device that cannot start, these failures throw, and the exact text is compared.
TEST(GpuRendererSetUp, ShaderFailuresThrowAndStillStopTheDevice) {
    struct Case {
        const char* name;
        const char* leftOut;
        const char* refused;  // fragment text the device refuses
        std::string expected;
    } cases[] = {
        {"no vertex shader", "vs_world", "", "Missing GPU shader: %/vs_world.sc.bin"},
        {"no world fragment shader", "fs_world", "", "Missing GPU shader: %/fs_world.sc.bin"},
        {"no photo depth shader", "fs_photo_depth", "", "Missing GPU shader: %/fs_photo_depth.sc.bin"},
        {"no photo blur shader", "fs_photo_dof", "", "Missing GPU shader: %/fs_photo_dof.sc.bin"},
        {"world program refused", "", "fs_world", "GPU shader program creation failed"},
        {"photo depth program refused", "", "fs_photo_depth", "Cannot create photo depth-of-field shaders"},
        {"photo blur program refused", "", "fs_photo_dof", "Cannot create photo depth-of-field shaders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        testing::writeShaderStandIns(root, c.leftOut);
        // Declared outside the inner block so that it outlives the renderer, which holds on to it
        // and calls it while being destroyed.
        RecordingDevice device;
        device.failProgramsWith = c.refused;
        std::string expected = c.expected;
        // The shader folder depends on this case's temporary root, so the table holds a percent
        // sign in its place: "%/fs_world.sc.bin" becomes the folder followed by
        // "/fs_world.sc.bin". The messages about refused programs have no percent sign and stay as
        // they are.
        if (const auto at = expected.find('%'); at != std::string::npos)
            expected.replace(at, 1, GpuRenderer::shaderFolder(root.path()).string());
        {
            GpuRenderer renderer(device);
            EXPECT_EQ(errorOf([&] { renderer.initBackend(root.path(), 0, true); }), expected);
        }
        // Checked after the renderer's block has closed, so a stop during the failed start and
        // another from the destructor would add up to 2 and fail.
        EXPECT_EQ(device.shutdowns, 1u) << "the device had started, so the renderer stops it";
        // Programs made before the failing one must be released as well. When the blur program is
        // refused, the world and photo depth programs already exist, as the creation order in the
        // first test shows.
        EXPECT_EQ(device.livePrograms(), 0u);
    }
}

TEST(GpuRendererSetUp, DestroyingAStartedRendererReleasesEverythingAndStopsTheDevice) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    // Must follow start(): before the device runs the only choice is 0, and the request would
    // round down to that. Together with the depth of field it makes both offscreen targets exist,
    // so the destructor has frame buffers to release too.
    rig.renderer->chooseMsaa(4);
    rig.renderer->setDepthOfField(0.5f);
    rig.renderer->beginFrame(320, 200);
    oneTriangle(*rig.renderer);
    rig.renderer->endFrame(false, 255);
    EXPECT_EQ(rig.device->liveFrameBuffers(), 2u);
    // Counts the polygon's page alone. The white texture, the HUD texture and the targets'
    // textures are alive as well but do not belong to this cache.
    EXPECT_EQ(rig.renderer->cachedTextures(), 1u);

    rig.renderer.reset();
    EXPECT_EQ(rig.device->liveTextures(), 0u);
    EXPECT_EQ(rig.device->liveFrameBuffers(), 0u);
    EXPECT_EQ(rig.device->livePrograms(), 0u);
    EXPECT_EQ(rig.device->liveUniforms(), 0u);
    EXPECT_EQ(rig.device->shutdowns, 1u);
}

// A request becomes the largest choice that does not exceed it: with 0, 2, 4 and 8 on offer, 6
// gives 4, 1 gives 0 and 16 gives 8. The call returns the value taken and msaaSamples() reports
// the same one.
TEST(GpuRendererSetUp, MsaaChoicesFollowTheDeviceAndTheChoiceRoundsDown) {
    RecordedRenderer rig;
    EXPECT_EQ(rig.renderer->msaaChoices(), std::vector<std::uint32_t>{0}) << "before the device runs";
    EXPECT_EQ(rig.renderer->chooseMsaa(8), 0u);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.renderer->msaaChoices(), (std::vector<std::uint32_t>{0, 2, 4, 8}));
    const std::pair<std::uint32_t, std::uint32_t> requests[] = {{6, 4}, {1, 0}, {16, 8}, {2, 2}, {0, 0}};
    for (const auto& [request, chosen] : requests) {
        EXPECT_EQ(rig.renderer->chooseMsaa(request), chosen) << request;
        EXPECT_EQ(rig.renderer->msaaSamples(), chosen);
    }
    // The choices are asked of the device each time and not remembered from start, so a shorter
    // list takes effect at once and 8 now gives 4. The device lists only 2 and 4; the renderer
    // puts the 0 in front.
    rig.device->msaaSamples = {2, 4};
    EXPECT_EQ(rig.renderer->msaaChoices(), (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(rig.renderer->chooseMsaa(8), 4u);
}

TEST(GpuRendererSetUp, LetterboxKeepsTheRenderAspectCentredInTheClient) {
    struct Case {
        std::uint32_t clientWidth, clientHeight, renderWidth, renderHeight;
        // Given as x, y, width, height. For 1920 x 1080 the height limits the scale: 1080 / 800 =
        // 1.35, the width is 1280 * 1.35 = 1728, and (1920 - 1728) / 2 = 96 is left on each side.
        // For 1280 x 1024 the width limits it, leaving (1024 - 800) / 2 = 112 above and below.
        gpu::ViewRect expected;
    } cases[] = {
        {1920, 1080, 1280, 800, {96, 0, 1728, 1080}},
        {1280, 1024, 1280, 800, {0, 112, 1280, 800}},
        {1280, 800, 1280, 800, {0, 0, 1280, 800}},
        {1280, 800, 0, 800, {0, 0, 1280, 800}},  // no render size: the whole client
        {1, 1000, 1280, 800, {0, 500, 1, 1}},    // a side below 2 becomes 1, after centring
    };
    // The last case shows the order of the steps. A client 1 wide scales the height to 800 / 1280
    // = 0.625, less than a pixel; the top edge lands at 500, half of 1000, and only then is the
    // height raised to 1.
    for (const Case& c : cases)
        EXPECT_EQ(letterboxRect(c.clientWidth, c.clientHeight, c.renderWidth, c.renderHeight), c.expected)
            << c.clientWidth << "x" << c.clientHeight << " for " << c.renderWidth << "x" << c.renderHeight;
}

TEST(GpuRendererSetUp, BeginFrameSetsTheViewsOfOneFrame) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    // Set before beginFrame, which reads it. The client is wider in shape than the 1280 x 800
    // picture, so the whole client and the picture's rectangle differ and a view using the wrong
    // one is noticed.
    rig.device->clientSize = {1920, 1080};
    rig.renderer->beginFrame(1280, 800);
    rig.renderer->endFrame(false, 255);
    const auto& frame = rig.lastFrame();
    const auto& clearView = frame.views.at(GpuRenderer::kClearView);
    // The clear covers the whole client, not just the picture's rectangle, because the bars at the
    // sides are never drawn by the other views.
    EXPECT_EQ(clearView.rect, (gpu::ViewRect{0, 0, 1920, 1080}));
    EXPECT_EQ(clearView.clearFlags, gpu::clear::kColour | gpu::clear::kDepth);
    EXPECT_EQ(clearView.rgba, 0x000000FFu);
    EXPECT_EQ(clearView.depth, 1.0f);
    EXPECT_TRUE(frame.touched.count(GpuRenderer::kClearView)) << "the bars are black even with nothing drawn";
    // With neither MSAA nor depth of field these views all share the back buffer. They carry no
    // clear flags, since a clear on a later view would wipe out what an earlier one had drawn.
    for (gpu::ViewId view = 1; view <= 5; ++view) {
        EXPECT_EQ(frame.views.at(view).rect, (gpu::ViewRect{96, 0, 1728, 1080})) << view;
        EXPECT_FALSE(frame.views.at(view).frameBuffer.valid()) << view;
        EXPECT_EQ(frame.views.at(view).clearFlags, 0) << view;
    }
}

TEST(GpuRendererSetUp, TheBackBufferFollowsTheClientSize) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start(0, true));
    rig.device->clientSize = {1280, 800};
    // The first frame resets the device even though it was started at 1280 x 800 too: the start
    // size does not count as a back buffer size. The second frame finds the size unchanged and
    // adds no reset.
    rig.renderer->beginFrame(1280, 800);
    rig.renderer->beginFrame(1280, 800);
    rig.device->clientSize = {0, 0};  // minimised
    rig.renderer->beginFrame(1, 1);
    rig.device->clientSize = {1600, 900};
    rig.renderer->beginFrame(1600, 900);
    // Four frames give three resets. The 0 x 0 client is recorded as 1 x 1, so the device is never
    // asked for an empty back buffer.
    EXPECT_EQ(rig.device->resets, (std::vector<RecordingDevice::ResetRecord>{
                                      {1280, 800, true}, {1, 1, true}, {1600, 900, true}}));
}

TEST(GpuRendererSetUp, VsyncChangesResetTheRunningDeviceOnly) {
    RecordedRenderer rig;
    rig.renderer->setVsync(false);
    EXPECT_TRUE(rig.device->resets.empty()) << "stored only before the device runs";
    ASSERT_TRUE(rig.start(0, true));
    // The true passed to start() has replaced the false stored above. If the older value had
    // survived, this call would count as a change and cause a reset.
    rig.renderer->setVsync(true);
    EXPECT_TRUE(rig.device->resets.empty()) << "the same value does nothing";
    rig.renderer->setVsync(false);
    EXPECT_EQ(rig.device->resets, (std::vector<RecordingDevice::ResetRecord>{{1, 1, false}}))
        << "no back buffer yet: a size of 0 is taken as 1";
    rig.device->clientSize = {640, 480};
    // This frame makes the back buffer size known and resets the device itself, with vsync still
    // off. The check below therefore takes only the last record, which comes from the setVsync
    // call after it.
    rig.renderer->beginFrame(640, 480);
    rig.renderer->setVsync(true);
    EXPECT_EQ(rig.device->resets.back(), (RecordingDevice::ResetRecord{640, 480, true}));
}

TEST(GpuRendererSetUp, DepthOfFieldIsClampedToOneAndNegativesAreOff) {
    RecordedRenderer rig;
    // The strength is kept within 0 to 1: -1 is stored as 0 and 3 as 1. The values used have exact
    // float forms, so plain equality is enough. The device need not be running for this.
    const std::pair<float, float> cases[] = {{-1, 0}, {3, 1}, {0.25f, 0.25f}, {0, 0}};
    for (const auto& [given, stored] : cases) {
        rig.renderer->setDepthOfField(given);
        EXPECT_EQ(rig.renderer->depthOfField(), stored) << given;
    }
}

// One renderer goes through all the combinations in turn, so each block starts from the targets
// the one before it left behind. That is what shows which changes rebuild a target and which leave
// it alone.
TEST(GpuRendererSetUp, OffscreenTargetsFollowMsaaAndDepthOfField) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    RecordingDevice& device = *rig.device;
    GpuRenderer& renderer = *rig.renderer;

    // Neither: the world goes straight into the back buffer, nothing on view 3.
    renderer.beginFrame(1281, 801);
    oneTriangle(renderer);
    renderer.endFrame(false, 255);
    // This list keeps the records of destroyed frame buffers, so its size is the number ever made;
    // liveFrameBuffers() counts those still in use.
    EXPECT_EQ(device.frameBuffers.size(), 0u);
    EXPECT_TRUE(rig.lastFrame().drawsOn(GpuRenderer::kCompositeView).empty());
    EXPECT_EQ(rig.lastFrame().drawsOn(GpuRenderer::kWorldView).size(), 1u);

    // A little depth of field: a plain world target and a half-size photo depth target.
    renderer.setDepthOfField(0.01f);
    renderer.beginFrame(1281, 801);
    oneTriangle(renderer);
    renderer.endFrame(false, 255);
    ASSERT_EQ(device.frameBuffers.size(), 2u);
    const auto& frame = rig.lastFrame();
    // The handles are copied out because the reference to this frame record is only good until
    // more frames are recorded, while world.index is still needed further down.
    const gpu::FrameBufferHandle world = frame.views.at(GpuRenderer::kWorldView).frameBuffer;
    const gpu::FrameBufferHandle photo = frame.views.at(GpuRenderer::kPhotoDepthView).frameBuffer;
    ASSERT_TRUE(world.valid() && photo.valid());
    EXPECT_EQ(colourOf(device, world).desc.width, 1281);
    EXPECT_EQ(colourOf(device, world).desc.height, 801);
    EXPECT_EQ(colourOf(device, world).desc.msaaSamples, 0);
    EXPECT_TRUE(colourOf(device, world).desc.renderTarget);
    EXPECT_EQ(colourOf(device, world).desc.sampler, gpu::sampler::kClampPoint);
    EXPECT_EQ(depthOf(device, world).desc.format, gpu::TextureFormat::D24S8);
    EXPECT_TRUE(depthOf(device, world).desc.writeOnly);
    // The odd frame size shows that halving rounds up: (1281 + 1) / 2 = 641 and (801 + 1) / 2 =
    // 401. Plain integer division would give 640 and 400.
    EXPECT_EQ(colourOf(device, photo).desc.width, 641);
    EXPECT_EQ(colourOf(device, photo).desc.height, 401);
    // A view with its own target starts at 0, 0 and covers that target fully; the letterbox
    // matters only for views that draw into the client.
    EXPECT_EQ(frame.views.at(GpuRenderer::kWorldView).rect, (gpu::ViewRect{0, 0, 1281, 801}));
    EXPECT_EQ(frame.views.at(GpuRenderer::kWorldView).rgba, 0x000000FFu);
    EXPECT_EQ(frame.views.at(GpuRenderer::kPhotoDepthView).rect, (gpu::ViewRect{0, 0, 641, 401}));
    EXPECT_EQ(frame.views.at(GpuRenderer::kPhotoDepthView).rgba, 0xFFFFFFFFu) << "white is farthest";
    EXPECT_TRUE(frame.touched.count(GpuRenderer::kPhotoDepthView));

    // A new strength alone rebuilds nothing; MSAA rebuilds the world target only.
    renderer.setDepthOfField(0.5f);
    renderer.beginFrame(1281, 801);
    EXPECT_EQ(device.frameBuffers.size(), 2u);
    renderer.chooseMsaa(4);
    renderer.beginFrame(1281, 801);
    // Three records now: the old world target, the photo depth target and, at index 2, the new
    // world target. Had MSAA rebuilt the photo depth target as well, there would be four.
    ASSERT_EQ(device.frameBuffers.size(), 3u);
    EXPECT_FALSE(device.frameBuffers[world.index].alive);
    EXPECT_EQ(device.texture(device.frameBuffers[2].colour).desc.msaaSamples, 4);
    // Colour and depth must have the same sample count, since attachments of one frame buffer may
    // not differ in it.
    EXPECT_EQ(device.texture(device.frameBuffers[2].depth).desc.msaaSamples, 4);

    // Depth of field off, MSAA on: only the world target stays.
    renderer.setDepthOfField(0);
    renderer.beginFrame(1281, 801);
    renderer.endFrame(false, 255);
    // The photo depth target is released as soon as a frame begins without depth of field. MSAA
    // alone still needs the world target, and the composite quad copies it to the screen even
    // though no polygon was added.
    EXPECT_EQ(device.liveFrameBuffers(), 1u);
    EXPECT_FALSE(rig.lastFrame().views.at(GpuRenderer::kPhotoDepthView).frameBuffer.valid());
    EXPECT_EQ(rig.lastFrame().drawsOn(GpuRenderer::kCompositeView).size(), 1u) << "the world target's quad";
}

TEST(GpuRendererSetUp, TargetsThatCannotBeMadeThrow) {
    struct Case {
        const char* name;
        // How many more frame buffers the device will make. With 0 the world target fails; with 1
        // it succeeds and the photo depth target fails, so the world target is made first. The
        // second case gets the antialiased message although its MSAA is 0.
        int frameBuffersLeft;
        std::uint32_t msaa;
        float depthOfField;
        const char* expected;
    } cases[] = {
        {"multisampled world target", 0, 4, 0, "Cannot allocate antialiased world target"},
        {"world target for the depth of field", 0, 0, 0.5f, "Cannot allocate antialiased world target"},
        {"photo depth target", 1, 0, 0.5f, "Cannot allocate photo depth target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedRenderer rig;
        ASSERT_TRUE(rig.start());
        rig.device->frameBuffersLeft = c.frameBuffersLeft;
        rig.renderer->chooseMsaa(c.msaa);
        rig.renderer->setDepthOfField(c.depthOfField);
        // Only beginFrame is watched for the error: the two setters above store their values, and
        // the targets are made when the frame begins.
        EXPECT_EQ(errorOf([&] { rig.renderer->beginFrame(640, 480); }), c.expected);
    }
}

TEST(GpuRendererSetUp, HudIsACanvasOfItsOwnSizeUploadedWithItsAlphaFixed) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    // The last two arguments are the HUD's own size, independent of the 640 x 480 picture.
    Canvas& hud = rig.renderer->beginFrame(640, 480, 0, 240);
    EXPECT_EQ(hud.width(), 640) << "a width of 0 takes the render width";
    EXPECT_EQ(hud.height(), 240);
    // Pixel 2 is deliberately left at 0 between the written ones. It stands for an untouched spot,
    // which must stay see-through here and turn black in the opaque frame below.
    hud.clear(0x00000000);
    *hud.row(0) = 0x00010203;      // a flat fill: colour with alpha 0
    *(hud.row(0) + 1) = 0x80000000;  // blended black
    *(hud.row(0) + 3) = 0x80405060;  // a picture at alpha 128 (the tracker), premultiplied
    *(hud.row(0) + 4) = 0xFF000000;  // opaque black (the status panel's boxes)
    rig.renderer->endFrame(false, 255);

    const auto hudDraws = rig.lastFrame().drawsOn(GpuRenderer::kHudView);
    ASSERT_EQ(hudDraws.size(), 1u);
    const RecordingDevice::DrawRecord& draw = *hudDraws[0];
    ASSERT_EQ(draw.textures.size(), 1u);
    const gpu::TextureHandle hudTexture = draw.textures[0].texture;
    const auto& texture = rig.device->texture(hudTexture);
    EXPECT_EQ(texture.desc.width, 640);
    EXPECT_EQ(texture.desc.height, 240);
    // The draw leaves the choice to the texture, so the clamp and point sampling has to be set on
    // the texture itself; both halves are checked.
    EXPECT_EQ(draw.textures[0].flags, gpu::sampler::kFromTexture);
    EXPECT_EQ(texture.desc.sampler, gpu::sampler::kClampPoint);
    EXPECT_EQ(texture.pixels[0], 0xFF010203u) << "a colour becomes opaque";
    EXPECT_EQ(texture.pixels[1], 0x80000000u) << "black keeps its alpha";
    EXPECT_EQ(texture.pixels[2], 0x00000000u) << "empty stays transparent";
    EXPECT_EQ(texture.pixels[3], 0x80405060u) << "a colour with an alpha of its own keeps it";
    EXPECT_EQ(texture.pixels[4], 0xFF000000u) << "opaque black stays opaque";
    EXPECT_EQ(draw.state, state::kWriteRgb | state::kWriteA | state::kBlendPremultiplied | state::kMsaa);
    EXPECT_EQ(draw.vertices.size(), 6u);
    // The bottom right corner of the quad, at texture position 1, 1. It uses the HUD's height of
    // 240, not the picture's 480.
    EXPECT_EQ(draw.vertices[2], (GpuVertex{640, 240, 32, 1, 1, 1, 1, 1, 1}));

    // Opaque: black turns opaque too. The canvas starts each frame transparent again.
    Canvas& again = rig.renderer->beginFrame(640, 480, 0, 240);
    EXPECT_EQ(again.pixel(0, 0), 0u);
    rig.renderer->endFrame(true, 255);
    // The same handle is read again, so an unchanged size reuses the texture and only uploads new
    // pixels. With the first argument of endFrame true, the empty pixel goes up as opaque black.
    EXPECT_EQ(rig.device->texture(hudTexture).pixels[2], 0xFF000000u);
    EXPECT_EQ(rig.device->texture(hudTexture).uploads, 2u) << "one upload a frame";

    // A new size makes a new texture in place of the old.
    rig.renderer->beginFrame(640, 480);
    EXPECT_FALSE(rig.device->texture(hudTexture).alive);
}

TEST(GpuRendererSetUp, AHudThatCannotBeMadeThrowsAndIsTriedAgain) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    // Set only after start(), which has to create the white texture.
    rig.device->failTextures = true;
    EXPECT_EQ(errorOf([&] { rig.renderer->beginFrame(640, 480); }), "GPU HUD buffer allocation failed");
    EXPECT_EQ(errorOf([&] { rig.renderer->beginFrame(70000, 480); }), "GPU HUD buffer allocation failed");
    rig.device->failTextures = false;
    // The same size as in the first failed call. If that failure had left 640 x 480 noted as
    // already made, this frame would go on without a HUD texture.
    EXPECT_EQ(errorOf([&] { rig.renderer->beginFrame(640, 480); }), "(no error)");
}

// A fade of 255 or more leaves the picture as it is, so no quad is drawn. Below that a quad
// multiplies the colours by fade / 255: 128 gives about 0.502 and 0 gives black.
TEST(GpuRendererSetUp, FadeMultipliesThePictureUnlessItIsFull) {
    struct Case {
        std::uint32_t fade;
        bool drawn;
        float level;
    } cases[] = {{255, false, 0}, {300, false, 0}, {254, true, 254 / 255.0f}, {128, true, 128 / 255.0f}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        RecordedRenderer rig;
        ASSERT_TRUE(rig.start());
        rig.renderer->beginFrame(320, 240);
        rig.renderer->endFrame(false, c.fade);
        const auto draws = rig.lastFrame().drawsOn(GpuRenderer::kFadeView);
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        // Alpha is not among the written channels, so the fade changes colours only.
        EXPECT_EQ(draws[0]->state, state::kWriteRgb | state::kBlendMultiply | state::kMsaa);
        for (const GpuVertex& v : draws[0]->vertices) {
            EXPECT_FLOAT_EQ(v.r, c.level);
            EXPECT_FLOAT_EQ(v.b, c.level);
            EXPECT_EQ(v.a, 1.0f);
        }
        EXPECT_EQ(rig.renderer->drawCallCount(), 1u) << "the HUD only: the fade is not counted";
    }
}

TEST(GpuRendererSetUp, StatisticsCountEveryBatchAndTheComposite) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    rig.renderer->setDepthOfField(0.5f);
    rig.renderer->beginFrame(320, 240);
    oneTriangle(*rig.renderer);
    rig.renderer->addPolygon(kPage, std::vector{vertexAt(0, 0), vertexAt(9, 0), vertexAt(9, 9), vertexAt(0, 9)}, false);
    // A fade of 100 draws a fade quad in this frame too, yet it stays out of both totals: 2 + 2 +
    // 1 + 1 = 6 calls and 3 + 3 + 0 + 2 = 8 triangles.
    rig.renderer->endFrame(false, 100);
    // World: 2 batches (3 triangles); photo depth: the same again; composite: 1 call, no
    // triangles; HUD: 1 batch of 2 triangles.
    EXPECT_EQ(rig.renderer->drawCallCount(), 6u);
    EXPECT_EQ(rig.renderer->triangleCount(), 8u);
    // The counters go back to 0 when a frame begins, not when it ends, so the totals of a finished
    // frame can be read until the next beginFrame.
    rig.renderer->beginFrame(320, 240);
    EXPECT_EQ(rig.renderer->drawCallCount(), 0u);
    EXPECT_EQ(rig.renderer->triangleCount(), 0u);
}

TEST(GpuRendererSetUp, ScreenshotRequestsGoToTheDevice) {
    RecordedRenderer rig;
    ASSERT_TRUE(rig.start());
    // Passed on at once with its path unchanged; no frame has to be open.
    rig.renderer->requestScreenshot("shots/one.bmp");
    EXPECT_EQ(rig.device->screenshotRequests, std::vector<std::filesystem::path>{"shots/one.bmp"});
}

}  // namespace
}  // namespace morvath
