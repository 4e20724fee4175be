#pragma once
// The GPU renderer: each frame the frame composer hands it textured triangles and sprites in
// screen space and draws the HUD, banners, menus and overlays into a canvas the renderer
// supplies; endFrame draws the world (optionally through a multisampled target and the photo
// depth-of-field passes), lays the canvas over it, darkens it for fades and shows it,
// letterboxed to the world's aspect inside the window.
//
// A frame is: setPhotoFilter, setDepthOfField, beginFrame, the composer's add* calls and its
// drawing into the returned canvas, endFrame. The views of a frame, in the order they reach the
// screen: 0 clears the whole back buffer, 1 the world, 2 the photo depth, 3 the composite, 4 the
// HUD, 5 the fade.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "render/canvas.h"
#include "render/gpu/gpu_callbacks.h"
#include "render/gpu/gpu_texture_cache.h"

namespace morvath {

// x, y: pixels of the frame's screen space (0..HUD width, 0..HUD height, y down); z: camera depth
// (32 is the composer's near plane); u, v: 0..1; r, g, b, a: multipliers, 1 neutral.
using GpuVertex = gpu::Vertex;

struct TranslucentTriangle {
    gpu::TextureHandle texture;
    std::array<GpuVertex, 3> vertices;
    bool fog = true;
    bool additive = false;
    float meanDepth = 0;
};

// The largest rectangle of the render aspect centred in the client; the whole client when the
// render size is 0. Sides below 2 become 1.
gpu::ViewRect letterboxRect(std::uint32_t clientWidth, std::uint32_t clientHeight, std::uint32_t renderWidth,
                            std::uint32_t renderHeight);

class GpuRenderer {
public:
    static constexpr gpu::ViewId kClearView = 0;
    static constexpr gpu::ViewId kWorldView = 1;
    static constexpr gpu::ViewId kPhotoDepthView = 2;
    static constexpr gpu::ViewId kCompositeView = 3;
    static constexpr gpu::ViewId kHudView = 4;
    static constexpr gpu::ViewId kFadeView = 5;
    static constexpr std::uint32_t kTransientVertexBytes = 32u << 20;
    static constexpr std::uint32_t kUnfoggedKeyBit = 1u << 16;
    static constexpr std::uint32_t kPageSide = 256;

    // Where the shader files lie under the installation root.
    static std::filesystem::path shaderFolder(const std::filesystem::path& root);

    // The renderer owns the device; destroying the renderer stops it.
    explicit GpuRenderer(std::unique_ptr<gpu::Device> device);
    // The same on a device someone else keeps (tests look at it afterwards).
    explicit GpuRenderer(gpu::Device& device);
    ~GpuRenderer();
    GpuRenderer(const GpuRenderer&) = delete;
    GpuRenderer& operator=(const GpuRenderer&) = delete;

    // Starts the device and loads the shaders from <root>/decompilation/cpp/build/shaders/glsl.
    // False when the device cannot start. Throws "Missing GPU shader: <path>", "GPU shader
    // program creation failed" and "Cannot create photo depth-of-field shaders".
    bool initBackend(const std::filesystem::path& root, int backEnd, bool vsync);

    std::vector<std::uint32_t> msaaChoices() const;
    std::uint32_t chooseMsaa(std::uint32_t request);
    std::uint32_t msaaSamples() const { return msaaSamples_; }
    void setTextureFiltering(bool on) { textureFiltering_ = on; }
    void setVsync(bool on);
    void setDepthOfField(float strength);
    float depthOfField() const { return depthOfField_; }
    void setPhotoFilter(std::int32_t filter) { photoFilter_ = filter; }

    // Starts a frame of renderWidth × renderHeight world pixels; the HUD is hudWidth × hudHeight
    // (0: the render size), the screen space of the frame's geometry. The canvas, cleared to
    // transparent, lives until the next beginFrame. Throws "GPU HUD buffer allocation failed",
    // "Cannot allocate antialiased world target" and "Cannot allocate photo depth target".
    Canvas& beginFrame(std::uint32_t renderWidth, std::uint32_t renderHeight, std::uint32_t hudWidth = 0,
                       std::uint32_t hudHeight = 0);

    // Geometry of the frame. An empty image draws in plain white (times the vertex colour).
    // A convex polygon of up to 8 vertices on a 256 × 256 page, split into a fan.
    void addPolygon(std::span<const std::uint32_t> page, std::span<const GpuVertex> vertices, bool fog);
    void addTriangle(std::span<const std::uint32_t> page, const std::array<GpuVertex, 3>& vertices, bool fog,
                     bool additive, bool translucent);
    // A width × height sprite at (x, y) scaled, turned by `angle` radians about the pivot and
    // mirrored left to right; always fogged and opaque.
    void addSprite(std::span<const std::uint32_t> image, std::uint32_t width, std::uint32_t height, float x, float y,
                   float scale, float depth, bool mirror, float angle, float pivotX, float pivotY);
    gpu::TextureHandle uploadTexture(std::span<const std::uint32_t> image, std::uint32_t width, std::uint32_t height);

    // Draws and shows the frame. The HUD canvas is laid over the world premultiplied: its flat
    // drawing (alpha 0) opaque where it is not black, pictures with an alpha of their own by it.
    // `hudOpaque` makes every HUD pixel opaque; a fade of 254 or less multiplies the picture by
    // fade / 255. Throws "GPU frame vertex budget exceeded".
    void endFrame(bool hudOpaque, std::uint32_t fade);
    // Drops what the frame under way queued, after a failed beginFrame or endFrame.
    void abandonFrame();

    void clearTextureCache();
    // The back buffer of the next shown frame is written to `path` as a BMP.
    void requestScreenshot(const std::filesystem::path& path);
    std::string rendererName() const;
    std::uint32_t drawCallCount() const { return drawCalls_; }
    std::uint32_t triangleCount() const { return triangles_; }

    gpu::Device& device() { return *device_; }
    Callbacks& callbacks() { return callbacks_; }
    std::size_t cachedTextures() const { return textureCache_.size(); }

private:
    struct Uniforms {
        gpu::UniformHandle screen;       // u_screen: HUD width, HUD height, fog, photo filter
        gpu::UniformHandle texture;      // s_tex
        gpu::UniformHandle photoDepth;   // s_photoDepth
        gpu::UniformHandle photoDof;     // u_photoDof: 1/render width, 1/render height, strength, render height
    };

    void loadPrograms(const std::filesystem::path& root);
    void releaseHud();
    void makeHud(std::uint32_t width, std::uint32_t height);
    void ensureWorldTarget();
    void ensurePhotoDepthTarget();
    void destroyWorldTarget();
    void destroyPhotoDepthTarget();
    void releaseAll();

    void drawWorld();
    void submitBatch(gpu::ViewId view, std::uint32_t key, std::span<const GpuVertex> vertices, bool world, bool fog,
                     bool additive, bool sorted, gpu::ProgramHandle program = {});
    void drawDepthOfFieldPass();
    void drawFullScreenQuad(gpu::ViewId view, gpu::TextureHandle texture, float opacity);
    void drawFadeQuad(std::uint32_t fade);
    std::array<GpuVertex, 6> screenQuad(float opacity) const;
    void appendOpaque(std::uint32_t key, std::span<const GpuVertex> vertices);

    std::unique_ptr<gpu::Device> ownedDevice_;
    gpu::Device* device_;
    Callbacks callbacks_;

    float depthOfField_ = 0;
    bool textureFiltering_ = false;
    std::uint32_t msaaSamples_ = 0;
    std::int32_t photoFilter_ = 0;
    bool initialised_ = false;
    bool vsync_ = true;
    std::uint32_t hudWidth_ = 0;
    std::uint32_t hudHeight_ = 0;
    std::uint32_t renderWidth_ = 0;
    std::uint32_t renderHeight_ = 0;
    std::uint32_t backBufferWidth_ = 0;
    std::uint32_t backBufferHeight_ = 0;
    std::uint32_t drawCalls_ = 0;
    std::uint32_t triangles_ = 0;
    std::uint64_t frameNumber_ = 0;

    std::vector<std::uint32_t> hudPixels_;
    std::optional<Canvas> hudCanvas_;
    gpu::TextureHandle hudTexture_;
    gpu::TextureHandle whiteTexture_;

    gpu::FrameBufferHandle worldTarget_;
    gpu::TextureHandle worldColour_;
    std::uint32_t worldTargetWidth_ = 0;
    std::uint32_t worldTargetHeight_ = 0;
    std::uint32_t worldTargetSamples_ = 0;
    gpu::FrameBufferHandle photoDepthTarget_;
    gpu::TextureHandle photoDepthColour_;
    std::uint32_t photoDepthWidth_ = 0;
    std::uint32_t photoDepthHeight_ = 0;

    gpu::ProgramHandle worldProgram_;
    gpu::ProgramHandle photoDepthProgram_;
    gpu::ProgramHandle photoDofProgram_;
    Uniforms uniforms_;

    std::vector<TranslucentTriangle> translucent_;
    std::vector<GpuVertex> translucentRun_;
    GpuTextureCache textureCache_;
    std::map<std::uint32_t, std::vector<GpuVertex>> opaqueBatches_;
};

}  // namespace morvath
