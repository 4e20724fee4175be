#pragma once
// The GPU device the renderer draws through: textures, framebuffers (multisampled ones resolved
// before they are sampled), programs, uniforms, one transient vertex buffer a frame, and views
// that collect draws during a frame and are replayed in id order when the frame ends. Two
// backends: OpenGL 3.3 core (gl_device.h) and a recording device for tests (recording_device.h).
//
// Every target the device draws into keeps its rows top first, as uploaded textures do: screen
// y grows downward, so a render target samples the same way round as a picture from memory.

#include <array>
#include <compare>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/gl_context.h"

namespace morvath::gpu {

template <typename Tag>
struct Handle {
    static constexpr std::uint16_t kInvalid = 0xFFFF;
    std::uint16_t index = kInvalid;
    constexpr bool valid() const { return index != kInvalid; }
    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;
};
using TextureHandle = Handle<struct TextureTag>;
using FrameBufferHandle = Handle<struct FrameBufferTag>;
using ProgramHandle = Handle<struct ProgramTag>;
using UniformHandle = Handle<struct UniformTag>;

using ViewId = std::uint16_t;
inline constexpr ViewId kMaxViews = 16;

// The one vertex layout: position (3 floats), texture coordinates (2), colour (4); 36 bytes.
struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Vertex&, const Vertex&) = default;
};
static_assert(sizeof(Vertex) == 36);

using Vec4 = std::array<float, 4>;

enum class TextureFormat : std::uint8_t { BGRA8, D24S8 };

// Sampler bits: clamping per axis (else repeat) and point filtering per stage (else linear).
namespace sampler {
inline constexpr std::uint32_t kClampU = 1u << 0;
inline constexpr std::uint32_t kClampV = 1u << 1;
inline constexpr std::uint32_t kMinPoint = 1u << 2;
inline constexpr std::uint32_t kMagPoint = 1u << 3;
inline constexpr std::uint32_t kMipPoint = 1u << 4;
inline constexpr std::uint32_t kClampPoint = kClampU | kClampV | kMinPoint | kMagPoint;
// In setTexture: the texture's own sampler bits.
inline constexpr std::uint32_t kFromTexture = 0xFFFFFFFFu;
}  // namespace sampler

struct TextureDesc {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    TextureFormat format = TextureFormat::BGRA8;
    std::uint32_t sampler = 0;       // the texture's own sampler bits
    bool renderTarget = false;
    bool writeOnly = false;          // a render target never sampled (a depth buffer)
    std::uint8_t msaaSamples = 0;    // a multisampled render target: 2, 4 or 8
    friend bool operator==(const TextureDesc&, const TextureDesc&) = default;
};

// Render state bits of a draw. At most one blend mode; none writes the source as it is.
namespace state {
inline constexpr std::uint64_t kWriteRgb = 1u << 0;
inline constexpr std::uint64_t kWriteA = 1u << 1;
inline constexpr std::uint64_t kWriteZ = 1u << 2;
inline constexpr std::uint64_t kDepthTestLess = 1u << 3;
inline constexpr std::uint64_t kMsaa = 1u << 4;
inline constexpr std::uint64_t kBlendPremultiplied = 1u << 8;  // ONE, INV_SRC_ALPHA
inline constexpr std::uint64_t kBlendAdd = 1u << 9;            // ONE, ONE
inline constexpr std::uint64_t kBlendAlpha = 1u << 10;         // SRC_ALPHA, INV_SRC_ALPHA
inline constexpr std::uint64_t kBlendMultiply = 1u << 11;      // ZERO, SRC_COLOR
inline constexpr std::uint64_t kBlendMask = kBlendPremultiplied | kBlendAdd | kBlendAlpha | kBlendMultiply;
}  // namespace state

namespace clear {
inline constexpr std::uint8_t kColour = 1;
inline constexpr std::uint8_t kDepth = 2;
inline constexpr std::uint8_t kStencil = 4;
}  // namespace clear

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// What a view is set to: where it draws, what it clears to, and into which framebuffer (invalid:
// the back buffer).
struct ViewSettings {
    ViewRect rect;
    std::uint8_t clearFlags = 0;
    std::uint32_t rgba = 0;
    float depth = 1.0f;
    std::uint8_t stencil = 0;
    FrameBufferHandle frameBuffer;
};

enum class UniformType : std::uint8_t { Vec4, Sampler };

// What a fatal report is about; only DebugCheck lets the program go on.
enum class Fatal : std::uint8_t { DebugCheck, InvalidShader, UnableToInitialize, UnableToCreateTexture, DeviceLost };

// The device reports through this: fatal errors, trace text and the screenshots it was asked for.
class DeviceCallbacks {
public:
    virtual ~DeviceCallbacks() = default;
    virtual void fatal(Fatal code, std::string_view text) = 0;
    virtual void traceVargs(const char* format, std::va_list args) = 0;
    // Rows of `pitch` bytes, B, G, R, A per pixel; with `yflip` the last row comes first.
    virtual void screenShot(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                            std::uint32_t pitch, std::span<const std::uint8_t> data, bool yflip) = 0;
};

struct InitParams {
    std::uint32_t width = 1280;
    std::uint32_t height = 800;
    bool vsync = true;
    std::uint32_t transientVertexBytes = 6u << 20;
    DeviceCallbacks* callbacks = nullptr;  // may be null
};

class Device {
public:
    virtual ~Device() = default;

    // Starts the device with a back buffer of the given size; false when it cannot.
    virtual bool init(const InitParams& params) = 0;
    // Releases every resource; the device can be started again.
    virtual void shutdown() = 0;
    // A new back-buffer size (each side at least 1) and vertical sync.
    virtual void reset(std::uint32_t width, std::uint32_t height, bool vsync) = 0;
    // The size of what the frames are shown on (the window's client area).
    virtual plat::PixelSize windowSize() const = 0;
    // Whether render targets of the format may have this many samples.
    virtual bool supportsMsaa(TextureFormat format, unsigned samples) const = 0;
    virtual std::string rendererName() const = 0;

    // Resources. An invalid handle when the resource cannot be made. `pixels`, when given, holds
    // width × height words 0xAARRGGBB, rows top first.
    virtual TextureHandle createTexture(const TextureDesc& desc, std::span<const std::uint32_t> pixels = {}) = 0;
    // Replaces the whole picture of a BGRA8 texture.
    virtual void updateTexture(TextureHandle texture, std::span<const std::uint32_t> pixels) = 0;
    // A framebuffer of a colour and a depth target; it owns both and destroys them with itself.
    virtual FrameBufferHandle createFrameBuffer(TextureHandle colour, TextureHandle depth) = 0;
    // Compiled from source text; the vertex attributes are a_position, a_texcoord0, a_color0.
    virtual ProgramHandle createProgram(std::string_view vertexSource, std::string_view fragmentSource) = 0;
    virtual UniformHandle createUniform(std::string_view name, UniformType type) = 0;
    virtual void destroy(TextureHandle texture) = 0;
    virtual void destroy(FrameBufferHandle frameBuffer) = 0;
    virtual void destroy(ProgramHandle program) = 0;
    virtual void destroy(UniformHandle uniform) = 0;

    // Views keep their settings from frame to frame. An invalid framebuffer is the back buffer.
    virtual void setViewRect(ViewId view, ViewRect rect) = 0;
    // `rgba` is 0xRRGGBBAA. A view clears once a frame, when it is touched or drawn into.
    virtual void setViewClear(ViewId view, std::uint8_t flags, std::uint32_t rgba, float depth,
                              std::uint8_t stencil) = 0;
    virtual void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) = 0;
    virtual void touch(ViewId view) = 0;

    // Draws: set the vertices, uniforms, textures and state, then submit; submit forgets them.
    // How many of `wanted` vertices the frame's transient buffer still holds.
    virtual std::uint32_t availTransientVertices(std::uint32_t wanted) const = 0;
    // Copies the vertices into the transient buffer; false (and the next submit draws nothing)
    // when they do not fit.
    virtual bool setVertices(std::span<const Vertex> vertices) = 0;
    virtual void setUniform(UniformHandle uniform, const Vec4& value) = 0;
    virtual void setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle texture,
                            std::uint32_t samplerFlags = sampler::kFromTexture) = 0;
    virtual void setState(std::uint64_t state) = 0;
    virtual void submit(ViewId view, ProgramHandle program) = 0;

    // Replays the views in id order, takes a requested screenshot and shows the frame.
    virtual void frame() = 0;
    // Forgets the draws and touches of the frame under way without showing anything.
    virtual void discardFrame() = 0;
    // The back buffer is written to the callbacks' screenShot after the next frame.
    virtual void requestScreenshot(const std::filesystem::path& path) = 0;
    // The back buffer of the last frame, rows top first (0xAARRGGBB); false when the device
    // cannot read it.
    virtual bool readBackBuffer(std::vector<std::uint32_t>& pixels, plat::PixelSize& size) = 0;
};

}  // namespace morvath::gpu
