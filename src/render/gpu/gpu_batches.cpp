// The renderer's drawing half: the frame's geometry collected into batches (opaque ones by
// texture and fog, translucent triangles sorted far to near), the textures of the game's images,
// and the passes endFrame submits.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "render/gpu/gpu_renderer.h"

namespace morvath {
namespace {

// Overlay, composite and fade states have no depth test, so this depth does not decide what covers
// what.
constexpr float kQuadDepth = 32.0f;  // the near plane: full-screen quads lie on it

// No depth test or depth write: overlays cover each other in the order they are drawn.
// Premultiplied blending expects colours already multiplied by alpha, which is why screenQuad()
// puts opacity in all four channels.
constexpr std::uint64_t kOverlayState = gpu::state::kWriteRgb | gpu::state::kWriteA |
                                        gpu::state::kBlendPremultiplied | gpu::state::kMsaa;
constexpr std::uint64_t kAdditiveState = gpu::state::kWriteRgb | gpu::state::kWriteA | gpu::state::kDepthTestLess |
                                         gpu::state::kBlendAdd | gpu::state::kMsaa;
constexpr std::uint64_t kTranslucentState = gpu::state::kWriteRgb | gpu::state::kWriteA |
                                            gpu::state::kDepthTestLess | gpu::state::kBlendAlpha | gpu::state::kMsaa;
// The only state here that writes depth. Opaque batches can therefore be drawn in any order and
// still hide the translucent triangles behind them.
constexpr std::uint64_t kOpaqueState = gpu::state::kWriteRgb | gpu::state::kWriteA | gpu::state::kWriteZ |
                                       gpu::state::kDepthTestLess | gpu::state::kMsaa;
// No blending, so the quad replaces what the target held.
constexpr std::uint64_t kCompositeState = gpu::state::kWriteRgb | gpu::state::kWriteA;
// Leaves alpha alone and multiplies the colour already in the target.
constexpr std::uint64_t kFadeState = gpu::state::kWriteRgb | gpu::state::kBlendMultiply | gpu::state::kMsaa;

// The corners of a quad as two triangles: (0, 0), (1, 0), (1, 1), (0, 0), (1, 1), (0, 1).
constexpr float kCornerX[6] = {0, 1, 1, 0, 1, 0};
// Read together with kCornerX by the same index. The values serve both as position factors and as
// texture coordinates.
constexpr float kCornerY[6] = {0, 0, 1, 0, 1, 1};

// The texture index sits in the low 16 bits, where submitBatch() masks it out again, so the fog
// flag has to lie above them. It is set for unfogged batches, which makes a bare texture index the
// key of a fogged one.
std::uint32_t batchKey(gpu::TextureHandle texture, bool fog) {
    return texture.index | (fog ? 0u : GpuRenderer::kUnfoggedKeyBit);
}

}  // namespace

gpu::TextureHandle GpuRenderer::uploadTexture(std::span<const std::uint32_t> image, std::uint32_t width,
                                              std::uint32_t height) {
    // No image means plain white, so the vertex colours show unchanged.
    if (image.empty()) return whiteTexture_;
    return textureCache_.textureOf(*device_, image, width, height, frameNumber_);
}

void GpuRenderer::appendOpaque(std::uint32_t key, std::span<const GpuVertex> vertices) {
    // The first use of a key creates its batch. Vertices are copied, so the caller's span need not
    // outlive the call.
    std::vector<GpuVertex>& batch = opaqueBatches_[key];
    batch.insert(batch.end(), vertices.begin(), vertices.end());
}

void GpuRenderer::addPolygon(std::span<const std::uint32_t> page, std::span<const GpuVertex> vertices, bool fog) {
    const std::uint32_t key = batchKey(uploadTexture(page, kPageSide, kPageSide), fog);
    std::vector<GpuVertex>& batch = opaqueBatches_[key];
    // Splits the polygon into a fan around vertex 0, which needs a convex outline. Five vertices
    // give (0, 1, 2), (0, 2, 3) and (0, 3, 4). Writing the test as i + 1 < size keeps an empty
    // span from underflowing; fewer than three vertices add no triangle.
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i) {
        batch.push_back(vertices[0]);
        batch.push_back(vertices[i]);
        batch.push_back(vertices[i + 1]);
    }
}

void GpuRenderer::addTriangle(std::span<const std::uint32_t> page, const std::array<GpuVertex, 3>& vertices, bool fog,
                              bool additive, bool translucent) {
    const gpu::TextureHandle texture = uploadTexture(page, kPageSide, kPageSide);
    // Blended triangles depend on what lies behind them, so they wait in a list with their mean
    // depth until drawWorld() sorts them. When both flags are set, additive decides the blending.
    if (additive || translucent) {
        const float meanDepth = (vertices[0].z + vertices[1].z + vertices[2].z) / 3.0f;
        translucent_.push_back({texture, vertices, fog, additive, meanDepth});
        return;
    }
    appendOpaque(batchKey(texture, fog), vertices);
}

void GpuRenderer::addSprite(std::span<const std::uint32_t> image, std::uint32_t width, std::uint32_t height, float x,
                            float y, float scale, float depth, bool mirror, float angle, float pivotX, float pivotY) {
    const gpu::TextureHandle texture = uploadTexture(image, width, height);
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    std::array<GpuVertex, 6> corners;
    for (int i = 0; i < 6; ++i) {
        // Without rotation (x, y) is the corner at texture (0, 0), and width and height are
        // multiplied by scale.
        float px = kCornerX[i] * static_cast<float>(width) * scale + x;
        float py = kCornerY[i] * static_cast<float>(height) * scale + y;
        // Turns the corner about the pivot, given in the same screen coordinates as x and y. At a
        // quarter turn a corner 10 right of the pivot moves to 10 less in y, which is up on a
        // screen whose y grows downward.
        if (angle != 0) {
            const float dx = px - pivotX;
            const float dy = py - pivotY;
            px = dx * cosine + dy * sine + pivotX;
            py = -dx * sine + dy * cosine + pivotY;
        }
        // Mirroring flips only the texture's u, so the outline, and with it the rotation, stays
        // the same.
        corners[i] = {px, py, depth, mirror ? 1.0f - kCornerX[i] : kCornerX[i], kCornerY[i], 1, 1, 1, 1};
    }
    // Sprites join the fogged opaque batches: they write depth and need no sorting.
    appendOpaque(batchKey(texture, true), corners);
}

// The common path for batches and overlay quads. It checks the room left, then sets vertices,
// uniforms, texture and state, and submits last, because the submit draws with what was set before
// it.
void GpuRenderer::submitBatch(gpu::ViewId view, std::uint32_t key, std::span<const GpuVertex> vertices, bool world,
                              bool fog, bool additive, bool sorted, gpu::ProgramHandle program) {
    if (vertices.empty()) return;
    const auto count = static_cast<std::uint32_t>(vertices.size());
    // Checked before any vertex is handed over, so an overfull frame fails with an exception and
    // not with a partly drawn batch.
    if (device_->availTransientVertices(count) < count) throw std::runtime_error("GPU frame vertex budget exceeded");
    device_->setVertices(vertices);
    // Fog and photo filter are switched on by the last two values. Overlays send 0 for both, so
    // neither touches them.
    device_->setUniform(uniforms_.screen, {static_cast<float>(hudWidth_), static_cast<float>(hudHeight_),
                                           world && fog ? 1.0f : 0.0f,
                                           world ? static_cast<float>(photoFilter_) : 0.0f});
    std::uint32_t samplerFlags = gpu::sampler::kFromTexture;
    // World textures are clamped so that the edges of a page do not bleed in from the opposite
    // side; point sampling is added when filtering is off.
    if (world) {
        samplerFlags = gpu::sampler::kClampU | gpu::sampler::kClampV | gpu::sampler::kMipPoint;
        if (!textureFiltering_) samplerFlags |= gpu::sampler::kMinPoint | gpu::sampler::kMagPoint;
    }
    // The mask removes the fog flag from a batch key.
    device_->setTexture(0, uniforms_.texture, gpu::TextureHandle{static_cast<std::uint16_t>(key & 0xFFFF)},
                        samplerFlags);
    // Both windings draw. Translucent and additive triangles test depth but never write it.
    std::uint64_t state = kOpaqueState;
    // The order matters: an overlay ignores the other flags, and additive wins over sorted, which
    // drawWorld() sets for additive runs too.
    if (!world) state = kOverlayState;
    else if (additive) state = kAdditiveState;
    else if (sorted) state = kTranslucentState;
    device_->setState(state);
    // A program that is not valid means the ordinary world program.
    device_->submit(view, program.valid() ? program : worldProgram_);
    ++drawCalls_;
    triangles_ += count / 3;
}

void GpuRenderer::drawWorld() {
    // Opaque batches go first, so their depth is in place when the translucent triangles are
    // tested against it.
    for (const auto& [key, vertices] : opaqueBatches_)
        submitBatch(kWorldView, key, vertices, true, (key & kUnfoggedKeyBit) == 0, false, false);

    // Greater depth is farther, so the far ones are drawn first and nearer ones blend over them.
    // The stable sort keeps triangles of equal depth in the order they were added, which avoids
    // flicker between frames that add them alike.
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [](const TranslucentTriangle& a, const TranslucentTriangle& b) { return a.meanDepth > b.meanDepth; });
    gpu::TextureHandle texture;
    bool fog = true;
    bool additive = false;
    translucentRun_.clear();
    // Submits the run collected so far with the texture, fog and blending it was collected under.
    // An empty run is skipped, so the starting values above never cause a draw.
    const auto flush = [&] {
        if (!translucentRun_.empty())
            submitBatch(kWorldView, texture.index, translucentRun_, true, fog, additive, true);
        translucentRun_.clear();
    };
    for (const TranslucentTriangle& triangle : translucent_) {
        // Only neighbours in depth order are merged. Textures A, A, B, A make three draws; joining
        // all the A triangles would break the far-to-near order.
        if (triangle.texture != texture || triangle.fog != fog || triangle.additive != additive) {
            // Must come before the three assignments, as the pending run still belongs to the old
            // values.
            flush();
            texture = triangle.texture;
            fog = triangle.fog;
            additive = triangle.additive;
        }
        translucentRun_.insert(translucentRun_.end(), triangle.vertices.begin(), triangle.vertices.end());
    }
    // The loop submits a run only when the next one begins, so the last one is sent here.
    flush();
}

std::array<GpuVertex, 6> GpuRenderer::screenQuad(float opacity) const {
    const auto width = static_cast<float>(hudWidth_);
    const auto height = static_cast<float>(hudHeight_);
    std::array<GpuVertex, 6> quad;
    for (int i = 0; i < 6; ++i)
        quad[i] = {kCornerX[i] * width, kCornerY[i] * height, kQuadDepth, kCornerX[i], kCornerY[i],
                   opacity, opacity, opacity, opacity};
    return quad;
}

// Submits directly instead of through submitBatch(), because it binds a second texture, the depth,
// and its own uniform and program. The uniform carries the size of one render pixel, 1 / width and
// 1 / height, then the strength setting and the height.
void GpuRenderer::drawDepthOfFieldPass() {
    device_->setVertices(screenQuad(1.0f));  // no budget check: a refused quad draws nothing
    device_->setUniform(uniforms_.screen, {static_cast<float>(hudWidth_), static_cast<float>(hudHeight_), 0, 0});
    device_->setUniform(uniforms_.photoDof, {1.0f / static_cast<float>(renderWidth_),
                                             1.0f / static_cast<float>(renderHeight_), depthOfField_,
                                             static_cast<float>(renderHeight_)});
    device_->setTexture(0, uniforms_.texture, worldColour_, gpu::sampler::kClampPoint);
    device_->setTexture(1, uniforms_.photoDepth, photoDepthColour_);
    device_->setState(kCompositeState);
    device_->submit(kCompositeView, photoDofProgram_);
    ++drawCalls_;
}

void GpuRenderer::drawFullScreenQuad(gpu::ViewId view, gpu::TextureHandle texture, float opacity) {
    const std::array<GpuVertex, 6> quad = screenQuad(opacity);
    // The bare texture index works as the key, since submitBatch() takes fog from its own argument
    // and not from the key.
    submitBatch(view, texture.index, quad, false, false, false, false);
}

void GpuRenderer::drawFadeQuad(std::uint32_t fade) {
    // A fade of 255 gives 1.0 and leaves the picture unchanged, 0 makes it black, and 51 keeps a
    // fifth of its brightness.
    const float s = static_cast<float>(fade) / 255.0f;
    std::array<GpuVertex, 6> quad = screenQuad(1.0f);
    for (GpuVertex& vertex : quad) {
        vertex.u = vertex.v = 0;
        vertex.r = vertex.g = vertex.b = s;
        vertex.a = 1;
    }
    device_->setVertices(quad);
    device_->setUniform(uniforms_.screen, {static_cast<float>(hudWidth_), static_cast<float>(hudHeight_), 0, 0});
    // White lets the vertex colour alone be the factor the picture is multiplied by.
    device_->setTexture(0, uniforms_.texture, whiteTexture_);
    device_->setState(kFadeState);
    device_->submit(kFadeView, worldProgram_);
}

}  // namespace morvath
