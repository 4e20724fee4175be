/*
 * Stores each created object in a vector and hands out its index as the handle; destroying only
 * clears a flag, so old indices keep their meaning. Draw calls build up in draw_, submit() moves
 * the finished draw into pending, and frame() moves pending into frames with a snapshot of the
 * view settings. View settings outlive a frame, while the vertex budget starts afresh with each
 * one. init() has to come before vertices are set, because the budget is worked out from its
 * parameters.
 */
#include "platform/gpu/recording_device.h"

#include <algorithm>

namespace morvath::gpu {
namespace {

template <typename Record>
std::size_t countAlive(const std::vector<Record>& records) {
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.alive; }));
}

// Null for an index out of range as well as for a destroyed record, so callers need one check for
// both. The pointer holds only until the vector next grows.
template <typename Record>
Record* findAlive(std::vector<Record>& records, std::uint16_t index) {
    return index < records.size() && records[index].alive ? &records[index] : nullptr;
}

}  // namespace

const Vec4* RecordingDevice::DrawRecord::uniform(const RecordingDevice& device, std::string_view name) const {
    // There is no early exit, so a later value replaces an earlier one: with A=1, B=2, A=3 the
    // answer for A is 3. Matching goes by name, so two handles created under one name count as the
    // same uniform, and a destroyed uniform is still found. The result points into this draw's own
    // list.
    const Vec4* found = nullptr;
    for (const auto& [handle, value] : uniforms)
        if (handle.index < device.uniforms.size() && device.uniforms[handle.index].name == name) found = &value;
    return found;
}

std::vector<const RecordingDevice::DrawRecord*> RecordingDevice::FrameRecord::drawsOn(ViewId view) const {
    // The pointers refer to this record's draws, in submission order. Take them again after
    // another frame is recorded, since frames may then move its elements.
    std::vector<const DrawRecord*> found;
    for (const DrawRecord& draw : draws)
        if (draw.view == view) found.push_back(&draw);
    return found;
}

std::size_t RecordingDevice::liveTextures() const { return countAlive(textures); }
std::size_t RecordingDevice::liveFrameBuffers() const { return countAlive(frameBuffers); }
std::size_t RecordingDevice::livePrograms() const { return countAlive(programs); }
std::size_t RecordingDevice::liveUniforms() const { return countAlive(uniforms); }

bool RecordingDevice::init(const InitParams& params) {
    // The parameters are kept even when init is told to fail, so a test can still inspect them.
    initParams = params;
    initialised = !failInit;
    return initialised;
}

void RecordingDevice::shutdown() {
    // The records are left alone, so the live counts can still show after shutdown what was never
    // destroyed.
    ++shutdowns;
    initialised = false;
}

void RecordingDevice::reset(std::uint32_t width, std::uint32_t height, bool vsync) {
    resets.push_back({width, height, vsync});
}

bool RecordingDevice::supportsMsaa(TextureFormat, unsigned samples) const {
    return initialised && msaaSamples.count(samples) != 0;
}

TextureHandle RecordingDevice::createTexture(const TextureDesc& desc, std::span<const std::uint32_t> pixels) {
    // Refusal adds no record, so it uses up no index.
    if (failTextures || desc.width == 0 || desc.height == 0) return {};
    TextureRecord record;
    record.desc = desc;
    if (!pixels.empty()) {
        // A non-empty span must hold at least width times height pixels; any beyond that are
        // ignored. A 4 by 2 texture copies 8.
        record.pixels.assign(pixels.begin(), pixels.begin() + std::size_t{desc.width} * desc.height);
        record.uploads = 1;
    }
    textures.push_back(std::move(record));
    return {static_cast<std::uint16_t>(textures.size() - 1)};
}

void RecordingDevice::updateTexture(TextureHandle handle, std::span<const std::uint32_t> pixels) {
    TextureRecord* record = findAlive(textures, handle.index);
    if (record == nullptr) return;
    // Unlike creation, this keeps the span at whatever length it was given.
    record->pixels.assign(pixels.begin(), pixels.end());
    ++record->uploads;
}

FrameBufferHandle RecordingDevice::createFrameBuffer(TextureHandle colour, TextureHandle depth) {
    // The framebuffer takes over both textures, even on failure, so the caller has none left to
    // clean up. Only the colour texture has to be alive; the depth handle is not checked.
    if (frameBuffersLeft == 0 || findAlive(textures, colour.index) == nullptr) {
        destroy(colour);
        destroy(depth);
        return {};
    }
    // A negative count means no limit and must stay as it is. Starting from 2, two creations
    // succeed and the third finds 0.
    if (frameBuffersLeft > 0) --frameBuffersLeft;
    frameBuffers.push_back({colour, depth, true});
    return {static_cast<std::uint16_t>(frameBuffers.size() - 1)};
}

ProgramHandle RecordingDevice::createProgram(std::string_view vertexSource, std::string_view fragmentSource) {
    // The empty check is needed because searching for an empty text matches every source.
    if (!failProgramsWith.empty() && fragmentSource.find(failProgramsWith) != std::string_view::npos) return {};
    programs.push_back({std::string(vertexSource), std::string(fragmentSource), true});
    return {static_cast<std::uint16_t>(programs.size() - 1)};
}

UniformHandle RecordingDevice::createUniform(std::string_view name, UniformType type) {
    uniforms.push_back({std::string(name), type, true});
    return {static_cast<std::uint16_t>(uniforms.size() - 1)};
}

void RecordingDevice::destroy(TextureHandle handle) {
    if (TextureRecord* record = findAlive(textures, handle.index)) record->alive = false;
}

void RecordingDevice::destroy(FrameBufferHandle handle) {
    FrameBufferRecord* record = findAlive(frameBuffers, handle.index);
    if (record == nullptr) return;
    record->alive = false;
    // The attachments go with their framebuffer. Destroying one that is already dead does nothing,
    // so a texture destroyed earlier does no harm here.
    destroy(record->colour);
    destroy(record->depth);
}

void RecordingDevice::destroy(ProgramHandle handle) {
    if (ProgramRecord* record = findAlive(programs, handle.index)) record->alive = false;
}

void RecordingDevice::destroy(UniformHandle handle) {
    if (UniformRecord* record = findAlive(uniforms, handle.index)) record->alive = false;
}

void RecordingDevice::setViewClear(ViewId view, std::uint8_t flags, std::uint32_t rgba, float depth,
                                   std::uint8_t stencil) {
    ViewSettings& record = views_[view];
    record.clearFlags = flags;
    record.rgba = rgba;
    record.depth = depth;
    record.stencil = stencil;
}

std::uint32_t RecordingDevice::availTransientVertices(std::uint32_t wanted) const {
    // Whole vertices only; a remainder of bytes is unused. The inner min keeps the unsigned
    // subtraction from wrapping. With room for 100 and 90 used, a request for 30 gets 10.
    const std::size_t capacity = initParams.transientVertexBytes / sizeof(Vertex);
    return static_cast<std::uint32_t>(std::min<std::size_t>(wanted, capacity - std::min(capacity, transientUsed_)));
}

bool RecordingDevice::setVertices(std::span<const Vertex> vertices) {
    if (availTransientVertices(static_cast<std::uint32_t>(vertices.size())) < vertices.size()) {
        // Vertices are taken whole or not at all. The flag makes the next submit() drop its draw,
        // so it cannot go out with vertices set earlier.
        verticesRefused_ = true;
        return false;
    }
    // The budget is charged here, not in submit(), so vertices that are replaced or never drawn
    // still count until the frame ends.
    transientUsed_ += vertices.size();
    draw_.vertices.assign(vertices.begin(), vertices.end());
    return true;
}

void RecordingDevice::setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle texture, std::uint32_t flags) {
    draw_.textures.push_back({stage, sampler, texture, flags});
}

void RecordingDevice::submit(ViewId view, ProgramHandle program) {
    if (!verticesRefused_ && !draw_.vertices.empty()) {
        draw_.view = view;
        draw_.program = program;
        pending.draws.push_back(std::move(draw_));
    }
    // Cleared whether or not the draw was kept, so state, textures and uniforms have to be set
    // again for each draw.
    draw_ = {};
    verticesRefused_ = false;
}

void RecordingDevice::frame() {
    // Copied rather than moved, because the settings carry on into the next frame.
    pending.views = views_;
    frames.push_back(std::move(pending));
    pending = {};
    transientUsed_ = 0;
}

void RecordingDevice::discardFrame() {
    ++discardedFrames;
    pending = {};
    // A half-built draw is dropped too, whereas frame() leaves it in place. View settings survive
    // both.
    draw_ = {};
    verticesRefused_ = false;
    transientUsed_ = 0;
}

}  // namespace morvath::gpu
