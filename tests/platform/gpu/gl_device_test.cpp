// The OpenGL device on Mesa's software rasteriser through a surfaceless EGL context, and the SDL
// window context on SDL's offscreen driver: real drawing, read back and compared pixel by pixel.
#include "platform/gpu/gl_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/software_gl.h"
#include "platform/gpu/software_rasteriser.h"
#include "platform/video/display_facts.h"

namespace morvath::gpu {
namespace {

// Expected pixels are written out for this size: x 32 and y 24 are its middle, and a row of
// four-byte pixels takes 256 bytes.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Pixel space in, depth from z / 100; the texture times the vertex colour out.
constexpr const char* kVertexShader = R"(#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform vec4 u_screen;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    gl_Position = vec4(a_position.xy / u_screen.xy * 2.0 - 1.0, a_position.z / 100.0, 1.0);
    v_uv = a_texcoord0;
    v_colour = a_color0;
})";
// With the white texture the product is the vertex colour itself, so untextured quads can use the
// same program.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D s_tex;
out vec4 fragColor;
void main() { fragColor = texture(s_tex, v_uv) * v_colour; })";

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Remembers what the device reports.
struct ReportSink final : DeviceCallbacks {
    std::vector<std::string> fatals;
    std::string trace;
    std::vector<std::uint8_t> shot;
    std::uint32_t shotWidth = 0, shotHeight = 0, shotPitch = 0;
    // Starts as the opposite of what the screenshot test expects, so the check fails if the
    // callback never sets it.
    bool shotFlipped = true;
    std::filesystem::path shotPath;

    // Keeps the text and lets the test go on; the error code is dropped. A test that must not see
    // a fatal error checks that the list is empty.
    void fatal(Fatal, std::string_view text) override { fatals.emplace_back(text); }
    void traceVargs(const char* format, std::va_list args) override {
        // One message is cut to 4095 characters. Messages are appended, so trace holds everything
        // since the start and serves as the explanation when a test fails.
        char buffer[4096];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        trace += buffer;
    }
    void screenShot(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                    std::span<const std::uint8_t> data, bool yflip) override {
        shotPath = path;
        shotWidth = width;
        shotHeight = height;
        shotPitch = pitch;
        shotFlipped = yflip;
        // The pixels are copied, so a test can look at them after the callback has returned.
        shot.assign(data.begin(), data.end());
    }
};

// A started device over a software context, with the test program, its uniforms and a white
// texture.
struct GlRig {
    // Declared before the device and so destroyed after it, because the device is given a pointer
    // to this sink. For the same reason a rig must not be moved once started.
    ReportSink reports;
    std::unique_ptr<Device> device;
    ProgramHandle program;
    UniformHandle screen;
    UniformHandle texture;
    TextureHandle white;

    // Takes over the context. False means that the device, the program or the white texture could
    // not be made; the trace then holds what was reported. The two uniforms are not checked.
    bool start(std::unique_ptr<plat::GlContext> context, int width = kWidth, int height = kHeight) {
        device = makeGlDevice(std::move(context));
        InitParams params;
        params.width = static_cast<std::uint32_t>(width);
        params.height = static_cast<std::uint32_t>(height);
        params.vsync = false;
        params.callbacks = &reports;
        if (!device->init(params)) return false;
        program = device->createProgram(kVertexShader, kFragmentShader);
        screen = device->createUniform("u_screen", UniformType::Vec4);
        texture = device->createUniform("s_tex", UniformType::Sampler);
        TextureDesc desc;
        desc.width = desc.height = 1;
        white = device->createTexture(desc, std::span(&kWhite, 1));
        return program.valid() && white.valid();
    }

    // A rectangle in pixels at depth z, coloured, with texture coordinates 0..1 over it.
    void quad(ViewId view, float x0, float y0, float x1, float y1, float z, Vec4 colour,
              TextureHandle tex = {}, std::uint64_t bits = state::kWriteRgb | state::kWriteA,
              Vec4 screenSize = {kWidth, kHeight, 0, 0}) {
        const auto [r, g, b, a] = colour;
        // Two triangles, each corner given as x, y, z, u, v and the colour. In the shader x 0
        // becomes -1, x 32 of 64 becomes 0 and x 64 becomes 1, so screenSize must be the size of
        // the surface drawn to. Texture coordinate (0, 0) goes with the corner (x0, y0).
        const Vertex corners[6] = {{x0, y0, z, 0, 0, r, g, b, a}, {x1, y0, z, 1, 0, r, g, b, a},
                                   {x1, y1, z, 1, 1, r, g, b, a}, {x0, y0, z, 0, 0, r, g, b, a},
                                   {x1, y1, z, 1, 1, r, g, b, a}, {x0, y1, z, 0, 1, r, g, b, a}};
        device->setVertices(corners);
        device->setUniform(screen, screenSize);
        // An invalid handle, the default, stands for the white texture.
        device->setTexture(0, texture, tex.valid() ? tex : white, sampler::kClampPoint);
        // The default bits ask for neither a depth test nor blending, so such a quad covers what
        // lies below it. Vertices, uniform, texture and state are set again for each quad, which
        // keeps one from depending on the last.
        device->setState(bits);
        device->submit(view, program);
    }

    // Returns the top row first, each pixel as 0xAARRGGBB. A failed read is recorded and the test
    // goes on, with whatever the vector then holds.
    std::vector<std::uint32_t> readBack() {
        std::vector<std::uint32_t> pixels;
        plat::PixelSize size;
        EXPECT_TRUE(device->readBackBuffer(pixels, size));
        return pixels;
    }
};

// Use it directly in a test body: the skip and the ASSERT leave the function they stand in. It
// declares two variables, for rig also rigContext, so a name can be used once per scope. The
// parentheses around PixelSize keep its comma from splitting the macro's arguments.
#define MORVATH_GL_RIG_OR_SKIP(rig)                                                 \
    MORVATH_SOFTWARE_GL_OR_SKIP(rig##Context, (plat::PixelSize{kWidth, kHeight})); \
    GlRig rig;                                                                     \
    ASSERT_TRUE(rig.start(std::move(rig##Context))) << rig.reports.trace;

// A colour render target, multisampled with `samples` of 2 or more.
TextureDesc colourTarget(std::uint16_t width, std::uint16_t height, std::uint8_t samples = 0) {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.renderTarget = true;
    desc.msaaSamples = samples;
    desc.sampler = sampler::kClampPoint;
    return desc;
}

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y, int width = kWidth) {
    // Pixel (40, 30) is element 30 * 64 + 40 = 1960. Nothing checks the range, so x and y must lie
    // inside the image, and a different width must be passed in.
    return pixels[static_cast<std::size_t>(y) * width + x];
}

// Every byte within one of the expected one: a half of 255 may round either way.
::testing::AssertionResult nearPixel(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        // Signed values let the difference go below zero; unsigned ones would wrap to a huge
        // number. For an expected 0x80 the bytes 0x7F, 0x80 and 0x81 pass.
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (a - e > 1 || e - a > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST(GlDevice, ViewsReplayInIdOrderAndClearOnlyTheirRectangle) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    // Submitted last to first: the ids, not the calls, decide what ends on top.
    device.setViewRect(3, {0, 0, kWidth, kHeight});
    rig.quad(3, 8, 8, 16, 16, 0, {0, 0, 1, 1});
    device.setViewRect(2, {0, 0, 32, 24});
    // Clear colours are 0xRRGGBBAA, pixels read back are 0xAARRGGBB: the red 0xFF0000FF here is
    // compared as 0xFFFF0000 below.
    device.setViewClear(2, clear::kColour, 0xFF0000FF, 1.0f, 0);
    // A view without draws needs this touch for its clear to happen.
    device.touch(2);
    device.setViewRect(1, {0, 0, kWidth, kHeight});
    device.setViewClear(1, clear::kColour | clear::kDepth, 0x00FF00FF, 1.0f, 0);
    device.touch(1);
    // As the highest id, this view would turn the whole picture black if it cleared, and every
    // check below would fail.
    device.setViewRect(5, {0, 0, kWidth, kHeight});
    device.setViewClear(5, clear::kColour, 0x000000FF, 1.0f, 0);  // never touched: never clears
    device.frame();

    const auto pixels = rig.readBack();
    EXPECT_EQ(at(pixels, 12, 12), 0xFF0000FFu) << "the quad of view 3 over view 2's red";
    EXPECT_EQ(at(pixels, 20, 20), 0xFFFF0000u) << "view 2's clear inside its rectangle, top left";
    EXPECT_EQ(at(pixels, 40, 30), 0xFF00FF00u) << "view 1's clear outside it";
    // The rectangle's far edges are outside it: with width 32 and height 24, (31, 23) is the last
    // pixel inside, and one step right or down shows view 1's green.
    EXPECT_EQ(at(pixels, 31, 23), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 32, 23), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 31, 24), 0xFF00FF00u);
}

TEST(GlDevice, TexturesAndTargetsKeepTheirTopRowFirst) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    // Top row red and green, bottom row blue and yellow. Four different corners make a flip in
    // either direction visible.
    const std::uint32_t picture[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    TextureDesc desc;
    desc.width = desc.height = 2;
    desc.sampler = sampler::kClampPoint;
    const TextureHandle texture = device.createTexture(desc, picture);
    ASSERT_TRUE(texture.valid());
    // Drawn once through a render target and once straight, side by side.
    const TextureHandle colour = device.createTexture(colourTarget(32, 48));
    const FrameBufferHandle target = device.createFrameBuffer(colour, {});
    ASSERT_TRUE(target.valid());
    device.setViewFrameBuffer(1, target);
    device.setViewRect(1, {0, 0, 32, 48});
    // The target is 32 pixels wide, so its own size is passed. With the default 64 the quad would
    // end at the target's middle.
    rig.quad(1, 0, 0, 32, 48, 0, {1, 1, 1, 1}, texture, state::kWriteRgb | state::kWriteA, {32, 48, 0, 0});
    device.setViewRect(2, {0, 0, kWidth, kHeight});
    // Samples the target that view 1 fills. This relies on view 1 running first, by its lower id.
    rig.quad(2, 0, 0, 32, 48, 0, {1, 1, 1, 1}, colour);
    rig.quad(2, 32, 0, 64, 48, 0, {1, 1, 1, 1}, texture);
    device.frame();

    for (const int left : {0, 32}) {
        const auto pixels = rig.readBack();
        SCOPED_TRACE(left == 0 ? "through a target" : "straight");
        // Each half is 32 x 48, so the texels meet at 16 and 24, far from the points tested. A
        // target stored upside down would show blue here, in the left half only.
        EXPECT_EQ(at(pixels, left + 4, 4), picture[0]);
        EXPECT_EQ(at(pixels, left + 28, 4), picture[1]);
        EXPECT_EQ(at(pixels, left + 4, 44), picture[2]);
        EXPECT_EQ(at(pixels, left + 28, 44), picture[3]);
    }

    // Three equal greys and a different last one: the checks read the first and the last element,
    // so an update that stopped early would show.
    const std::uint32_t changed[4] = {0xFF808080, 0xFF808080, 0xFF808080, 0xFF101010};
    device.updateTexture(texture, changed);
    device.setViewRect(2, {0, 0, kWidth, kHeight});
    rig.quad(2, 0, 0, 64, 48, 0, {1, 1, 1, 1}, texture);
    device.frame();
    const auto pixels = rig.readBack();
    EXPECT_EQ(at(pixels, 4, 4), 0xFF808080u);
    EXPECT_EQ(at(pixels, 60, 44), 0xFF101010u);
}

TEST(GlDevice, DepthTestKeepsTheNearerSurfaceAndBlendingMixes) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    const std::uint64_t opaque = state::kWriteRgb | state::kWriteA | state::kWriteZ | state::kDepthTestLess;
    device.setViewRect(0, {0, 0, kWidth, kHeight});
    // Depth 1.0 is the farthest value, so the first opaque quad passes the less-than test.
    device.setViewClear(0, clear::kColour | clear::kDepth, 0x000000FF, 1.0f, 0);
    rig.quad(0, 0, 0, 32, 48, 10, {1, 0, 0, 1}, {}, opaque);   // near, drawn first
    rig.quad(0, 0, 0, 64, 48, 50, {0, 1, 0, 1}, {}, opaque);   // far: only beside the near one
    // No depth test is asked for here or in the next quad; they mix with whatever is there. Over
    // red, half blue gives 127.5 in both channels, hence the tolerance. Alpha is not written, so
    // it stays 0xFF.
    rig.quad(0, 0, 0, 64, 24, 0, {0, 0, 1, 0.5f}, {}, state::kWriteRgb | state::kBlendAlpha);
    // Covers the lower half, where each channel is multiplied by one half: 255 becomes 127.5.
    rig.quad(0, 0, 24, 64, 48, 0, {0.5f, 0.5f, 0.5f, 1}, {}, state::kWriteRgb | state::kBlendMultiply);
    device.frame();
    const auto pixels = rig.readBack();
    EXPECT_TRUE(nearPixel(at(pixels, 10, 10), 0xFF800080u)) << "red under half blue";
    EXPECT_TRUE(nearPixel(at(pixels, 50, 10), 0xFF008080u)) << "green under half blue";
    EXPECT_TRUE(nearPixel(at(pixels, 10, 40), 0xFF800000u)) << "red times one half";
    EXPECT_TRUE(nearPixel(at(pixels, 50, 40), 0xFF008000u)) << "green times one half";
}

TEST(GlDevice, MultisampledTargetIsResolvedBeforeItIsSampled) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    ASSERT_TRUE(device.supportsMsaa(TextureFormat::BGRA8, 4));
    const TextureDesc colourDesc = colourTarget(kWidth, kHeight, 4);
    // Copied from the colour description so that size and sample count match; OpenGL does not
    // accept a framebuffer whose attachments differ in samples.
    TextureDesc depthDesc = colourDesc;
    depthDesc.format = TextureFormat::D24S8;
    depthDesc.writeOnly = true;
    const TextureHandle colour = device.createTexture(colourDesc);
    const FrameBufferHandle target = device.createFrameBuffer(colour, device.createTexture(depthDesc));
    ASSERT_TRUE(target.valid());
    device.setViewFrameBuffer(1, target);
    device.setViewRect(1, {0, 0, kWidth, kHeight});
    device.setViewClear(1, clear::kColour | clear::kDepth, 0x000000FF, 1.0f, 0);
    // A white triangle whose long edge crosses pixels diagonally.
    const Vertex triangle[3] = {{0, 0, 0, 0, 0, 1, 1, 1, 1}, {64, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 45, 0, 0, 0, 1, 1, 1, 1}};
    device.setVertices(triangle);
    device.setUniform(rig.screen, {kWidth, kHeight, 0, 0});
    device.setTexture(0, rig.texture, rig.white);
    device.setState(state::kWriteRgb | state::kWriteA | state::kMsaa);
    device.submit(1, rig.program);
    device.setViewRect(2, {0, 0, kWidth, kHeight});
    // Sampling the target needs one value per pixel, so its four samples have to be combined
    // before this view draws.
    rig.quad(2, 0, 0, kWidth, kHeight, 0, {1, 1, 1, 1}, colour);
    device.frame();

    const auto pixels = rig.readBack();
    EXPECT_EQ(at(pixels, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(pixels, 60, 44), 0xFF000000u);
    int partial = 0;
    for (const std::uint32_t pixel : pixels) {
        // White on black has equal channels, so red alone tells the coverage. A pixel with two of
        // four samples covered comes out near 127. Without the averaging red would be 0 or 255 and
        // the count would stay 0.
        const std::uint32_t red = pixel >> 16 & 0xFF;
        if (red > 0 && red < 255) ++partial;
    }
    EXPECT_GT(partial, 20) << "the edge's pixels are partly covered";
}

TEST(GlDevice, ScreenshotHandsOverTheBackBufferTopRowFirst) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    device.setViewRect(0, {0, 0, kWidth, kHeight});
    device.setViewClear(0, clear::kColour, 0x000000FF, 1.0f, 0);
    // One red row at y 0 over black tells top from bottom: in a flipped image it would be the last
    // row.
    rig.quad(0, 0, 0, 64, 1, 0, {1, 0, 0, 1});
    // The request is carried out by the next frame(), which calls the sink before it returns.
    device.requestScreenshot("shot.bmp");
    device.frame();

    ASSERT_EQ(rig.reports.shotPath, "shot.bmp");
    EXPECT_EQ(rig.reports.shotWidth, 64u);
    EXPECT_EQ(rig.reports.shotHeight, 48u);
    EXPECT_EQ(rig.reports.shotPitch, 256u);
    EXPECT_FALSE(rig.reports.shotFlipped);
    // Bytes in memory order blue, green, red, alpha, which is 0xFFFF0000 read as a little-endian
    // number.
    const std::vector<std::uint8_t> red = {0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<std::uint8_t>(rig.reports.shot.begin(), rig.reports.shot.begin() + 4), red);
    const auto pixels = rig.readBack();
    ASSERT_EQ(rig.reports.shot.size(), pixels.size() * 4);
    EXPECT_EQ(std::memcmp(rig.reports.shot.data(), pixels.data(), rig.reports.shot.size()), 0);

    // Clearing the path makes a second callback visible.
    rig.reports.shotPath.clear();
    device.frame();
    EXPECT_TRUE(rig.reports.shotPath.empty()) << "one request, one screenshot";
}

TEST(GlDevice, VerticesBeyondTheTransientBudgetDrawNothing) {
    MORVATH_SOFTWARE_GL_OR_SKIP(context, (plat::PixelSize{kWidth, kHeight}));
    // Made without the rig, since this test needs its own vertex budget.
    auto device = makeGlDevice(std::move(context));
    InitParams params;
    params.width = kWidth;
    params.height = kHeight;
    // Room for ten vertices in a frame. The first six fit and leave four.
    params.transientVertexBytes = 10 * sizeof(Vertex);
    ASSERT_TRUE(device->init(params));
    const std::vector<Vertex> six(6);
    EXPECT_EQ(device->availTransientVertices(6), 6u);
    EXPECT_TRUE(device->setVertices(six));
    // The answer is the smaller of what was asked for and what is left; asking takes nothing from
    // the budget.
    EXPECT_EQ(device->availTransientVertices(6), 4u);
    // Six do not fit into four, and the call refuses them as a whole instead of taking a part.
    EXPECT_FALSE(device->setVertices(six));
    device->discardFrame();
    EXPECT_EQ(device->availTransientVertices(6), 6u) << "a new frame has the whole budget";
}

TEST(GlDevice, RefusesWhatItCannotMake) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    Device& device = *rig.device;
    TextureDesc empty;
    EXPECT_FALSE(device.createTexture(empty).valid()) << "no size";
    TextureDesc four;
    four.width = four.height = 2;
    const std::uint32_t three[3] = {};
    EXPECT_FALSE(device.createTexture(four, three).valid()) << "fewer pixels than its size";
    EXPECT_FALSE(device.createTexture(colourTarget(0xFFFF, 0xFFFF, 64)).valid()) << "more samples than the driver has";
    // The vector is gone after this statement, so the device cannot rely on the caller's pixels
    // later.
    const TextureHandle plain = device.createTexture(four, std::vector<std::uint32_t>(4, kWhite));
    EXPECT_FALSE(device.createFrameBuffer(plain, {}).valid()) << "a texture that is no render target";
    // The vertex shader is the working one, so the failure must come from the fragment shader, as
    // the trace check confirms.
    EXPECT_FALSE(device.createProgram(kVertexShader, "#version 330 core\nnot glsl").valid());
    EXPECT_NE(rig.reports.trace.find("fragment shader compile failed"), std::string::npos) << rig.reports.trace;
    // Confirms that the tests really run on Mesa's software rasteriser; exact pixel values depend
    // on the renderer.
    EXPECT_NE(device.rendererName().find("OpenGL llvmpipe"), std::string::npos) << device.rendererName();
}

TEST(GlDevice, ResetGivesTheBackBufferItsNewSize) {
    MORVATH_GL_RIG_OR_SKIP(rig);
    rig.device->reset(0, 0, true);
    std::vector<std::uint32_t> pixels;
    plat::PixelSize size;
    ASSERT_TRUE(rig.device->readBackBuffer(pixels, size));
    EXPECT_EQ(size, (plat::PixelSize{1, 1})) << "a minimised window keeps a 1 x 1 back buffer";
    // Growing again from 1 x 1 shows that the small size was not final. The same pixels and size
    // variables are filled anew by each read.
    rig.device->reset(100, 30, false);
    ASSERT_TRUE(rig.device->readBackBuffer(pixels, size));
    EXPECT_EQ(size, (plat::PixelSize{100, 30}));
}

// SDL's offscreen video driver makes its GL contexts through EGL, so the window path runs
// without a display too.
TEST(SdlGlContext, HiddenWindowDrawsAndPresents) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Must come before the window is made: SDL picks its video driver when video starts, and the
    // choice of renderer has to be settled before a context exists.
    fixtures::useSoftwareGl();
    std::string why;
    auto context = plat::createHiddenSdlGlWindow({kWidth, kHeight}, &why);
    if (context == nullptr) {
        // Where OpenGL is required a missing context is a failure; elsewhere the test is skipped
        // with the reason.
        if (fixtures::glRequired()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    EXPECT_TRUE(context->presentsToWindow());
    // The drawable size is in pixels and here equals the window's size, so the rig's default
    // dimensions fit.
    EXPECT_EQ(context->drawableSize(), (plat::PixelSize{kWidth, kHeight}));
    GlRig rig;
    ASSERT_TRUE(rig.start(std::move(context))) << rig.reports.trace;
    rig.device->setViewRect(0, {0, 0, kWidth, kHeight});
    // 0x33, 0x66 and 0x99 differ, so swapped colour channels would show in the pixel 0xFF336699.
    rig.device->setViewClear(0, clear::kColour, 0x336699FF, 1.0f, 0);
    rig.device->touch(0);
    rig.device->frame();
    const auto pixels = rig.readBack();
    EXPECT_EQ(at(pixels, 0, 0), 0xFF336699u);
    EXPECT_TRUE(rig.reports.fatals.empty());
}

// What the session log's head says of the machine's graphics: the screen's size from the video
// driver (SDL's dummy driver has a 1024 x 768 desktop) and the GPU as OpenGL names it.
TEST(DisplayFacts, GiveTheScreensSizeAndTheGpusName) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    fixtures::useSoftwareGl();
    plat::SystemFacts facts;
    plat::addDisplayFacts(facts);
    EXPECT_EQ(facts.displayWidth, 1024);
    EXPECT_EQ(facts.displayHeight, 768);
    // The screen size is checked before this point, so it is tested even where no OpenGL is
    // available. The GPU's name may be absent only if OpenGL is not required.
    if (!facts.gpu && !fixtures::glRequired()) GTEST_SKIP() << "no OpenGL";
    ASSERT_TRUE(facts.gpu);
    EXPECT_NE(facts.gpu->find("llvmpipe"), std::string::npos) << *facts.gpu;
    const std::string block = plat::describeSystem(facts);
    // The leading line end makes sure that "GPU: " starts a line, and the text after it that the
    // display line follows directly.
    EXPECT_NE(block.find("\r\nGPU: " + *facts.gpu + "\r\nDisplay: 1024x768\r\n"), std::string::npos) << block;
}

TEST(SoftwareRasteriser, OnlyTheVariableSetTo1KeepsOpenGlOnOne) {
    // The first entry spells out its type because the list's element type is deduced from it; the
    // plain braces after it could not supply one. The null pointer stands for an unset variable,
    // as opposed to one set to nothing.
    for (const auto& [value, allowed] : {std::pair<const char*, bool>{"1", true}, {"0", false}, {"yes", false},
                                         {"", false}, {nullptr, false}}) {
        // The 1 replaces the value left by the previous round. The variable belongs to the whole
        // process, so it is removed again after the loop.
        if (value) ::setenv(kAllowSoftwareGlVariable, value, 1);
        else ::unsetenv(kAllowSoftwareGlVariable);
        EXPECT_EQ(softwareGlAllowed(), allowed) << (value ? value : "(unset)");
    }
    ::unsetenv(kAllowSoftwareGlVariable);
}

}  // namespace
}  // namespace morvath::gpu
