#pragma once
// A GPU device that draws nothing and records everything, for tests: the textures with copies of
// their pixels and uploads, framebuffers, programs, uniforms, and per frame the views, touches
// and draws (state, textures, uniform values, a copy of the vertices). It keeps the transient
// vertex budget like the real device, reports the MSAA sample counts it is told, and fails init,
// texture, framebuffer or program creation on demand.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

namespace morvath::gpu {

class RecordingDevice final : public Device {
public:
    // --- what the test sets ---
    plat::PixelSize clientSize{1280, 800};
    std::set<unsigned> msaaSamples{2, 4, 8};  // for both formats
    bool failInit = false;
    bool failTextures = false;
    int frameBuffersLeft = -1;  // how many framebuffers may still be made; -1: any number
    // A program whose fragment source contains this text is refused (empty: none is).
    std::string failProgramsWith;
    // What rendererName() reports, as an OpenGL device names its driver.
    std::string name = "Recording";

    // --- what the device saw ---
    struct TextureRecord {
        TextureDesc desc;
        std::vector<std::uint32_t> pixels;  // the last upload
        unsigned uploads = 0;               // creation with pixels and every update
        bool alive = true;
    };
    struct FrameBufferRecord {
        TextureHandle colour;
        TextureHandle depth;
        bool alive = true;
    };
    struct ProgramRecord {
        std::string vertexSource;
        std::string fragmentSource;
        bool alive = true;
    };
    struct UniformRecord {
        std::string name;
        UniformType type = UniformType::Vec4;
        bool alive = true;
    };
    struct TextureBinding {
        std::uint8_t stage = 0;
        UniformHandle sampler;
        TextureHandle texture;
        std::uint32_t flags = sampler::kFromTexture;
    };
    struct DrawRecord {
        ViewId view = 0;
        ProgramHandle program;
        std::uint64_t state = 0;
        std::vector<Vertex> vertices;
        std::vector<TextureBinding> textures;
        std::vector<std::pair<UniformHandle, Vec4>> uniforms;

        // The last value set for the uniform of that name, or nothing.
        const Vec4* uniform(const RecordingDevice& device, std::string_view name) const;
    };
    struct FrameRecord {
        std::map<ViewId, ViewSettings> views;  // every view's settings when the frame ended
        std::set<ViewId> touched;
        std::vector<DrawRecord> draws;

        std::vector<const DrawRecord*> drawsOn(ViewId view) const;
    };
    struct ResetRecord {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool vsync = false;
        friend bool operator==(const ResetRecord&, const ResetRecord&) = default;
    };

    bool initialised = false;
    InitParams initParams;
    unsigned shutdowns = 0;
    std::vector<ResetRecord> resets;
    std::vector<TextureRecord> textures;  // by handle index; handles are never reused
    std::vector<FrameBufferRecord> frameBuffers;
    std::vector<ProgramRecord> programs;
    std::vector<UniformRecord> uniforms;
    std::vector<FrameRecord> frames;  // every frame shown
    FrameRecord pending;              // the frame under way
    unsigned discardedFrames = 0;
    std::vector<std::filesystem::path> screenshotRequests;

    std::size_t liveTextures() const;
    std::size_t liveFrameBuffers() const;
    std::size_t livePrograms() const;
    std::size_t liveUniforms() const;
    const TextureRecord& texture(TextureHandle handle) const { return textures.at(handle.index); }

    // --- Device ---
    bool init(const InitParams& params) override;
    void shutdown() override;
    void reset(std::uint32_t width, std::uint32_t height, bool vsync) override;
    plat::PixelSize windowSize() const override { return clientSize; }
    bool supportsMsaa(TextureFormat format, unsigned samples) const override;
    std::string rendererName() const override { return name; }
    TextureHandle createTexture(const TextureDesc& desc, std::span<const std::uint32_t> pixels = {}) override;
    void updateTexture(TextureHandle texture, std::span<const std::uint32_t> pixels) override;
    FrameBufferHandle createFrameBuffer(TextureHandle colour, TextureHandle depth) override;
    ProgramHandle createProgram(std::string_view vertexSource, std::string_view fragmentSource) override;
    UniformHandle createUniform(std::string_view name, UniformType type) override;
    void destroy(TextureHandle texture) override;
    void destroy(FrameBufferHandle frameBuffer) override;
    void destroy(ProgramHandle program) override;
    void destroy(UniformHandle uniform) override;
    void setViewRect(ViewId view, ViewRect rect) override { views_[view].rect = rect; }
    void setViewClear(ViewId view, std::uint8_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil) override;
    void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) override { views_[view].frameBuffer = frameBuffer; }
    void touch(ViewId view) override { pending.touched.insert(view); }
    std::uint32_t availTransientVertices(std::uint32_t wanted) const override;
    bool setVertices(std::span<const Vertex> vertices) override;
    void setUniform(UniformHandle uniform, const Vec4& value) override { draw_.uniforms.emplace_back(uniform, value); }
    void setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle texture, std::uint32_t flags) override;
    void setState(std::uint64_t state) override { draw_.state = state; }
    void submit(ViewId view, ProgramHandle program) override;
    void frame() override;
    void discardFrame() override;
    void requestScreenshot(const std::filesystem::path& path) override { screenshotRequests.push_back(path); }
    bool readBackBuffer(std::vector<std::uint32_t>&, plat::PixelSize&) override { return false; }

private:
    std::map<ViewId, ViewSettings> views_;
    DrawRecord draw_;
    bool verticesRefused_ = false;
    std::size_t transientUsed_ = 0;
};

}  // namespace morvath::gpu
