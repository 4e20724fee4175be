// The renderer's set-up, frame and targets; its batches and passes are in gpu_batches.cpp.
#include "render/gpu/gpu_renderer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>

namespace morvath {
namespace {

// Clear colours carry alpha in the lowest byte, unlike the HUD pixels, whose alpha is the top
// byte.
constexpr std::uint32_t kOpaqueBlack = 0x000000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;  // the photo depth target's "farthest"

// Reads the file byte for byte: binary mode and the stream buffer iterators leave line ends and
// white space as they are.
std::string loadShaderFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Missing GPU shader: " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A window side may come back as 0 or negative; clamping before the cast keeps -1 from turning
// into 4294967295.
std::uint32_t atLeastOne(int side) { return side < 2 ? 1u : static_cast<std::uint32_t>(side); }

// Texture sizes are stored in 16 bits, so a side of 65536 would become 0 in the casts that follow
// this check.
bool fitsTexture(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// A colour target is sampled by a later pass, so it gets a sampler; any other format, here the
// depth buffer, is marked write-only.
gpu::TextureDesc targetDesc(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format) {
    gpu::TextureDesc desc;
    desc.width = static_cast<std::uint16_t>(width);
    desc.height = static_cast<std::uint16_t>(height);
    desc.format = format;
    desc.renderTarget = true;
    if (format == gpu::TextureFormat::BGRA8) desc.sampler = gpu::sampler::kClampPoint;
    else desc.writeOnly = true;
    return desc;
}

}  // namespace

gpu::ViewRect letterboxRect(std::uint32_t clientWidth, std::uint32_t clientHeight, std::uint32_t renderWidth,
                            std::uint32_t renderHeight) {
    if (renderWidth == 0 || renderHeight == 0)
        return {0, 0, static_cast<int>(clientWidth), static_cast<int>(clientHeight)};
    const std::uint64_t cw = clientWidth;
    const std::uint64_t ch = clientHeight;
    std::uint64_t width = cw;
    std::uint64_t height = ch;
    // Cross-multiplying compares the two aspects without rounding, in 64 bits so the products
    // cannot overflow. A 1920 × 1080 client showing 640 × 480 gives 921600 > 691200, so the client
    // is too wide: the width becomes 1080 * 640 / 480 = 1440 and x is (1920 - 1440) / 2 = 240.
    if (cw * renderHeight > ch * renderWidth) width = ch * renderWidth / renderHeight;
    else height = cw * renderHeight / renderWidth;
    const int x = static_cast<int>((cw - width) / 2);
    const int y = static_cast<int>((ch - height) / 2);
    return {x, y, width < 2 ? 1 : static_cast<int>(width), height < 2 ? 1 : static_cast<int>(height)};
}

std::filesystem::path GpuRenderer::shaderFolder(const std::filesystem::path& root) {
    return root / "decompilation" / "cpp" / "build" / "shaders" / "glsl";
}

// ownedDevice_ is declared before device_ and so is initialised first; swapping the two members
// would make get() read an object not yet constructed.
GpuRenderer::GpuRenderer(std::unique_ptr<gpu::Device> device)
    : ownedDevice_(std::move(device)), device_(ownedDevice_.get()) {}

// ownedDevice_ stays null here, but the destructor still uses the device and shuts it down after a
// successful start, so the caller must keep it alive longer than the renderer.
GpuRenderer::GpuRenderer(gpu::Device& device) : device_(&device) {}

// The handles are given back while the device still runs, then it is shut down; the member that
// owns it is destroyed after this body.
GpuRenderer::~GpuRenderer() {
    releaseHud();
    if (initialised_) {
        releaseAll();
        device_->shutdown();
    }
}

bool GpuRenderer::initBackend(const std::filesystem::path& root, int backEnd, bool vsync) {
    vsync_ = vsync;
    const std::filesystem::path reports = root / "decompilation" / "reports";
    std::error_code ignored;
    std::filesystem::create_directories(reports, ignored);
    callbacks_.logPath = reports / "gpu-backend.log";
    {
        // Truncating starts the log anew for this run, and the block closes the stream before the
        // device begins appending to the same file through the callbacks.
        std::ofstream log(callbacks_.logPath, std::ios::binary | std::ios::trunc);
        log << "Initializing backend " << backEnd << "\n";
    }
    // The back ends a player can ask for (0 Direct3D 11, 1 Direct3D 12, 2 Vulkan, anything else
    // taken as 0) do not exist on this system: every one of them runs on the OpenGL 3.3 device,
    // with its shaders in the "glsl" folder. The number is only logged, and the requested back
    // end is by definition the one that runs.
    gpu::InitParams params;
    params.width = 1280;
    params.height = 800;
    params.vsync = vsync;
    params.transientVertexBytes = kTransientVertexBytes;
    // The log path is already set at this point, so messages sent during init reach the file.
    params.callbacks = &callbacks_;
    if (!device_->init(params)) return false;
    // Set before the shaders load: if loadPrograms throws, the destructor still releases what was
    // made and shuts the device down.
    initialised_ = true;
    loadPrograms(root);
    uniforms_.photoDepth = device_->createUniform("s_photoDepth", gpu::UniformType::Sampler);
    uniforms_.photoDof = device_->createUniform("u_photoDof", gpu::UniformType::Vec4);
    uniforms_.screen = device_->createUniform("u_screen", gpu::UniformType::Vec4);
    uniforms_.texture = device_->createUniform("s_tex", gpu::UniformType::Sampler);
    gpu::TextureDesc white;
    white.width = white.height = 1;
    const std::uint32_t whitePixel = 0xFFFFFFFF;
    // One white pixel lets untextured geometry use the textured shader, since multiplying by 1
    // leaves the vertex colour unchanged.
    whiteTexture_ = device_->createTexture(white, std::span(&whitePixel, 1));
    return true;
}

void GpuRenderer::loadPrograms(const std::filesystem::path& root) {
    const std::filesystem::path folder = shaderFolder(root);
    // The three programs share this vertex shader and differ in their fragment shaders.
    const std::string vertex = loadShaderFile(folder / "vs_world.sc.bin");
    worldProgram_ = device_->createProgram(vertex, loadShaderFile(folder / "fs_world.sc.bin"));
    if (!worldProgram_.valid()) throw std::runtime_error("GPU shader program creation failed");
    photoDepthProgram_ = device_->createProgram(vertex, loadShaderFile(folder / "fs_photo_depth.sc.bin"));
    photoDofProgram_ = device_->createProgram(vertex, loadShaderFile(folder / "fs_photo_dof.sc.bin"));
    if (!photoDepthProgram_.valid() || !photoDofProgram_.valid())
        throw std::runtime_error("Cannot create photo depth-of-field shaders");
}

// The list starts with 0 (no multisampling) and rises, an order chooseMsaa relies on. A count is
// offered when both the colour and the depth format support it, as the world target needs both.
std::vector<std::uint32_t> GpuRenderer::msaaChoices() const {
    std::vector<std::uint32_t> choices{0};
    if (!initialised_) return choices;
    for (const std::uint32_t samples : {2u, 4u, 8u}) {
        if (device_->supportsMsaa(gpu::TextureFormat::BGRA8, samples) &&
            device_->supportsMsaa(gpu::TextureFormat::D24S8, samples))
            choices.push_back(samples);
    }
    return choices;
}

std::uint32_t GpuRenderer::chooseMsaa(std::uint32_t request) {
    std::uint32_t chosen = 0;
    // The last choice not above the request wins: with 0, 2 and 4 on offer, a request of 8 gives 4
    // and a request of 3 gives 2. The world target itself changes at the next beginFrame.
    for (const std::uint32_t choice : msaaChoices())
        if (choice <= request) chosen = choice;
    msaaSamples_ = chosen;
    return chosen;
}

void GpuRenderer::setVsync(bool on) {
    if (on == vsync_) return;
    vsync_ = on;
    // Before the first frame the stored sizes are 0, so 1 × 1 stands in; beginFrame then compares
    // with the stored sizes and resets to the real window size.
    if (initialised_) device_->reset(std::max(1u, backBufferWidth_), std::max(1u, backBufferHeight_), vsync_);
}

void GpuRenderer::setDepthOfField(float strength) {
    depthOfField_ = strength > 0 ? std::min(strength, 1.0f) : 0.0f;  // NaN counts as off
}

Canvas& GpuRenderer::beginFrame(std::uint32_t renderWidth, std::uint32_t renderHeight, std::uint32_t hudWidth,
                                std::uint32_t hudHeight) {
    // Stored first because ensureWorldTarget and ensurePhotoDepthTarget read these members further
    // down.
    renderWidth_ = renderWidth;
    renderHeight_ = renderHeight;
    const plat::PixelSize client = device_->windowSize();
    const std::uint32_t clientWidth = atLeastOne(client.width);
    const std::uint32_t clientHeight = atLeastOne(client.height);
    if (clientWidth != backBufferWidth_ || clientHeight != backBufferHeight_) {
        device_->reset(clientWidth, clientHeight, vsync_);
        backBufferWidth_ = clientWidth;
        backBufferHeight_ = clientHeight;
    }

    const std::uint32_t hw = hudWidth != 0 ? hudWidth : renderWidth;
    const std::uint32_t hh = hudHeight != 0 ? hudHeight : renderHeight;
    // The validity test covers the first frame and a retry after makeHud has failed, as both leave
    // no texture behind.
    if (hw != hudWidth_ || hh != hudHeight_ || !hudTexture_.valid()) {
        releaseHud();
        makeHud(hw, hh);
    }
    // The canvas draws straight into hudPixels_, which endFrame uploads, with a stride equal to
    // the width. It is rebuilt here because makeHud may have replaced the storage.
    hudCanvas_.emplace(std::span(hudPixels_), static_cast<int>(hw), static_cast<int>(hh), static_cast<int>(hw));
    hudCanvas_->clear(0);

    // The keys stay in the map with empty vectors, so a texture drawn again next frame finds its
    // batch in place.
    for (auto& [key, vertices] : opaqueBatches_) vertices.clear();
    translucent_.clear();
    drawCalls_ = 0;
    triangles_ = 0;
    ++frameNumber_;

    const gpu::ViewRect letterbox = letterboxRect(clientWidth, clientHeight, renderWidth, renderHeight);
    device_->setViewRect(kClearView, {0, 0, static_cast<int>(clientWidth), static_cast<int>(clientHeight)});
    device_->setViewClear(kClearView, gpu::clear::kColour | gpu::clear::kDepth, kOpaqueBlack, 1.0f, 0);
    device_->setViewFrameBuffer(kClearView, {});
    device_->touch(kClearView);  // the bars stay black even when nothing else draws
    // Views 1 to 5 start out letterboxed on the back buffer without a clear; the world and photo
    // depth views are redirected below when they have a target. Setting them afresh sends a view
    // back to the window once its target is gone.
    for (gpu::ViewId view = kWorldView; view <= kFadeView; ++view) {
        device_->setViewRect(view, letterbox);
        device_->setViewClear(view, 0, 0, 1.0f, 0);
        device_->setViewFrameBuffer(view, {});
    }

    ensureWorldTarget();
    if (worldTarget_.valid()) {
        device_->setViewFrameBuffer(kWorldView, worldTarget_);
        // The target has the render size, so the world fills it from the origin; the letterbox
        // offset comes in when the target is drawn to the window.
        device_->setViewRect(kWorldView, {0, 0, static_cast<int>(renderWidth), static_cast<int>(renderHeight)});
        device_->setViewClear(kWorldView, gpu::clear::kColour | gpu::clear::kDepth, kOpaqueBlack, 1.0f, 0);
    }
    ensurePhotoDepthTarget();
    if (photoDepthTarget_.valid()) {
        device_->setViewFrameBuffer(kPhotoDepthView, photoDepthTarget_);
        device_->setViewRect(kPhotoDepthView,
                             {0, 0, static_cast<int>(photoDepthWidth_), static_cast<int>(photoDepthHeight_)});
        // White stands for the farthest depth, so pixels no geometry covers count as far away. The
        // touch makes the clear happen even in a frame without opaque batches.
        device_->setViewClear(kPhotoDepthView, gpu::clear::kColour | gpu::clear::kDepth, kWhite, 1.0f, 0);
        device_->touch(kPhotoDepthView);
    }
    return *hudCanvas_;
}

void GpuRenderer::releaseHud() {
    // The canvas goes first because it points into hudPixels_. With the handle and sizes reset, a
    // second call does nothing more and the next beginFrame builds the HUD again.
    hudCanvas_.reset();
    hudPixels_ = {};
    if (hudTexture_.valid() && device_ != nullptr) device_->destroy(hudTexture_);
    hudTexture_ = {};
    hudWidth_ = hudHeight_ = 0;
}

void GpuRenderer::makeHud(std::uint32_t width, std::uint32_t height) {
    // Releasing before the throw leaves no half-made HUD, so a later frame can try again from the
    // start.
    const auto fail = [this] {
        releaseHud();
        throw std::runtime_error("GPU HUD buffer allocation failed");
    };
    if (!fitsTexture(width, height)) fail();
    try {
        hudPixels_.assign(std::size_t{width} * height, 0);
    } catch (const std::bad_alloc&) {
        fail();
    }
    gpu::TextureDesc desc;
    desc.width = static_cast<std::uint16_t>(width);
    desc.height = static_cast<std::uint16_t>(height);
    desc.sampler = gpu::sampler::kClampPoint;
    hudTexture_ = device_->createTexture(desc);
    if (!hudTexture_.valid()) fail();
    // The sizes are recorded once both the pixels and the texture exist, so they describe a
    // complete HUD.
    hudWidth_ = width;
    hudHeight_ = height;
}

void GpuRenderer::ensureWorldTarget() {
    // With neither multisampling nor depth of field the world is drawn directly to the back buffer
    // and needs no target. Depth of field alone still needs one, with 0 samples, because its pass
    // reads the world as a texture.
    if (msaaSamples_ == 0 && !(depthOfField_ > 0)) {
        destroyWorldTarget();
        return;
    }
    if (worldTarget_.valid() && worldTargetWidth_ == renderWidth_ && worldTargetHeight_ == renderHeight_ &&
        worldTargetSamples_ == msaaSamples_)
        return;
    destroyWorldTarget();
    if (fitsTexture(renderWidth_, renderHeight_)) {
        const std::uint8_t samples = msaaSamples_ == 2 || msaaSamples_ == 4 || msaaSamples_ == 8
                                         ? static_cast<std::uint8_t>(msaaSamples_)
                                         : 0;
        gpu::TextureDesc colour = targetDesc(renderWidth_, renderHeight_, gpu::TextureFormat::BGRA8);
        gpu::TextureDesc depth = targetDesc(renderWidth_, renderHeight_, gpu::TextureFormat::D24S8);
        colour.msaaSamples = depth.msaaSamples = samples;
        const gpu::TextureHandle colourTexture = device_->createTexture(colour);
        worldTarget_ = device_->createFrameBuffer(colourTexture, device_->createTexture(depth));
        if (worldTarget_.valid()) worldColour_ = colourTexture;
    }
    // Reached both for sizes that do not fit a texture and for a refused frame buffer. The
    // recorded sizes are still 0 from destroyWorldTarget, so the next frame tries again.
    if (!worldTarget_.valid()) throw std::runtime_error("Cannot allocate antialiased world target");
    worldTargetWidth_ = renderWidth_;
    worldTargetHeight_ = renderHeight_;
    worldTargetSamples_ = msaaSamples_;
}

void GpuRenderer::ensurePhotoDepthTarget() {
    if (!(depthOfField_ > 0)) {
        destroyPhotoDepthTarget();
        return;
    }
    // Half the render size, rounded up so that an odd side keeps its last pixel and a side of 1
    // does not become 0: 1281 gives 641.
    const std::uint32_t width = (renderWidth_ + 1) / 2;
    const std::uint32_t height = (renderHeight_ + 1) / 2;
    if (photoDepthTarget_.valid() && photoDepthWidth_ == width && photoDepthHeight_ == height) return;
    destroyPhotoDepthTarget();
    if (fitsTexture(width, height)) {
        const gpu::TextureHandle colour = device_->createTexture(targetDesc(width, height, gpu::TextureFormat::BGRA8));
        photoDepthTarget_ = device_->createFrameBuffer(
            colour, device_->createTexture(targetDesc(width, height, gpu::TextureFormat::D24S8)));
        if (photoDepthTarget_.valid()) photoDepthColour_ = colour;
    }
    if (!photoDepthTarget_.valid()) throw std::runtime_error("Cannot allocate photo depth target");
    photoDepthWidth_ = width;
    photoDepthHeight_ = height;
}

void GpuRenderer::destroyWorldTarget() {
    if (worldTarget_.valid()) device_->destroy(worldTarget_);
    worldTarget_ = {};
    worldColour_ = {};
    worldTargetWidth_ = worldTargetHeight_ = worldTargetSamples_ = 0;
}

void GpuRenderer::destroyPhotoDepthTarget() {
    if (photoDepthTarget_.valid()) device_->destroy(photoDepthTarget_);
    photoDepthTarget_ = {};
    photoDepthColour_ = {};
    photoDepthWidth_ = photoDepthHeight_ = 0;
}

// Draws are queued from back to front: world, photo passes or composite, HUD, fade; frame() then
// shows them. An exception on the way leaves the queue partly filled, and abandonFrame is what
// empties it.
void GpuRenderer::endFrame(bool hudOpaque, std::uint32_t fade) {
    drawWorld();
    if (depthOfField_ > 0) {
        // The opaque geometry is drawn a second time with the depth program to fill the photo
        // depth target; translucent triangles are left out of it.
        for (const auto& [key, vertices] : opaqueBatches_)
            submitBatch(kPhotoDepthView, key, vertices, true, false, false, false, photoDepthProgram_);
        drawDepthOfFieldPass();
    } else if (worldTarget_.valid()) {
        drawFullScreenQuad(kCompositeView, worldColour_, 1.0f);
    }
    // Flat drawing writes colours with alpha 0: anything drawn flat that is not black is opaque.
    // Pictures that carry an alpha of their own keep it (the motion tracker's 128, premultiplied
    // like every pixel the sprite layer leaves), so the world shows through them as it does on
    // the software path. A pixel of alpha 0 and a colour is one of 1 .. 0x00FFFFFF.
    const std::uint32_t always = hudOpaque ? 0xFF000000u : 0u;
    // Subtracting 1 turns the range test into one comparison, because 0 wraps to 0xFFFFFFFF and
    // fails it. So 0x00FF0000 becomes 0xFFFF0000, while 0x80404040 and 0 stay as they are unless
    // hudOpaque is set.
    for (std::uint32_t& pixel : hudPixels_) pixel |= always | (pixel - 1u < 0x00FFFFFFu ? 0xFF000000u : 0u);
    device_->updateTexture(hudTexture_, hudPixels_);
    drawFullScreenQuad(kHudView, hudTexture_, 1.0f);
    // A fade of 255 would multiply by 1, so from there up the quad is left out.
    if (fade <= 254) drawFadeQuad(fade);
    device_->frame();
}

// Clears both the device's queue and the renderer's own batches. The HUD and the targets stay for
// the next beginFrame to reuse or rebuild.
void GpuRenderer::abandonFrame() {
    device_->discardFrame();
    for (auto& [key, vertices] : opaqueBatches_) vertices.clear();
    translucent_.clear();
}

void GpuRenderer::clearTextureCache() {
    textureCache_.clear(*device_);
    opaqueBatches_.clear();  // their keys name the textures just destroyed
}

void GpuRenderer::requestScreenshot(const std::filesystem::path& path) { device_->requestScreenshot(path); }

std::string GpuRenderer::rendererName() const { return device_->rendererName(); }

// Needs a running device, so the destructor calls it before shutdown. The validity tests matter
// after a start that failed halfway, when some of the handles were not yet created; the HUD is
// released separately by releaseHud.
void GpuRenderer::releaseAll() {
    clearTextureCache();
    destroyWorldTarget();
    destroyPhotoDepthTarget();
    for (gpu::ProgramHandle* program : {&photoDepthProgram_, &photoDofProgram_, &worldProgram_}) {
        if (program->valid()) device_->destroy(*program);
        *program = {};
    }
    for (gpu::UniformHandle* uniform :
         {&uniforms_.photoDepth, &uniforms_.photoDof, &uniforms_.screen, &uniforms_.texture}) {
        if (uniform->valid()) device_->destroy(*uniform);
        *uniform = {};
    }
    if (whiteTexture_.valid()) device_->destroy(whiteTexture_);
    whiteTexture_ = {};
}

}  // namespace morvath
